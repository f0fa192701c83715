#pragma once
// Numbers as text in one form whatever the process locale: "0.0012", never "0,0012".
#include <string>

namespace sdk {

// The shortest text that reads back as the same double; "nan" / "inf" / "-inf" for the special values.
std::string FormatNumber(double value);

}  // namespace sdk
