#include "ui/WinData.h"

namespace MOLVE::UIFramework {

const char* WinEnumName(WinEnum value) {
    switch (value) {
        case WinEnum::None:
            return "None";
        case WinEnum::Main:
            return "Main";
        case WinEnum::Pause:
            return "Pause";
        case WinEnum::Setting:
            return "Setting";
        case WinEnum::Bezier:
            return "Bezier";
        case WinEnum::Upgrade:
            return "Upgrade";
        case WinEnum::Guide:
            return "Guide";
        case WinEnum::Special:
            return "Special";
        case WinEnum::Complete:
            return "Complete";
        case WinEnum::Fail:
            return "Fail";
    }
    return "None";
}

const char* WinTypeName(WinType value) {
    switch (value) {
        case WinType::None:
            return "None";
        case WinType::Normal:
            return "Normal";
        case WinType::Interlude:
            return "Interlude";
        case WinType::Notify:
            return "Notify";
    }
    return "None";
}

WinData::WinData(WinEnum id, std::string viewPath, WinType kind)
    : enum_(id), path(std::move(viewPath)), type(kind) {
    const std::size_t slash = path.find_last_of('/');
    name = (slash == std::string::npos ? path : path.substr(slash + 1)) + "Panel";
}

std::string WinData::ToString() const {
    return std::string(WinEnumName(enum_)) + ": path => " + path + ", type => " + WinTypeName(type);
}

}  // namespace MOLVE::UIFramework
