#pragma once

#include <cstdint>
#include <vector>

#include "flow/events/AbstractGameEvent.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"
#include "ui/ScrollListOptimization.h"
#include "ui/panels/KorvaneButton.h"
#include "ui/panels/views/LevelSelectButton.h"
#include "ui/panels/views/View.h"

namespace Korvane::Core {

// Lists every level entry, unlocked up to the player's progress, and starts the one chosen.
// With a recycling list named (m_List, its template a level button), the buttons are the list's
// items and follow it as it scrolls; without one, one button per level is made under the root.
class LevelSelectionScreen final : public View {
public:
    engine::Ref<KorvaneButton> m_QuickPlayButton;
    engine::Ref<KorvaneButton> m_BackButton;
    engine::Ref<LevelSelectButton> m_LevelButtonTemplate;
    engine::Ref<engine::ui::RectTransform> m_LevelButtonsRoot;
    engine::Ref<AbstractGameEvent> m_NextLevelEvent;
    engine::Ref<AbstractGameEvent> m_BackEvent;
    engine::Ref<MOLVE::UIFramework::ScrollListOptimization> m_List;

    // The furthest level reached: the larger of the stored progress and the level number, where a
    // damaged store's negative value counts as 0.
    static std::int32_t Progress();
    static std::int32_t LevelCount();

    void ResetButtonData();
    void OnClick(int startingIndex);
    void OnQuickPlayButtonClicked();
    void OnBackButtonClicked();
    // Gives a button the data of entry `index` (the recycling list's items ask for it).
    void BindButton(LevelSelectButton& button, int index);

    const std::vector<engine::Ref<LevelSelectButton>>& Buttons() const { return m_Buttons; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Closes once the finger that chose is lifted: until then the touch is the list's, and no
    // one below takes it for a tap on the game.
    void Close();
    void CloseNow();
    // Makes the buttons for the current level count (again, when it changed), and binds them.
    void Prepare();
    bool m_CloseWhenLifted = false;

    std::vector<engine::Ref<LevelSelectButton>> m_Buttons;
    int m_QuickPlayToken = 0;
    int m_BackToken = 0;
    // Read when the buttons are reset, not on every scroll step.
    std::int32_t m_Progress = -1;
};

}  // namespace Korvane::Core
