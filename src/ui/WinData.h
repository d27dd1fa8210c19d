#pragma once

#include <string>

#include "ui/WinEnum.h"

namespace MOLVE::UIFramework {

// A panel's registry entry: its identifier, view template path and kind; `name` is the panel's
// class name ("UI/Main" gives "MainPanel").
struct WinData {
    WinEnum enum_ = WinEnum::None;
    std::string path;
    WinType type = WinType::None;
    std::string name;

    WinData() = default;
    WinData(WinEnum id, std::string path, WinType type);
    std::string ToString() const;
};

// The registry mark of a panel class.
class WinAttribute {
public:
    WinAttribute(WinEnum id, std::string path, WinType type) : m_Data(id, std::move(path), type) {}
    const WinData& Data() const { return m_Data; }

private:
    WinData m_Data;
};

// The binding mark of a panel's control field: the child path under the view root ("" is the
// root itself) and whether it joins the panel's matchable list.
class UIControlAttribute {
public:
    UIControlAttribute(std::string path, bool matchable) : m_Path(std::move(path)), m_Matchable(matchable) {}
    const std::string& Path() const { return m_Path; }
    bool Matchable() const { return m_Matchable; }

private:
    std::string m_Path;
    bool m_Matchable;
};

}  // namespace MOLVE::UIFramework
