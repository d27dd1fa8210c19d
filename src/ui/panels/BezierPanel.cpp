#include "ui/panels/BezierPanel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/pool/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "ui/UIManager.h"

namespace MOLVE::UIFramework {

namespace {

// The bursts' actions, one per burst however many icons fly in it, kept by the world: an icon may
// outlive its panel (it is destroyed with the scene), never the world's services.
class BurstTable {
public:
    using Arrival = BezierPanel::Arrival;

    class Hold;

    Hold Open(Arrival action, int icons, bool once);
    void Reserve(std::size_t bursts) {
        while (m_Bursts.size() < bursts) m_Bursts.push_back(std::make_unique<Burst>());
    }

    void Retain(std::uint32_t slot, std::uint32_t generation) {
        if (Burst* burst = Find(slot, generation)) ++burst->holders;
    }
    void Release(std::uint32_t slot, std::uint32_t generation) {
        Burst* burst = Find(slot, generation);
        if (burst == nullptr || --burst->holders > 0) return;
        ++burst->generation;
        burst->action = nullptr;
    }
    void Landed(std::uint32_t slot, std::uint32_t generation) {
        Burst* burst = Find(slot, generation);
        if (burst == nullptr) return;
        ++burst->landed;
        if (burst->once && burst->landed != burst->icons) return;
        // The icon calling holds the burst, so the action stays while it runs; a burst it starts
        // takes another entry, and entries never move.
        if (burst->action) burst->action();
    }

    static BurstTable* Current() {
        return engine::World::Exists() ? engine::World::Get().Services().services.Find<BurstTable>()
                                       : nullptr;
    }

private:
    struct Burst {
        Arrival action;
        std::uint32_t generation = 1;
        int holders = 0;
        int icons = 0;
        int landed = 0;
        bool once = false;
    };

    Burst* Find(std::uint32_t slot, std::uint32_t generation) {
        if (slot >= m_Bursts.size() || m_Bursts[slot]->generation != generation) return nullptr;
        return m_Bursts[slot].get();
    }

    std::vector<std::unique_ptr<Burst>> m_Bursts;
};

// An icon's claim on its burst's action, which goes once the last claim does.
class BurstTable::Hold {
public:
    Hold(std::uint32_t slot, std::uint32_t generation)
        : m_Slot(slot), m_Generation(generation), m_Held(true) {
        if (BurstTable* table = Current()) table->Retain(slot, generation);
    }
    Hold(const Hold& other) : m_Slot(other.m_Slot), m_Generation(other.m_Generation), m_Held(other.m_Held) {
        if (BurstTable* table = Current(); table != nullptr && m_Held) table->Retain(m_Slot, m_Generation);
    }
    Hold(Hold&& other) noexcept
        : m_Slot(other.m_Slot),
          m_Generation(other.m_Generation),
          m_Held(std::exchange(other.m_Held, false)) {}
    Hold& operator=(const Hold&) = delete;
    Hold& operator=(Hold&&) = delete;
    ~Hold() {
        if (BurstTable* table = Current(); table != nullptr && m_Held) table->Release(m_Slot, m_Generation);
    }

    void Landed() const {
        if (BurstTable* table = Current(); table != nullptr && m_Held) table->Landed(m_Slot, m_Generation);
    }

private:
    std::uint32_t m_Slot;
    std::uint32_t m_Generation;
    bool m_Held;
};

BurstTable::Hold BurstTable::Open(Arrival action, int icons, bool once) {
    std::uint32_t slot = 0;
    while (slot < m_Bursts.size() && m_Bursts[slot]->holders > 0) ++slot;
    if (slot == m_Bursts.size()) m_Bursts.push_back(std::make_unique<Burst>());
    Burst& burst = *m_Bursts[slot];
    burst.action = std::move(action);
    burst.icons = icons;
    burst.landed = 0;
    burst.once = once;
    return Hold(slot, burst.generation);
}

using Hold = BurstTable::Hold;

}  // namespace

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
    Launch(name, start, end, count, type, Arrival(std::move(onComplete)), false, duration);
}

void BezierPanel::ShowBurst(const std::string& name, engine::Vector2 anchorPos,
                            engine::ui::RectTransform* targetTrans, int count, int type, Arrival onLanded,
                            float duration) {
    engine::ui::RectTransform* temp = TempRect.Get();
    if (temp == nullptr || targetTrans == nullptr) {
        if (onLanded) onLanded();
        return;
    }
    temp->SetAnchoredPosition(anchorPos);
    Launch(name, temp->transform().Position(), targetTrans->transform().Position(), count, type,
           std::move(onLanded), true, duration);
}

void BezierPanel::Launch(const std::string& name, const engine::Vector3& start, const engine::Vector3& end,
                         int count, int type, Arrival action, bool once, float duration) {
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
    if (tweens.empty()) {
        // No icon could be made (the pool already said why): the caller still hears of the arrival,
        // or the money would never be credited.
        if (action) action();
        return;
    }
    Hold hold = engine::World::Get().Services().services.Get<BurstTable>().Open(
        std::move(action), static_cast<int>(tweens.size()), once);
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        BezierTween* icon = tweens[i].Get();
        if (icon == nullptr) continue;
        icon->MoveShared(static_cast<int>(i), start, GetBezierPosByType(type), end, -1,
                         BezierTween::SharedArrival([hold] { hold.Landed(); }), duration);
    }
}

void BezierPanel::Prewarm(const std::string& name, int count) {
    m_IconPath.assign(Path);
    m_IconPath.append(name);
    engine::ui::RectTransform* temp = TempRect.Get();
    engine::Transform* parent = temp != nullptr ? &temp->transform() : nullptr;
    auto* pool = MOLVE::Manager::ObjectPool::Instance();
    std::vector<BezierTween*> made;
    made.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        BezierTween* icon = pool->Instantiate<BezierTween>(m_IconPath, parent);
        if (icon == nullptr) break;
        made.push_back(icon);
    }
    for (BezierTween* icon : made) pool->Destory(icon);
    engine::World::Get().Services().services.Get<BurstTable>().Reserve(8);
    tweens.reserve(20);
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
