#include "ui/panels/views/LevelSelectionScreen.h"

#include <algorithm>
#include <string>

#include "flow/game/LevelManager.h"
#include "flow/game/SaveManager.h"
#include "framework/utils/InputHelp.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "ui/panels/views/UIManager.h"

namespace Korvane::Core {

std::int32_t LevelSelectionScreen::Progress() {
    const std::int32_t stored = std::max(Korvane::Runner::SaveManager::LevelProgress(), 0);
    return std::max(stored, MOLVE::Manager::LevelManager::Instance()->Level());
}

std::int32_t LevelSelectionScreen::LevelCount() {
    return MOLVE::Manager::LevelManager::Instance()->LevelCount();
}

void LevelSelectionScreen::Start() {
    Prepare();
}

void LevelSelectionScreen::Prepare() {
    const int count = LevelCount();
    // Not before the sequence has its levels: the screen is made while the interface is, and
    // laying it out then, before it is placed under the interface, would misplace its canvas.
    if (count <= 0) return;
    if (MOLVE::UIFramework::ScrollListOptimization* list = m_List.Get()) {
        list->SetNum(count);
        // Laid out before this frame is drawn, so the list never shows empty.
        list->SetUpNow();
    } else if (LevelSelectButton* buttonTemplate = m_LevelButtonTemplate.Get();
               buttonTemplate != nullptr && m_Buttons.empty()) {
        engine::ui::RectTransform* root = m_LevelButtonsRoot.Get();
        for (int i = 0; i < count; ++i) {
            engine::GameObject* copy = engine::Instantiate(buttonTemplate->gameObject(),
                                                           root != nullptr ? &root->transform() : nullptr);
            copy->SetActive(true);
            m_Buttons.emplace_back(copy->GetComponent<LevelSelectButton>());
        }
        if (count > 0) buttonTemplate->gameObject().SetActive(false);
    }
    ResetButtonData();
}

void LevelSelectionScreen::ResetButtonData() {
    m_Progress = Progress();
    std::int32_t index = 0;
    for (const engine::Ref<LevelSelectButton>& ref : m_Buttons) {
        if (LevelSelectButton* button = ref.Get()) BindButton(*button, index);
        ++index;
    }
    if (MOLVE::UIFramework::ScrollListOptimization* list = m_List.Get()) {
        for (const engine::Ref<engine::ui::RectTransform>& item : list->listItemRect()) {
            const engine::ui::RectTransform* rect = item.Get();
            if (rect == nullptr) continue;
            if (auto* button = rect->gameObject().GetComponent<LevelSelectButton>()) {
                const int entry = list->EntryOf(*rect);
                if (entry >= 0) BindButton(*button, entry);
            }
        }
    }
}

void LevelSelectionScreen::BindButton(LevelSelectButton& button, int index) {
    if (m_Progress < 0) m_Progress = Progress();
    engine::Ref<LevelSelectionScreen> self(this);
    button.SetData(index, m_Progress >= index, [self](int level) {
        if (LevelSelectionScreen* screen = self.Get()) screen->OnClick(level);
    });
}

void LevelSelectionScreen::OnEnable() {
    m_CloseWhenLifted = false;
    Prepare();
    engine::Ref<LevelSelectionScreen> self(this);
    if (KorvaneButton* quick = m_QuickPlayButton.Get(); quick != nullptr && m_QuickPlayToken == 0) {
        m_QuickPlayToken = quick->AddListener([self] {
            if (LevelSelectionScreen* screen = self.Get()) screen->OnQuickPlayButtonClicked();
        });
    }
    if (KorvaneButton* back = m_BackButton.Get(); back != nullptr && m_BackToken == 0) {
        m_BackToken = back->AddListener([self] {
            if (LevelSelectionScreen* screen = self.Get()) screen->OnBackButtonClicked();
        });
    }
}

void LevelSelectionScreen::OnDisable() {
    if (KorvaneButton* quick = m_QuickPlayButton.Get(); quick != nullptr && m_QuickPlayToken != 0)
        quick->RemoveListener(m_QuickPlayToken);
    if (KorvaneButton* back = m_BackButton.Get(); back != nullptr && m_BackToken != 0)
        back->RemoveListener(m_BackToken);
    m_QuickPlayToken = 0;
    m_BackToken = 0;
}

void LevelSelectionScreen::OnClick(int startingIndex) {
    if (startingIndex < 0) throw engine::InvalidOperation("Button is not initialized");
    // Kept where the player got to, so replaying an earlier level locks nothing again.
    const std::int32_t progress = Progress();
    if (progress > Korvane::Runner::SaveManager::LevelProgress())
        Korvane::Runner::SaveManager::SetLevelProgress(progress);
    engine::Log::Info("LevelSelectionScreen: starting level " +
                      std::to_string(std::int64_t{startingIndex} + 1));
    Close();
    // The same start as after a finished level: the level number changes and the sequence follows.
    MOLVE::Manager::LevelManager::Instance()->SelectLevel(startingIndex);
    if (AbstractGameEvent* next = m_NextLevelEvent.Get()) next->Raise();
}

void LevelSelectionScreen::OnQuickPlayButtonClicked() {
    OnClick(Progress());
}

void LevelSelectionScreen::OnBackButtonClicked() {
    if (AbstractGameEvent* back = m_BackEvent.Get()) back->Raise();
    Close();
}

void LevelSelectionScreen::Close() {
    if (InputHelp::isPressed()) {
        m_CloseWhenLifted = true;
        return;
    }
    CloseNow();
}

void LevelSelectionScreen::Update() {
    if (m_CloseWhenLifted && !InputHelp::isPressed()) CloseNow();
}

void LevelSelectionScreen::CloseNow() {
    m_CloseWhenLifted = false;
    UIManager* views = UIManager::Loaded();
    if (views == nullptr || views->CurrentView() != this) {
        Hide();
        return;
    }
    if (views->HistoryCount() > 0) {
        views->GoBack();
    } else {
        views->CloseAll();
    }
}

}  // namespace Korvane::Core

using Korvane::Core::LevelSelectionScreen;
CROWDBUS_REGISTER_COMPONENT(Korvane::Core::LevelSelectionScreen,
                            CROWDBUS_FIELD(LevelSelectionScreen, m_QuickPlayButton),
                            CROWDBUS_FIELD(LevelSelectionScreen, m_BackButton),
                            CROWDBUS_FIELD(LevelSelectionScreen, m_LevelButtonTemplate),
                            CROWDBUS_FIELD(LevelSelectionScreen, m_LevelButtonsRoot),
                            CROWDBUS_FIELD(LevelSelectionScreen, m_NextLevelEvent),
                            CROWDBUS_FIELD(LevelSelectionScreen, m_BackEvent),
                            CROWDBUS_FIELD(LevelSelectionScreen, m_List))
