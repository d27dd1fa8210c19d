#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fx/BezierTween.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIComponent.h"

namespace MOLVE::UIFramework {

class BezierPanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::RectTransform> TempRect;
    engine::Ref<engine::ui::RectTransform> BezierControlRect;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// Bursts of up to 20 icons flying on curves to a target, drawn above every other panel.
class BezierPanel final : public BezierPanelProp {
public:
    static constexpr const char* Path = "Prefabs/";

    void Awake() override;
    void ShowBezier(const std::string& name, engine::Vector2 anchorPos,
                    engine::ui::RectTransform* targetTrans, int count, int type,
                    std::function<void()> onComplete, float duration);
    void ShowBezier(const std::string& name, const engine::Vector3& start, const engine::Vector3& end,
                    int count, int type, std::function<void()> onComplete, float duration);
    engine::Vector3 GetBezierPosByType(int typeIndex) const;

    const std::vector<engine::Ref<BezierTween>>& Tweens() const { return tweens; }
    // Whether any icon of any burst, not only the latest, is still on its way.
    bool AnyInFlight() const;

private:
    bool m_CameraSpace = false;
    std::vector<engine::Ref<BezierTween>> tweens;
    std::string m_IconPath;
};

}  // namespace MOLVE::UIFramework
