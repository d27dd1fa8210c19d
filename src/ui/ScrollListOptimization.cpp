/*
 * Shows a long list with only a few item objects, which are moved and refilled as the user
 * scrolls. SetUp() sizes the container for all Num entries, makes enough copies of the template to
 * cover the mask plus a buffer, and follows the scroll rect. Each scroll then calls
 * ReorderItemsByPos(), which works out the first entry to show and gives every copy its place and
 * content. m_ListItemRect and m_ListItems run in parallel, one slot per copy, and m_ItemDict maps
 * a copy's instance id to its entry. A new count tears the copies down and builds them again.
 */
#include "ui/ScrollListOptimization.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace MOLVE::UIFramework {

namespace {
// Anchors and pivot of every copy sit in the middle, so item positions are measured from the
// container's centre, as m_StartPos assumes.
constexpr engine::Vector2 kCentre{0.5f, 0.5f};
}  // namespace

float ScrollListOptimization::AlongAxis(const engine::ui::RectTransform& rect) const {
    const engine::Rect r = rect.rect();
    return Direction == ListDirection::Vertical ? r.height : r.width;
}

void ScrollListOptimization::Start() {
    SetUpNow();
}

// Lets the list be built ahead of Start(); the flag makes the later call do nothing, so the items
// are not made twice.
void ScrollListOptimization::SetUpNow() {
    if (m_Started) return;
    m_Started = true;
    SetUp();
}

void ScrollListOptimization::OnDestroy() {
    if (engine::ui::ScrollRect* followed = m_Followed.Get(); followed != nullptr && m_FollowToken != 0)
        followed->onValueChanged.Remove(m_FollowToken);
    m_FollowToken = 0;
}

void ScrollListOptimization::SetNum(int num) {
    num = std::max(num, 0);
    // An unchanged count is skipped when items exist or the list has not started. A started list
    // without items goes on, which gives a set-up that failed on missing references another try.
    if (num == Num && (m_NumItems > 0 || !m_Started)) return;
    Num = num;
    // Before the start only the number is stored; SetUp() reads it later.
    if (!m_Started) return;
    TearDown();
    SetUp();
}

void ScrollListOptimization::SetUp() {
    engine::ui::RectTransform* container = Container.Get();
    engine::ui::RectTransform* itemTemplate = Template.Get();
    engine::ui::Mask* mask = Mask.Get();
    if (container == nullptr || itemTemplate == nullptr || mask == nullptr) {
        engine::Log::Error("ScrollListOptimization on " + gameObject().Name() +
                           ": Container, Mask and Template must all be set");
        return;
    }
    const engine::Vector3 origin = container->anchoredPosition3D();
    // Clears the shift added at the end of an earlier set-up; otherwise each rebuild would add its
    // own on top.
    container->SetAnchoredPosition3D({0, 0, origin.z});
    m_MaskRT = mask->gameObject().GetComponent<engine::ui::RectTransform>();
    const bool vertical = Direction == ListDirection::Vertical;
    const float templateLength = AlongAxis(*itemTemplate);
    m_TemplateSize = templateLength + Spacing;
    const engine::Rect templateRect = itemTemplate->rect();
    // Each entry takes its own length plus the spacing, the last one included: 10 entries of 100
    // with spacing 10 make 1100.
    const float listLength = m_TemplateSize * static_cast<float>(std::max(Num, 0));
    container->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal,
                                         vertical ? templateRect.width : listLength);
    container->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical,
                                         vertical ? listLength : templateRect.height);
    m_ContainerHalfSize = AlongAxis(*container) / 2.0f;
    const float maskLength = m_MaskRT.Get() != nullptr ? AlongAxis(*m_MaskRT.Get()) : 0.0f;
    // An item of no length would make the count of visible items infinite: show none.
    m_NumVisible = m_TemplateSize > 0.0f ? static_cast<int>(std::ceil(maskLength / m_TemplateSize)) : 0;
    m_OffsetVec = vertical ? engine::Vector3(0, -1, 0) : engine::Vector3(1, 0, 0);
    // The centre of entry 0. In a vertical list 1100 long with items of 100, that is y = 550 - 50
    // = 500, and with 110 per entry the next one sits at 390.
    m_StartPos = -m_OffsetVec * m_ContainerHalfSize + m_OffsetVec * (templateLength / 2.0f);
    m_NumItems = m_TemplateSize > 0.0f ? std::max(0, std::min(Num, m_NumVisible + m_NumBuffer)) : 0;

    for (int i = 0; i < m_NumItems; ++i) {
        engine::GameObject* copy = engine::Instantiate(itemTemplate->gameObject(), &container->transform());
        auto* rect = copy->GetComponent<engine::ui::RectTransform>();
        if (rect == nullptr) rect = &engine::ui::RectTransform::Require(*copy);
        rect->SetAnchorMin(kCentre);
        rect->SetAnchorMax(kCentre);
        rect->SetPivot(kCentre);
        m_ListItemRect.emplace_back(rect);
        // Has to be in place before moveItemByIndex(), which looks the copy up here. The pair
        // starts as entry and slot; later moves rewrite only the first.
        m_ItemDict[copy->InstanceId()] = {i, i};
        moveItemByIndex(*rect, i);
        // The template is switched off below, so a rebuild copies an inactive object; the copy is
        // therefore turned on explicitly.
        copy->SetActive(true);
        IScrollItem* item = copy->GetComponentInChildren<IScrollItem>(true);
        // Pushed even when the copy has no IScrollItem, so that a slot number means the same copy
        // in both lists.
        m_ListItems.push_back({engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(item)), item});
        if (item != nullptr) {
            item->Wake();
            item->UpdateContent(i);
        }
    }
    itemTemplate->gameObject().SetActive(false);
    // Moves the container so that its first entry starts at the edge of the mask: with 1100 of
    // list and 500 of mask, a vertical list moves by 550 - 250 = 300 downward.
    container->SetAnchoredPosition3D(container->anchoredPosition3D() +
                                     m_OffsetVec * (m_ContainerHalfSize - maskLength / 2.0f));

    // A scroll rect set in the editor comes first, then one on the mask's object, then one on this
    // object.
    if (ScrollRect.Get() == nullptr) ScrollRect = mask->gameObject().GetComponent<engine::ui::ScrollRect>();
    if (ScrollRect.Get() == nullptr) ScrollRect = gameObject().GetComponent<engine::ui::ScrollRect>();
    Follow(ScrollRect.Get());
}

void ScrollListOptimization::TearDown() {
    for (std::size_t s = 0; s < m_ListItemRect.size(); ++s) {
        // Recycle() comes before Destroy(), while the handler's object still exists.
        if (IScrollItem* item = m_ListItems[s].Get()) item->Recycle();
        if (engine::ui::RectTransform* rect = m_ListItemRect[s].Get()) engine::Destroy(&rect->gameObject());
    }
    m_ListItemRect.clear();
    m_ListItems.clear();
    m_ItemDict.clear();
    m_NumItems = 0;
}

void ScrollListOptimization::Follow(engine::ui::ScrollRect* scroll) {
    // A rebuild calls this again with the same scroll rect; returning here keeps the callback from
    // being added twice.
    if (scroll == nullptr || m_Followed.Get() == scroll) return;
    if (scroll->content() == nullptr) scroll->SetContent(Container.Get());
    scroll->SetHorizontal(Direction == ListDirection::Horizontal);
    scroll->SetVertical(Direction == ListDirection::Vertical);
    // The callback holds a Ref rather than a bare this, so a scroll event arriving after the list
    // is gone does nothing. The direction is captured too, so changing it later does not affect
    // the callback.
    engine::Ref<ScrollListOptimization> self(this);
    const bool vertical = Direction == ListDirection::Vertical;
    m_Followed = scroll;
    m_FollowToken = scroll->onValueChanged.Add([self, vertical](engine::Vector2 position) {
        if (ScrollListOptimization* list = self.Get())
            list->ReorderItemsByPos(vertical ? position.y : position.x);
    });
}

void ScrollListOptimization::ReorderItemsByPos(float normPos) {
    if (m_NumItems <= 0 || m_TemplateSize <= 0.0f) return;
    // NaN is read as the start of the list, because converting it to an int below would be
    // undefined.
    if (std::isnan(normPos)) normPos = Direction == ListDirection::Vertical ? 1.0f : 0.0f;
    // A vertical position is 1 at the top and 0 at the bottom, so it is turned round to make p
    // grow with the entry number.
    const float p = Direction == ListDirection::Vertical ? 1.0f - normPos : normPos;
    // Pulled past either end the position leaves [0, 1]; the items stay on real entries.
    const int first =
        std::clamp(static_cast<int>(std::ceil(p * static_cast<float>(Num - m_NumVisible))) - m_NumBuffer, 0,
                   std::max(Num - m_NumItems, 0));
    // Entry e goes to slot e % m_NumItems, so a small scroll leaves most copies in place. With 7
    // copies, going from first entry 46 to 47 moves only slot 4, from entry 46 to 53.
    const int k = first % m_NumItems;
    int index = first;
    for (int step = 0; step < m_NumItems; ++step) {
        const std::size_t s = static_cast<std::size_t>((k + step) % m_NumItems);
        if (engine::ui::RectTransform* rect = m_ListItemRect[s].Get()) moveItemByIndex(*rect, index);
        // Called on every scroll event, even for a copy whose entry has not changed, so
        // UpdateContent() runs often.
        if (IScrollItem* item = m_ListItems[s].Get()) item->UpdateContent(index);
        ++index;
    }
}

void ScrollListOptimization::moveItemByIndex(engine::ui::RectTransform& item, int index) {
    if (auto found = m_ItemDict.find(item.gameObject().InstanceId()); found != m_ItemDict.end())
        found->second.first = index;
    const engine::Vector3 place = m_StartPos + m_OffsetVec * (static_cast<float>(index) * m_TemplateSize);
    const engine::Vector3 current = item.anchoredPosition3D();
    // Only x and y are set; the copy keeps its own depth.
    item.SetAnchoredPosition3D({place.x, place.y, current.z});
}

// Gives -1 for a rect that is not one of the current copies, such as one from before a rebuild.
int ScrollListOptimization::EntryOf(const engine::ui::RectTransform& item) const {
    const auto found = m_ItemDict.find(item.gameObject().InstanceId());
    return found != m_ItemDict.end() ? found->second.first : -1;
}

}  // namespace MOLVE::UIFramework

using MOLVE::UIFramework::ScrollListOptimization;
CROWDBUS_REGISTER_COMPONENT(
    MOLVE::UIFramework::ScrollListOptimization, CROWDBUS_FIELD(ScrollListOptimization, Container),
    CROWDBUS_FIELD(ScrollListOptimization, Mask), CROWDBUS_FIELD(ScrollListOptimization, Template),
    CROWDBUS_FIELD(ScrollListOptimization, Num), CROWDBUS_FIELD(ScrollListOptimization, Spacing),
    CROWDBUS_FIELD(ScrollListOptimization, Direction), CROWDBUS_FIELD(ScrollListOptimization, ScrollRect))
