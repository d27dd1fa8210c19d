#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/EngineServices.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProductName = "Crowdbus";
constexpr std::string_view kDefaultAssets = "assets";

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view{value};
}

}  // namespace

std::string Paths::DefaultDataDirectory() {
    // Relative XDG values are to be ignored, as the base directory rules say.
    const std::string_view xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return Join(xdg, kProductName);
    const std::string_view home = Environment("HOME");
    if (!home.empty()) return Join(Join(home, ".local/share"), kProductName);
    return Join(".", std::string(kProductName) + "Data");
}

std::string Paths::DefaultAssetsDirectory() {
    return std::string(kDefaultAssets);
}

std::string Paths::ProductName() {
    return std::string(kProductName);
}

void Paths::SetAssetsDirectory(std::string_view dir) {
    detail::RequireServices().paths.assets = std::string(dir);
}

std::string Paths::AssetsDirectory() {
    const EngineServices* const services = detail::CurrentServices();
    if (services == nullptr || services->paths.assets.empty()) return DefaultAssetsDirectory();
    return services->paths.assets;
}

std::string Paths::DataPath() {
    return AssetsDirectory();
}

std::string Paths::StreamingAssetsPath() {
    return Join(AssetsDirectory(), "StreamingAssets");
}

void Paths::SetDataDirectory(std::string_view dir) {
    detail::RequireServices().paths.data = std::string(dir);
}

std::string Paths::PersistentDataPath() {
    const EngineServices* const services = detail::CurrentServices();
    if (services == nullptr || services->paths.data.empty()) return DefaultDataDirectory();
    return services->paths.data;
}

bool Paths::EnsureDirectory(std::string_view path) {
    if (path.empty()) {
        Log::Error("Paths: cannot create a directory with an empty path");
        return false;
    }
    const fs::path dir{std::string(path)};
    std::error_code error;
    fs::create_directories(dir, error);
    if (!error && fs::is_directory(dir, error)) return true;
    const std::string reason = error ? error.message() : "a file of that name is in the way";
    Log::Error("Paths: cannot create directory \"" + std::string(path) + "\": " + reason);
    return false;
}

std::string Paths::Join(std::string_view a, std::string_view b) {
    if (b.empty()) return std::string(a);
    if (a.empty()) return std::string(b);
    return (fs::path{std::string(a)} / fs::path{std::string(b)}.relative_path()).string();
}

}  // namespace engine
