#include "ui/panels/LoadingPanel.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

void LoadingPanel::Awake() {
    engine::ui::Image* bar = loadingProgressBar.Get();
    const auto* rect = bar != nullptr ? bar->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    fillSizeX = rect != nullptr ? rect->sizeDelta().x : 0.0f;
    halfFillSizeX = fillSizeX / 2;
}

void LoadingPanel::Update() {
    if (_isSceneLoading) return;
    if (const Korvane::Core::SplashScreen* card = splash.Get(); card != nullptr && card->Showing()) return;
    _timer += engine::Time::deltaTime();
    float fill = _timer / kDuration;
    if (engine::ui::Image* bar = loadingProgressBar.Get()) {
        bar->SetFillAmount(fill);
        fill = bar->fillAmount();
    }
    if (engine::ui::RectTransform* marker = barImg.Get())
        marker->SetAnchoredPosition({fillSizeX * fill - halfFillSizeX, 0});
    if (_timer >= kDuration) {
        _isSceneLoading = true;
        // The full bar stays on screen until the first level dissolves in over it (the sequence
        // lets go of the frame once that level plays).
        if (engine::Renderer* renderer = engine::World::Get().GetRenderer()) renderer->HoldFrame();
        engine::SceneManager::LoadScene(1);
    }
}

CROWDBUS_REGISTER_COMPONENT(LoadingPanel, CROWDBUS_FIELD(LoadingPanel, loadingProgressText),
                            CROWDBUS_FIELD(LoadingPanel, loadingProgressBar),
                            CROWDBUS_FIELD(LoadingPanel, barImg), CROWDBUS_FIELD(LoadingPanel, splash))
