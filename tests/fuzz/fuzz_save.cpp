// The player's own files: the game-data record and the preferences, read as the game reads them.
#include <filesystem>

#include "core/GameDataJson.h"
#include "engine/base/Json.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Storage.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::storage::SetDataDir(fuzz::Dir());
    std::string what;
    if (auto j = engine::json::Parse(fuzz::Text(data, size), what)) {
        GameData d = GameDataJson::FromJson(*j);
        (void)GameDataJson::ToJson(d).dump();
    }
    // The preferences file through the loader that moves a damaged one aside.
    fuzz::WriteFile("prefs.json", fuzz::Text(data, size));
    engine::PlayerPrefs::Reload();
    (void)engine::PlayerPrefs::GetInt("minLevelShowAd", 1);
    (void)engine::PlayerPrefs::GetFloat("interstitialAd_Interval", 25);
    (void)engine::PlayerPrefs::GetString("showRateLevelData");
    engine::PlayerPrefs::SetInt("fuzz", 1);
    engine::PlayerPrefs::Save();
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(fuzz::Dir(), ec)) std::filesystem::remove_all(e.path(), ec);
    return 0;
}
