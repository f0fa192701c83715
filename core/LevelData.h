#pragma once
// One level a hero has won or skipped. Field names are the saved form's names.
#include <cstdint>

struct LevelData {
    int32_t Id = 0;     // the level number, counted from 1
    int32_t Stars = 0;  // best star count, 0 to 3 (0 for a skipped level)

    friend bool operator==(const LevelData&, const LevelData&) = default;
};
