#include "ui/panels/SettingPanel.h"

#include "flow/audio/AudioManager.h"
#include "framework/storage/PrefsHelp.h"
#include "framework/update/UpdateExtend.h"
#include "framework/utils/DeviceInfo.h"
#include "framework/utils/Extend.h"
#include "framework/utils/InputHelp.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/EventSystem.h"
#include "ui/UI.h"
#include "ui/UIManager.h"
#include "ui/panels/SpecialPanel.h"
#include "ui/panels/views/LevelSelectionScreen.h"
#include "ui/panels/views/UIManager.h"

namespace MOLVE::UIFramework {

const std::vector<UIBinding>& SettingPanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&SettingPanelProp::SettingBtn_VibratorBtn_VDisableImg, "SettingBtn/VibratorBtn/VDisableImg"),
        Bind(&SettingPanelProp::SettingBtn_VibratorBtn, "SettingBtn/VibratorBtn"),
        Bind(&SettingPanelProp::SettingBtn_MusicBtn_MDisableImg, "SettingBtn/MusicBtn/MDisableImg"),
        Bind(&SettingPanelProp::SettingBtn_MusicBtn, "SettingBtn/MusicBtn"),
        Bind(&SettingPanelProp::SettingBtn, "SettingBtn"),
        Bind(&SettingPanelProp::SettingBtn_VibratorImg, "SettingBtn/VibratorBtn"),
        Bind(&SettingPanelProp::SettingBtn_MusicImg, "SettingBtn/MusicBtn"),
        Bind(&SettingPanelProp::SettingBtn_LevelsBtn, "SettingBtn/LevelsBtn"),
    };
    return table;
}

namespace {
void SetActive(const engine::Ref<engine::ui::Image>& image, bool active) {
    if (engine::ui::Image* i = image.Get()) i->gameObject().SetActive(active);
}
void SetActive(const engine::Ref<engine::ui::Button>& button, bool active) {
    if (engine::ui::Button* b = button.Get()) b->gameObject().SetActive(active);
}
}  // namespace

void SettingPanel::Awake() {
    UIComponent::Awake();
    MOLVE::Manager::UpdateExtend::Regist(this, kTouchPhase);
    if (auto* b = SettingBtn_VibratorBtn.Get()) b->onClick.Add([this] { OnVibratorClick(); });
    if (auto* b = SettingBtn_MusicBtn.Get()) b->onClick.Add([this] { OnMusicClick(); });
    if (auto* b = SettingBtn.Get()) b->onClick.Add([this] { OnGearClick(); });
    if (auto* b = SettingBtn_LevelsBtn.Get()) b->onClick.Add([this] { OnLevelsClick(); });
    SetActive(SettingBtn_VibratorBtn, false);
    SetActive(SettingBtn_MusicBtn, false);
    SetActive(SettingBtn_LevelsBtn, false);
    ImgFade(0, {SettingBtn_VibratorImg.Get(), SettingBtn_MusicImg.Get()});
    if (auto* b = SettingBtn_VibratorBtn.Get()) b->transform().SetLocalPosition({0, 0, 0});
    if (auto* b = SettingBtn_MusicBtn.Get()) b->transform().SetLocalPosition({0, 0, 0});
    if (auto* b = SettingBtn_LevelsBtn.Get()) {
        b->transform().SetLocalPosition({0, 0, 0});
        ImgFade(0, {b->gameObject().GetComponent<engine::ui::Image>()});
    }
    MakeViews();
    vibrator = PrefsHelp::GetInt(vibratorName, 1) == 1;
    music = PrefsHelp::GetInt(musicName, 1) == 1;
    if (DeviceInfo::CurrentDevice() == DeviceInfo::DeviceType::Ads) Hide();
}

std::vector<engine::ui::Image*> SettingPanel::FadeTargets() const {
    const engine::ui::Button* levels = SettingBtn_LevelsBtn.Get();
    return {SettingBtn_VibratorImg.Get(), SettingBtn_MusicImg.Get(),
            levels != nullptr ? levels->gameObject().GetComponent<engine::ui::Image>() : nullptr,
            vibrator ? nullptr : SettingBtn_VibratorBtn_VDisableImg.Get(),
            music ? nullptr : SettingBtn_MusicBtn_MDisableImg.Get()};
}

void SettingPanel::ImgFade(float value, const std::vector<engine::ui::Image*>& targets) {
    for (engine::ui::Image* image : targets) {
        if (image == nullptr || !image->IsAlive()) continue;
        engine::Ref<engine::ui::Image> ref(image);
        engine::Tween::Fade([ref] { return ref.Get() != nullptr ? ref.Get()->color().a : 0.0f; },
                            [ref](float a) {
                                if (engine::ui::Image* i = ref.Get()) {
                                    engine::Color c = i->color();
                                    c.a = a;
                                    i->SetColor(c);
                                }
                            },
                            value, 0.3f);
    }
}

void SettingPanel::OnGearClick() {
    setting = !setting;
    vibratorTween.Kill();
    musicTween.Kill();
    levelsTween.Kill();
    if (setting) {
        ShowBtns();
    } else {
        HideBtns();
    }
}

void SettingPanel::ShowBtns() {
    SetActive(SettingBtn_VibratorBtn, true);
    SetActive(SettingBtn_MusicBtn, true);
    SetActive(SettingBtn_LevelsBtn, true);
    if (auto* b = SettingBtn_LevelsBtn.Get())
        levelsTween = engine::Tween::LocalMoveY(b->transform(), -240.0f, 0.3f).SetEase(engine::Ease::OutBack);
    if (auto* b = SettingBtn_VibratorBtn.Get())
        vibratorTween =
            engine::Tween::LocalMoveY(b->transform(), -80.0f, 0.3f).SetEase(engine::Ease::OutBack);
    if (auto* b = SettingBtn_MusicBtn.Get())
        musicTween = engine::Tween::LocalMoveY(b->transform(), -160.0f, 0.3f).SetEase(engine::Ease::OutBack);
    SetActive(SettingBtn_VibratorBtn_VDisableImg, !vibrator);
    SetActive(SettingBtn_MusicBtn_MDisableImg, !music);
    ImgFade(1, FadeTargets());
}

void SettingPanel::HideBtns() {
    if (auto* b = SettingBtn_VibratorBtn.Get()) {
        engine::Ref<engine::ui::Button> ref(b);
        vibratorTween = engine::Tween::LocalMoveY(b->transform(), 0.0f, 0.3f)
                            .SetEase(engine::Ease::InBack)
                            .OnComplete([ref] {
                                if (auto* button = ref.Get()) button->gameObject().SetActive(false);
                            });
    }
    if (auto* b = SettingBtn_MusicBtn.Get()) {
        engine::Ref<engine::ui::Button> ref(b);
        musicTween = engine::Tween::LocalMoveY(b->transform(), 0.0f, 0.3f)
                         .SetEase(engine::Ease::InBack)
                         .OnComplete([ref] {
                             if (auto* button = ref.Get()) button->gameObject().SetActive(false);
                         });
    }
    if (auto* b = SettingBtn_LevelsBtn.Get()) {
        engine::Ref<engine::ui::Button> ref(b);
        levelsTween = engine::Tween::LocalMoveY(b->transform(), 0.0f, 0.3f)
                          .SetEase(engine::Ease::InBack)
                          .OnComplete([ref] {
                              if (auto* button = ref.Get()) button->gameObject().SetActive(false);
                          });
    }
    ImgFade(0, FadeTargets());
}

// Its own canvas, over every panel but the debug sheet, placed the way a panel's view is.
void SettingPanel::MakeViews() {
    const engine::GameObject* source = Extend::Load<engine::GameObject>(viewsPath);
    if (source == nullptr) {
        engine::Log::Error(std::string("SettingPanel: the view manager's template '") + viewsPath +
                           "' does not exist");
        return;
    }
    engine::GameObject* view = Extend::Instantiate(*source);
    Extend::SetParent(view, UI::View() != nullptr ? &UI::View()->transform() : nullptr, true);
    viewsObject = view;
}

// Made on first open, not at start-up: most runs never open it, and a hundred objects of buttons
// and list items would sit in every frame's walk for nothing.
Korvane::Core::LevelSelectionScreen* SettingPanel::LevelSelect() {
    auto* views = Korvane::Core::UIManager::Loaded();
    if (views == nullptr) return nullptr;
    if (auto* screen = views->GetView<Korvane::Core::LevelSelectionScreen>()) return screen;
    const engine::GameObject* source = Extend::Load<engine::GameObject>(levelSelectPath);
    if (source == nullptr) {
        engine::Log::Error(std::string("SettingPanel: the level list's template '") + levelSelectPath +
                           "' does not exist");
        return nullptr;
    }
    engine::ui::RectTransform* layer = views->m_ViewLayer.Get();
    if (layer == nullptr) layer = views->m_Root.Get();
    // Made in place, so its canvas and list are laid out where they show.
    engine::GameObject* copy = engine::Instantiate(*source, layer != nullptr ? &layer->transform() : nullptr);
    auto* screen = copy->GetComponent<Korvane::Core::LevelSelectionScreen>();
    if (screen == nullptr) {
        engine::Log::Error(std::string("SettingPanel: the level list's template '") + levelSelectPath +
                           "' has no LevelSelectionScreen");
        engine::Destroy(copy);
        return nullptr;
    }
    views->Add(screen);
    return screen;
}

void SettingPanel::OnLevelsClick() {
    if (setting) {
        setting = false;
        vibratorTween.Kill();
        musicTween.Kill();
        levelsTween.Kill();
        HideBtns();
    }
    if (Korvane::Core::LevelSelectionScreen* screen = LevelSelect())
        Korvane::Core::UIManager::Loaded()->Show(screen, true);
}

void SettingPanel::OnVibratorClick() {
    vibrator = !vibrator;
    SetActive(SettingBtn_VibratorBtn_VDisableImg, !vibrator);
    lastClickTime = engine::Time::time();
    clickCount += 1;
    if (clickCount >= kTapsToOpen) {
        clickCount = 0;
        if (auto* special = UIManager::Instance()->Get<SpecialPanel>()) special->Show();
    }
}

void SettingPanel::OnMusicClick() {
    music = !music;
    SetActive(SettingBtn_MusicBtn_MDisableImg, !music);
    PrefsHelp::Save(musicName, music ? 1 : 0);
    // The background loop follows the switch at once; what else plays runs out.
    if (auto* audio = Korvane::Runner::AudioManager::Loaded()) audio->RefreshBackgroundMusic();
}

void SettingPanel::GameUpdate() {
    const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    const bool selected = events != nullptr && events->currentSelectedGameObject() != nullptr;
    if (setting && InputHelp::isPressed() && !selected) {
        setting = false;
        HideBtns();
    }
    if (clickCount != 0 && engine::Time::time() - lastClickTime >= kTapWindow) clickCount = 0;
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::SettingPanel, 4, MOLVE::UIFramework::WinEnum::Setting,
                        "UI/Setting", MOLVE::UIFramework::WinType::Normal)
