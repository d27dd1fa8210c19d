#include "framework/storage/StoragePath.h"

#include <cctype>

#include "framework/utils/Extend.h"
#include "platform/core/Paths.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

bool StoragePath::IsInside(std::string_view name) {
    if (name.empty() || IsSeparator(name.front())) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // "C:..." means a drive on the platforms that have them.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) != 0)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string StoragePath::InPersistentData(std::string_view name) {
    return Join(engine::Paths::PersistentDataPath(), name);
}

std::string StoragePath::InStreamingAssets(std::string_view name) {
    return Join(engine::Paths::StreamingAssetsPath(), name);
}

std::string StoragePath::Join(const std::string& folder, std::string_view name) {
    if (IsInside(name)) return engine::Paths::Join(folder, name);
    std::string shown(name);
    for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
        shown.replace(at, 1, "\\0");
    Extend::Error(Extend::Colorful("Storage: refused the file name \"" + shown +
                                       "\": it must be a relative name inside " + folder +
                                       " (no \"..\", no absolute path)",
                                   "#FF0000"));
    return {};
}
