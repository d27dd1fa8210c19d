#pragma once

#include <string>
#include <string_view>

// Builds file paths for the storage helpers from names that may come from outside (content,
// settings, a player): the name must stay inside its folder, so absolute names and ".." parts are
// refused with one error line, and the result is then empty.
class StoragePath {
public:
    // Under the persistent data folder, where the game writes.
    static std::string InPersistentData(std::string_view name);
    // Under the streaming-assets folder, which the game only reads.
    static std::string InStreamingAssets(std::string_view name);

    // A non-empty relative name without ".." parts, drive letters or NUL characters.
    static bool IsInside(std::string_view name);

private:
    static std::string Join(const std::string& folder, std::string_view name);
};
