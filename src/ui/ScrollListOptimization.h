#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/IScrollItem.h"

namespace MOLVE::UIFramework {

enum class ListDirection : std::int32_t { Horizontal = 0, Vertical = 1 };

// A list of Num entries shown with only as many item objects as the mask can show plus a small
// buffer: the container is sized for every entry, and as it scrolls the items are moved to the
// slots now in view and told their new entry. Slot s always shows an entry congruent to s modulo
// the item count, so a small scroll re-binds only the items that wrapped around.
//
// The container and the template are centre-anchored children of the scrolled view (the template
// may sit inside the container; it is switched off once copied). The scroll handler follows the
// ScrollRect named, or the one on the mask's object or this one.
class ScrollListOptimization final : public engine::Component {
public:
    engine::Ref<engine::ui::RectTransform> Container;
    engine::Ref<engine::ui::Mask> Mask;
    engine::Ref<engine::ui::RectTransform> Template;
    int Num = 1;
    float Spacing = 0;
    ListDirection Direction = ListDirection::Vertical;
    engine::Ref<engine::ui::ScrollRect> ScrollRect;

    // Place the items for a normalised scroll position (0 at the start of a horizontal list, 1 at
    // the top of a vertical one).
    void ReorderItemsByPos(float normPos);
    void moveItemByIndex(engine::ui::RectTransform& item, int index);
    // Changes the entry count; once set up, the items are made again for it, back at the start.
    void SetNum(int num);
    // Sets the list up now rather than when it starts (for a screen shown this frame).
    void SetUpNow();

    int numVisible() const { return m_NumVisible; }
    int numBuffer() const { return m_NumBuffer; }
    int numItems() const { return m_NumItems; }
    float templateSize() const { return m_TemplateSize; }
    float containerHalfSize() const { return m_ContainerHalfSize; }
    const std::vector<engine::Ref<engine::ui::RectTransform>>& listItemRect() const { return m_ListItemRect; }
    // The entry an item object shows, or -1 for an object that is not one of the list's items.
    int EntryOf(const engine::ui::RectTransform& item) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetUp();
    void TearDown();
    void Follow(engine::ui::ScrollRect* scroll);
    float AlongAxis(const engine::ui::RectTransform& rect) const;

    engine::Ref<engine::ui::RectTransform> m_MaskRT;
    int m_NumVisible = 0;
    int m_NumBuffer = 2;
    float m_ContainerHalfSize = 0;
    float m_TemplateSize = 0;
    // Per item object (by instance id): [current entry, slot at creation].
    std::unordered_map<std::uint64_t, std::pair<int, int>> m_ItemDict;
    std::vector<engine::Ref<engine::ui::RectTransform>> m_ListItemRect;
    // The items' content handlers, by slot; the component reference says whether one is still there.
    struct Handler {
        engine::Ref<engine::Component> owner;
        IScrollItem* item = nullptr;
        IScrollItem* Get() const { return owner.Get() != nullptr ? item : nullptr; }
    };
    std::vector<Handler> m_ListItems;
    int m_NumItems = 0;
    engine::Vector3 m_StartPos{0, 0, 0};
    engine::Vector3 m_OffsetVec{0, -1, 0};
    bool m_Started = false;
    engine::Ref<engine::ui::ScrollRect> m_Followed;
    int m_FollowToken = 0;
};

}  // namespace MOLVE::UIFramework

CROWDBUS_ENUM(MOLVE::UIFramework::ListDirection,
              {"Horizontal", MOLVE::UIFramework::ListDirection::Horizontal},
              {"Vertical", MOLVE::UIFramework::ListDirection::Vertical})
