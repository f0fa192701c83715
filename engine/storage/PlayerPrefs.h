#pragma once
// Player preferences: typed values by key, kept in prefs.json in the data folder. Loaded on first use;
// written by Save(), which the application calls at a clean exit and when it pauses (nothing here
// registers for those itself). Reading a key stored with another type gives the default. Main thread only.
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes prefs.json only when something changed since the last load or save; a failed write keeps
    // the changes for the next Save().
    static void Save();
    // The same as Save(): the name the application's exit and pause handling calls.
    static void Flush();
    // Forgets what is in memory, unsaved changes included (the next read loads the file again); for tests
    // and a data-folder change.
    static void Reload();
};

}  // namespace engine
