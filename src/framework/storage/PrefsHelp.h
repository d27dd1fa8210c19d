#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Typed access to the device's key-value store. The Save(key, value) forms keep the value in
// memory; the engine flushes the store at the end of every frame, and Save() flushes at once.
class PrefsHelp {
public:
    static void Save(std::string_view key, int data);
    static void Save(std::string_view key, std::string_view data);
    static void Save(std::string_view key, float data);

    // The default is returned when the key is absent or holds a value of another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // A stored level, index or count, which the game never makes negative: a negative value (a
    // damaged store) reads as 0, and the key keeps what it holds. Absent reads as 0 too.
    static std::int32_t GetCount(std::string_view key);

    static bool Exist(std::string_view key);

    // Flushes the store to the device now; a failure is logged by the store, which retries.
    static void Save();

    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};
