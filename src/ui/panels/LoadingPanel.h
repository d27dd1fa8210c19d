#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/panels/views/SplashScreen.h"

// The loading scene's fake progress bar: fills for 1.5 s of game time, then loads the boot scene.
// While the splash card (`splash`, optional) is up, the bar waits under it.
class LoadingPanel final : public engine::Component {
public:
    static constexpr float kDuration = 1.5f;

    engine::Ref<engine::ui::Text> loadingProgressText;
    engine::Ref<engine::ui::Image> loadingProgressBar;
    engine::Ref<engine::ui::RectTransform> barImg;
    engine::Ref<Korvane::Core::SplashScreen> splash;

    bool IsSceneLoading() const { return _isSceneLoading; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool _isSceneLoading = false;
    float _timer = 0;
    float fillSizeX = 0;
    float halfFillSizeX = 0;
};
