#include "ui/panels/CompletePanel.h"

#include <cmath>
#include <cstdint>

#include "flow/game/LevelManager.h"
#include "fx/VibratorManager.h"
#include "platform/core/MathUtil.h"
#include "ui/UIManager.h"
#include "ui/panels/MainPanel.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& CompletePanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&CompletePanelProp::TipTxt, "Background/TipTxt"),
        Bind(&CompletePanelProp::EarnValue, "EarnedValue"),
        Bind(&CompletePanelProp::EarnedValueRectTransform, "EarnedValue"),
        Bind(&CompletePanelProp::GetBtn, "GetBtn"),
        Bind(&CompletePanelProp::ShinRect, "Shin"),
        Bind(&CompletePanelProp::onGameComponentEvent, ""),
        Bind(&CompletePanelProp::onEndOfLevelEvent, "EndOfLevel"),
    };
    return table;
}

int CompletePanel::Reward(float multiplier, int level) {
    // Wide enough for any stored level; the reward stops at the int limit.
    const float product = multiplier * static_cast<float>(20 * std::int64_t{level} + 100);
    return engine::Mathf::CeilToInt(product);
}

void CompletePanel::Awake() {
    UIComponent::Awake();
    if (engine::ui::Button* button = GetBtn.Get()) {
        button->onClick.Add([this] { OnCompleteLevel(); });
        button->gameObject().SetActive(false);
    }
    std::vector<engine::ParticleSystem*> found;
    gameObject()->GetComponentsInChildren<engine::ParticleSystem>(found);
    for (engine::ParticleSystem* p : found) fxs.emplace_back(p);
    Hide();
}

void CompletePanel::Show() {
    UIComponent::Show();
    if (engine::ui::RectTransform* shine = ShinRect.Get()) {
        m_ShineTween.Kill();
        m_ShineTween = engine::Tween::LocalScale(shine->transform(), 1.0f, 0.5f)
                           .SetEase(engine::Ease::OutBack)
                           .OnComplete([this] { CountUp(); });
    } else {
        CountUp();
    }
    for (const auto& fx : fxs)
        if (engine::ParticleSystem* p = fx.Get()) p->Play();
}

void CompletePanel::CountUp() {
    const int target = Reward(mulValue, MOLVE::Manager::LevelManager::Instance()->Level());
    m_CountTween.Kill();
    m_CountTween = engine::Tween::Int(rewardCount, target, 0.5f, [this](int value) {
                       VibratorManager::Trigger(engine::HapticTypes::LightImpact);
                       rewardCount = value;
                       if (engine::ui::Text* text = EarnValue.Get())
                           text->SetText(EarnTextBuffer(value).data());
                   }).OnComplete([this] {
        if (engine::ui::Button* button = GetBtn.Get()) button->gameObject().SetActive(true);
    });
}

void CompletePanel::OnCompleteLevel() {
    engine::ui::Button* button = GetBtn.Get();
    // Pressable once: the button goes away with the first press.
    if (button == nullptr || !button->gameObject().ActiveSelf()) return;
    button->gameObject().SetActive(false);
    auto* main = UIManager::Instance()->Get<MainPanel>();
    const engine::ui::RectTransform* origin = EarnedValueRectTransform.Get();
    auto completion = [this] {
        Hide();
        if (ConnectGameEvent* connect = onGameComponentEvent.Get()) {
            if (Korvane::Core::AbstractGameEvent* e = connect->gameEvent.Get()) e->Raise();
        }
        if (ConnectGameEvent* endOfLevel = onEndOfLevelEvent.Get()) {
            if (Korvane::Core::AbstractGameEvent* e = endOfLevel->gameEvent.Get()) e->Raise();
        }
        MOLVE::Manager::LevelManager::Instance()->NextLevel();
    };
    if (main == nullptr) {
        completion();
        return;
    }
    main->EarnCurrency(rewardCount, origin != nullptr ? origin->anchoredPosition() : engine::Vector2(0, 0),
                       completion);
}

void CompletePanel::Hide() {
    UIComponent::Hide();
    m_ShineTween.Kill();
    m_CountTween.Kill();
    rewardCount = 0;
    mulValue = 1;
    if (engine::ui::Text* text = EarnValue.Get()) text->SetText(EarnText(0));
    if (engine::ui::RectTransform* shine = ShinRect.Get()) shine->transform().SetLocalScale({0, 0, 0});
    for (const auto& fx : fxs)
        if (engine::ParticleSystem* p = fx.Get()) p->Stop();
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::CompletePanel, 1, MOLVE::UIFramework::WinEnum::Complete,
                        "UI/Complete", MOLVE::UIFramework::WinType::Normal)
