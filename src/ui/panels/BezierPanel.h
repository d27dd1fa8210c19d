#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fx/BezierTween.h"
#include "platform/core/InplaceFunction.h"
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
    // What a burst reports to: kept once per burst, whatever its number of icons.
    using Arrival = engine::InplaceFunction<void(), 64>;

    void Awake() override;
    // `onComplete` hears of each icon's landing (once at once when none can fly).
    void ShowBezier(const std::string& name, engine::Vector2 anchorPos,
                    engine::ui::RectTransform* targetTrans, int count, int type,
                    std::function<void()> onComplete, float duration);
    void ShowBezier(const std::string& name, const engine::Vector3& start, const engine::Vector3& end,
                    int count, int type, std::function<void()> onComplete, float duration);
    // The same burst, with `onLanded` heard once, when its last icon has landed (or at once when
    // none can fly).
    void ShowBurst(const std::string& name, engine::Vector2 anchorPos, engine::ui::RectTransform* targetTrans,
                   int count, int type, Arrival onLanded, float duration);
    // Makes icons of `name` until the pool holds `count`, so bursts later only reuse them.
    void Prewarm(const std::string& name, int count);
    engine::Vector3 GetBezierPosByType(int typeIndex) const;

    const std::vector<engine::Ref<BezierTween>>& Tweens() const { return tweens; }
    // Whether any icon of any burst, not only the latest, is still on its way.
    bool AnyInFlight() const;

private:
    void Launch(const std::string& name, const engine::Vector3& start, const engine::Vector3& end, int count,
                int type, Arrival action, bool once, float duration);

    bool m_CameraSpace = false;
    std::vector<engine::Ref<BezierTween>> tweens;
    std::string m_IconPath;
};

}  // namespace MOLVE::UIFramework
