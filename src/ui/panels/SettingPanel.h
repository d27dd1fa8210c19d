#pragma once

#include <vector>

#include "flow/audio/MusicSwitch.h"
#include "framework/update/IUpdate.h"
#include "framework/update/UpdateMode.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/UIComponent.h"

namespace Korvane::Core {
class LevelSelectionScreen;
}

namespace MOLVE::UIFramework {

class SettingPanelProp : public UIComponent {
public:
    engine::Ref<engine::ui::Image> SettingBtn_VibratorBtn_VDisableImg;
    engine::Ref<engine::ui::Button> SettingBtn_VibratorBtn;
    engine::Ref<engine::ui::Image> SettingBtn_MusicBtn_MDisableImg;
    engine::Ref<engine::ui::Button> SettingBtn_MusicBtn;
    engine::Ref<engine::ui::Button> SettingBtn;
    engine::Ref<engine::ui::Image> SettingBtn_VibratorImg;
    engine::Ref<engine::ui::Image> SettingBtn_MusicImg;
    engine::Ref<engine::ui::Button> SettingBtn_LevelsBtn;

protected:
    const std::vector<UIBinding>& Bindings() const override;
};

// The gear: slides out the haptics and music switches and the level list's button; ten quick
// haptics taps open the debug panel.
class SettingPanel final : public SettingPanelProp,
                           public MOLVE::Manager::IUpdate,
                           public Korvane::Runner::MusicSwitch {
public:
    static constexpr const char* vibratorName = "VibratorEnable";
    static constexpr const char* musicName = "MusicEnable";
    // The view manager, made beside the panels when the gear is.
    static constexpr const char* viewsPath = "UI/Views";
    // The level list, made under the view manager the first time it opens.
    static constexpr const char* levelSelectPath = "UI/LevelSelect";
    static constexpr int kTapsToOpen = 10;
    static constexpr float kTapWindow = 30.0f;
    // After the event system has handled this frame's press: a press on one of the switches has
    // selected it by then and does not close them.
    static constexpr MOLVE::Manager::UpdateMode kTouchPhase = MOLVE::Manager::UpdateMode::Late;

    bool setting = false;
    bool vibrator = true;
    bool music = true;

    void Awake() override;
    void ShowBtns();
    void HideBtns();
    void ImgFade(float value, const std::vector<engine::ui::Image*>& targets);
    void GameUpdate() override;

    void OnGearClick();
    void OnVibratorClick();
    void OnMusicClick();
    // Puts the switches away and shows the level list.
    void OnLevelsClick();
    int ClickCount() const { return clickCount; }
    bool MusicOn() const override { return music; }

private:
    std::vector<engine::ui::Image*> FadeTargets() const;
    void MakeViews();
    // The level list's screen, made now if it was not yet; null when its template is missing.
    Korvane::Core::LevelSelectionScreen* LevelSelect();
    engine::Tween vibratorTween;
    engine::Tween musicTween;
    engine::Tween levelsTween;
    engine::Ref<engine::GameObject> viewsObject;
    float lastClickTime = 0;
    int clickCount = 0;
};

}  // namespace MOLVE::UIFramework
