#include "framework/storage/PrefsUtils.h"

#include "framework/utils/Extend.h"

namespace Korvane::Core {

void PrefsUtils::Clear(std::string_view key) {
    engine::KeyValueStore::Device().DeleteKey(key);
}

// The reason starts with the quoted key and names the place in the text.
void PrefsUtils::ReportUnreadable(std::string_view typeName, const std::string& error) {
    Extend::Error(Extend::Colorful(
        "PrefsUtils: " + error + "; a new default " + std::string(typeName) + " is used", "#FF0000"));
}

}  // namespace Korvane::Core
