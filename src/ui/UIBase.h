#pragma once

namespace MOLVE::UIFramework {

class UIBase {
public:
    virtual ~UIBase() = default;
    virtual void Awake() {}
    virtual void OnEnter() {}
    virtual void OnResume() {}
    virtual void OnPause() {}
    virtual void OnExit() {}
};

}  // namespace MOLVE::UIFramework
