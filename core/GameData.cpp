#include "core/GameData.h"

// Every field takes its initialiser; the hero list stays absent.
GameData::GameData() = default;
