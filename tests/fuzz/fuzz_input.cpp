// Input scripts (--input FILE), read as the input layer reads them.
#include "engine/input/InputScript.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::WriteFile("input.json", fuzz::Text(data, size));
    std::string error;
    (void)engine::InputScript::LoadFile(file, error);
    return 0;
}
