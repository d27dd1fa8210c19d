#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/IScrollItem.h"
#include "ui/panels/KorvaneButton.h"

namespace Korvane::Core {

class LevelSelectionScreen;

// One level of the level list: shows the level's number, and when unlocked starts it on a click.
// As an item of a recycling list it asks the level screen above it for the entry it is moved to.
class LevelSelectButton final : public KorvaneButton, public MOLVE::UIFramework::IScrollItem {
public:
    engine::Ref<engine::ui::Text> m_Text;
    int m_Index = -1;
    std::function<void(int)> m_OnClick;
    bool m_IsUnlocked = false;
    // Shown while the level is locked (optional).
    engine::Ref<engine::ui::Image> m_Lock;

    void SetData(int index, bool unlocked, std::function<void(int)> onClick);
    void OnClick() override;

    void UpdateContent(int index) override;
    void Wake() override {}
    // Let go by its list: it starts nothing any more.
    void Recycle() override { m_OnClick = nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<LevelSelectionScreen> m_Screen;
    int m_SelfToken = 0;
};

}  // namespace Korvane::Core
