#include "ui/panels/BezierPanel.h"

#include <algorithm>
#include <memory>

#include "framework/pool/ObjectPool.h"
#include "platform/core/Random.h"
#include "ui/UIManager.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& BezierPanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&BezierPanelProp::TempRect, "TempRect"),
        Bind(&BezierPanelProp::BezierControlRect, "BezierControlRect"),
    };
    return table;
}

void BezierPanel::Awake() {
    UIComponent::Awake();
    // Our canvases are screen-space overlays, never screen space with a camera.
    m_CameraSpace = false;
    engine::Ref<engine::GameObject> view(gameObject());
    UIManager::Instance()->RegistAfterUIIInitAction([view] {
        if (engine::GameObject* v = view.Get()) v->transform().SetAsLastSibling();
    });
}

void BezierPanel::ShowBezier(const std::string& name, engine::Vector2 anchorPos,
                             engine::ui::RectTransform* targetTrans, int count, int type,
                             std::function<void()> onComplete, float duration) {
    engine::ui::RectTransform* temp = TempRect.Get();
    if (temp == nullptr || targetTrans == nullptr) {
        // Nowhere to fly from or to: nothing flies, but the caller still hears of the arrival (it
        // credits the money and moves the level on).
        if (onComplete) onComplete();
        return;
    }
    temp->SetAnchoredPosition(anchorPos);
    ShowBezier(name, temp->transform().Position(), targetTrans->transform().Position(), count, type,
               std::move(onComplete), duration);
}

void BezierPanel::ShowBezier(const std::string& name, const engine::Vector3& start,
                             const engine::Vector3& end, int count, int type,
                             std::function<void()> onComplete, float duration) {
    tweens.clear();
    // Built in storage the panel keeps, as every burst would otherwise build it once per icon.
    m_IconPath.assign(Path);
    m_IconPath.append(name);
    const int n = std::clamp(count, 1, 20);
    engine::ui::RectTransform* temp = TempRect.Get();
    engine::Transform* parent = temp != nullptr ? &temp->transform() : nullptr;
    for (int i = 0; i < n; ++i) {
        BezierTween* icon =
            MOLVE::Manager::ObjectPool::Instance()->Instantiate<BezierTween>(m_IconPath, parent);
        if (icon == nullptr) continue;
        icon->transform().SetLocalPosition({0, 0, 0});
        icon->transform().SetLocalRotation(engine::Quat::Identity());
        tweens.emplace_back(icon);
    }
    // One arrival action shared by the whole burst.
    auto arrival = std::make_shared<const std::function<void()>>(std::move(onComplete));
    if (tweens.empty()) {
        // No icon could be made (the pool already said why): the caller still hears of the arrival,
        // or the money would never be credited.
        if (*arrival) (*arrival)();
        return;
    }
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        BezierTween* icon = tweens[i].Get();
        if (icon == nullptr) continue;
        icon->Move(static_cast<int>(i), start, GetBezierPosByType(type), end, -1, arrival, duration);
    }
}

bool BezierPanel::AnyInFlight() const {
    const engine::ui::RectTransform* temp = TempRect.Get();
    if (temp == nullptr) return false;
    for (const auto& child : temp->gameObject().Children()) {
        if (!child->ActiveSelf()) continue;
        if (const auto* icon = child->GetComponent<BezierTween>(); icon != nullptr && icon->Flying())
            return true;
    }
    return false;
}

engine::Vector3 BezierPanel::GetBezierPosByType(int typeIndex) const {
    const engine::ui::RectTransform* control = BezierControlRect.Get();
    const engine::Vector3 p = control != nullptr ? control->transform().Position() : engine::Vector3(0, 0, 0);
    const float u = m_CameraSpace ? 1.0f : 100.0f;
    // An integer range written high to low draws b + 1 ... a, as the engine's range does.
    auto between = [](int a, int b) {
        return static_cast<float>(a <= b ? engine::Random::Range(a, b) : engine::Random::Range(b + 1, a + 1));
    };
    float dx = 0, dy = 0;
    switch (typeIndex) {
        case 1:
            dx = engine::Random::Range(-1.5f, 1.5f);
            dy = between(-2, 0);
            break;
        case 2:
            dx = between(3, -3);
            dy = between(-3, 0);
            break;
        case 3:
            dx = between(6, -6);
            dy = between(-3, 3);
            break;
        case 4:
            dx = between(6, -6);
            dy = between(-3, 0);
            break;
        case 5:
            dx = between(7, -6);
            dy = between(-8, 0);
            break;
        default:
            return p;
    }
    return {p.x + u * dx, p.y + u * dy, p.z};
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::BezierPanel, 0, MOLVE::UIFramework::WinEnum::Bezier, "UI/Bezier",
                        MOLVE::UIFramework::WinType::Normal)
