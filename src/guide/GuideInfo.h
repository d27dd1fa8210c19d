#pragma once

#include <cstdint>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace MOLVE::Manager {

enum class GuideCompleteType : std::int32_t { None = 0, UIWorld = 1, TDWorld = 2 };

enum class GuideDialogDirection : std::int32_t {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    Center = 5
};

// One tutorial step as the guide file gives it.
struct GuideInfo {
    std::int32_t ID = 0;
    GuideCompleteType completeType = GuideCompleteType::None;
    bool controlByIGuide = false;
    bool isShowBg = false;
    std::string dialog;
    GuideDialogDirection dialogDirection = GuideDialogDirection::None;
    // The target is looked up when the step starts (levels and buttons appear long after the file
    // is read), so the file's text is kept beside what it resolved to.
    std::string arrowTargetPath;
    engine::Ref<engine::GameObject> arrowTarget;
    float reachDistance = 0;

    // UIWorld runs on the guide panel; every other value in the 3D world.
    bool IsUIWorld() const { return completeType == GuideCompleteType::UIWorld; }
};

// The attribute names of a step element.
struct GuideInfoName {
    static constexpr const char* ID = "ID";
    static constexpr const char* GuideCompleteType = "GuideCompleteType";
    static constexpr const char* IsShowBg = "ShowMaskOrBg";
    static constexpr const char* Dialog = "Dialog";
    static constexpr const char* DialogDirection = "GuideDialogDirection";
    static constexpr const char* ArrowTargetPath = "ArrowTargetPath";
    static constexpr const char* ReachDistance = "ReachDistance";
    static constexpr const char* ControlByIGuide = "ControlByIGuide";
};

}  // namespace MOLVE::Manager
