#pragma once

#include <string>
#include <string_view>

namespace engine {

// Where the game's files live. Authored content is read from the assets directory; everything
// the game writes (the key-value store, logs, screenshots) goes under the persistent data
// directory, never into the install folder. Both belong to the current world (WorldConfig's
// assetsDirectory and dataDirectory); without a world they read their defaults. Main thread only.
class Paths {
public:
    static std::string ProductName();

    // "assets", relative to the working directory.
    static std::string DefaultAssetsDirectory();
    // Changes the current world's; throws when no world exists. An empty directory restores the
    // default.
    static void SetAssetsDirectory(std::string_view dir);
    static std::string AssetsDirectory();
    static std::string DataPath();
    static std::string StreamingAssetsPath();

    // $XDG_DATA_HOME/Crowdbus, else $HOME/.local/share/Crowdbus, else ./CrowdbusData; looked up
    // on each call, so it follows the environment.
    static std::string DefaultDataDirectory();
    // Changes the current world's; throws when no world exists. An empty directory restores the
    // default.
    static void SetDataDirectory(std::string_view dir);
    static std::string PersistentDataPath();

    // Creates path and its missing parents; true when it exists as a directory afterwards.
    // A failure is logged as an error naming the path.
    static bool EnsureDirectory(std::string_view path);

    // b is always taken as relative to a: a leading separator in b does not discard a.
    static std::string Join(std::string_view a, std::string_view b);
};

}  // namespace engine
