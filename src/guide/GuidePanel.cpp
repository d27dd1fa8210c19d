/*
 * Shows a UI-world tutorial step and watches for its completion. ReceiveGuideInfo sets up the
 * spotlight, tap blockers, hit box and dialog from the step's info, then registers for frame
 * updates; GameUpdate ends the step when the current IGuide says so or, without one, when a tap
 * lands on the hit box. EndGuide and Suspend both go through StandDown, but only EndGuide asks the
 * GuideManager for the next step. The hit box and TapArea are in screen pixels, while the dialog
 * and the blocker panes are placed in local interface units.
 */
#include "guide/GuidePanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "framework/timer/TimeHelp.h"
#include "framework/update/UpdateExtend.h"
#include "framework/utils/Layer.h"
#include "guide/GuideManager.h"
#include "guide/OutScreenMark.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "ui/UIManager.h"

namespace MOLVE::UIFramework {

// The table is built on the first call and shared by later ones. The path "Dialog" appears twice
// because two different components are taken from that one object.
const std::vector<UIBinding>& GuidePanelProp::Bindings() const {
    static const std::vector<UIBinding> table{
        Bind(&GuidePanelProp::Mask, "Mask"),
        Bind(&GuidePanelProp::Rigid, "Rigid"),
        Bind(&GuidePanelProp::Dialog, "Dialog"),
        Bind(&GuidePanelProp::DialogGroup, "Dialog"),
        Bind(&GuidePanelProp::DialogBg, "Dialog/Bg"),
        Bind(&GuidePanelProp::DialogContext, "Dialog/DialogContext"),
        Bind(&GuidePanelProp::Block, "Block"),
    };
    return table;
}

namespace {

// Empty text counts as blank, since all_of is true for an empty range. The characters are taken as
// unsigned because isspace is undefined for negative values, which bytes outside ASCII can give.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Takes two opposite corners and sorts them, so width and height stay non-negative even for a
// mirrored rectangle.
engine::Rect ScreenRectOf(const engine::ui::RectTransform& rect) {
    const auto corners = rect.WorldCorners();
    const float x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
    const float y0 = std::min(corners[0].y, corners[2].y), y1 = std::max(corners[0].y, corners[2].y);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void GuidePanel::Awake() {
    UIComponent::Awake();
    if (auto* group = DialogGroup.Get()) group->SetAlpha(0);
    if (auto* mask = Mask.Get()) {
        mask->Active(false);
        // The image's own alpha is kept here as the fade's goal, because FadeMaskIn later
        // overwrites it on the image.
        if (const auto* image = mask->maskImg.Get()) m_MaskAlpha = image->color().a;
    }
    HideBlockers();
    // The hit box is an interface-space volume: nothing of the 3D world may touch it.
    for (int layer = 0; layer < 32; ++layer) engine::Physics::IgnoreLayerCollision(Layer::UI, layer);
    if (auto* rigid = Rigid.Get()) {
        rigid->gameObject().SetLayer(Layer::UI);
        rigid->SetEnabled(false);
    }
    auto* manager = MOLVE::Manager::GuideManager::Instance();
    // The actions hold a Ref to the view rather than the panel itself and test it on each call, so
    // a call that finds no view does nothing.
    engine::Ref<engine::GameObject> view(gameObject());
    const auto setActive = [view](bool active) {
        if (engine::GameObject* v = view.Get()) v->SetActive(active);
    };
    manager->RegistOnGuideFinishAction([setActive] { setActive(false); });
    manager->RegistOnGuideUIPauseAction([setActive] { setActive(false); });
    manager->RegistOnGuideUIResumeAction([setActive] { setActive(true); });
}

// A step has a spotlight only if it asks for a background and its target has a rectangle;
// otherwise the whole screen becomes the tap area. Both branches set the mask, blockers and hit
// box completely, so nothing of the previous step's layout carries over.
void GuidePanel::ReceiveGuideInfo(const MOLVE::Manager::GuideInfo& info) {
    GuideMask* mask = Mask.Get();
    engine::BoxCollider* rigid = Rigid.Get();
    engine::GameObject* target = info.arrowTarget.Get();
    const engine::ui::RectTransform* targetRect =
        target != nullptr ? target->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (info.isShowBg && targetRect != nullptr) {
        if (mask != nullptr) {
            mask->RefreshMask(info);
            mask->Active(true);
            mask->DoMaskAnim(kShrinkSeconds, nullptr);
            FadeMaskIn(*mask);
        }
        m_TapArea = ScreenRectOf(*targetRect);
        PlaceBlockers(m_TapArea);
        if (rigid != nullptr) {
            // The collider's size is multiplied by its transform's scale, so the pixel size is
            // divided by it first: 200 pixels at a scale of 2 needs a size of 100. The lower bound
            // of 1e-6 keeps a zero scale from dividing by zero.
            const engine::Vector3 scale = rigid->transform().LossyScale();
            rigid->transform().SetPosition(
                {m_TapArea.x + m_TapArea.width * 0.5f, m_TapArea.y + m_TapArea.height * 0.5f, 0});
            rigid->SetSize(
                {m_TapArea.width / std::max(scale.x, 1e-6f), m_TapArea.height / std::max(scale.y, 1e-6f), 1});
        }
    } else {
        if (mask != nullptr) {
            mask->StopAnim();
            mask->Active(false);
        }
        HideBlockers();
        const engine::Vector2 topRight = OutScreenMark::ScreenRightTop();
        m_TapArea = {0, 0, static_cast<float>(engine::Screen::width()),
                     static_cast<float>(engine::Screen::height())};
        if (rigid != nullptr) {
            const engine::Vector3 scale = rigid->transform().LossyScale();
            // With no target to centre on, the box goes back to its parent's origin, undoing the
            // position a spotlit step gave it.
            rigid->transform().SetLocalPosition({0, 0, 0});
            rigid->SetSize({topRight.x / std::max(scale.x, 1e-6f), topRight.y / std::max(scale.y, 1e-6f), 1});
        }
    }

    engine::ui::CanvasGroup* group = DialogGroup.Get();
    if (info.dialogDirection == MOLVE::Manager::GuideDialogDirection::None || IsBlank(info.dialog)) {
        if (group != nullptr) group->SetAlpha(0);
    } else {
        UpdateDialogPosition(info.dialogDirection);
        if (auto* text = DialogContext.Get()) text->SetText(info.dialog);
        // A dialog still visible from the step before only changes its text; the fade runs when
        // the group is not yet opaque.
        if (group != nullptr && group->alpha() <= 0.99f) {
            engine::Ref<engine::ui::CanvasGroup> fading(group);
            m_FadeTimer = TimeHelp::Repeat(
                TimeHelp::Owner(gameObject()),
                [fading] {
                    // Each call covers a share of the gap left to 1. At 0.02 seconds a frame that
                    // share is 0.1, so alpha goes 0, 0.1, 0.19 and so on. It nears 1 without a
                    // definite arrival, which is why 0.99 ends the fade and the end action sets
                    // exactly 1.
                    if (auto* g = fading.Get())
                        g->SetAlpha(g->alpha() +
                                    (1 - g->alpha()) * std::clamp(5 * engine::Time::deltaTime(), 0.0f, 1.0f));
                },
                [fading] {
                    const auto* g = fading.Get();
                    return g != nullptr && g->alpha() <= 0.99f;
                });
            TimeHelp::End(m_FadeTimer, [fading] {
                if (auto* g = fading.Get()) g->SetAlpha(1);
            });
        }
    }
    if (rigid != nullptr) rigid->SetEnabled(true);
    // A new step may arrive while the panel is still registered; the flag keeps it to one
    // registration and so one GameUpdate a frame.
    if (!m_Registered) {
        m_Registered = true;
        MOLVE::Manager::UpdateExtend::Regist(this);
    }
}

// Puts the dialog on one side of the view's centre, or at the centre itself for Center and None.
// The distance is half the view less the screen margin and the background's full size. For a view
// 1080 units wide on a 2160 pixel screen the scale is 2, so a margin of 100 pixels is 50 units;
// with a background 400 wide, b is 540 - 50 - 400 = 90, and Left gives x = -90.
void GuidePanel::UpdateDialogPosition(MOLVE::Manager::GuideDialogDirection direction) {
    engine::ui::RectTransform* dialog = Dialog.Get();
    if (dialog == nullptr) return;
    engine::Vector2 bg{0, 0};
    if (const engine::ui::RectTransform* rect = DialogBg.Get())
        bg = {rect->rect().width, rect->rect().height};
    // In the view's own units: a canvas scaled to the screen would otherwise put the dialog off
    // by the scale (over the bus on a short landscape screen). Unscaled, these are the pixels.
    const engine::ui::RectTransform* view =
        gameObject() != nullptr ? gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
    const float width = view != nullptr ? view->rect().width : static_cast<float>(engine::Screen::width());
    const float height = view != nullptr ? view->rect().height : static_cast<float>(engine::Screen::height());
    // The margins are in pixels, so they are divided by this factor to reach view units. A view of
    // zero width falls back to 1, which avoids dividing by zero.
    const float scale = view != nullptr && view->rect().width > 0
                            ? static_cast<float>(engine::Screen::width()) / width
                            : 1.0f;
    const float b = std::abs(std::floor(width / 2) - OutScreenMark::WidthOffset() / scale - bg.x);
    const float c = std::abs(std::floor(height / 2) - OutScreenMark::HeightOffset() / scale - bg.y);
    using Direction = MOLVE::Manager::GuideDialogDirection;
    engine::Vector2 at{0, 0};
    switch (direction) {
        case Direction::Up:
            at = {0, c};
            break;
        case Direction::Down:
            at = {0, -c};
            break;
        case Direction::Left:
            at = {-b, 0};
            break;
        case Direction::Right:
            at = {b, 0};
            break;
        case Direction::Center:
        case Direction::None:
            break;
    }
    dialog->SetAnchoredPosition(at);
}

// Only the interface layer is searched, and the collider that was hit must be this panel's own
// box; a hit on another collider in that layer does not count.
bool GuidePanel::RayHitsRigid(engine::Vector2 screenPoint) const {
    const engine::BoxCollider* rigid = Rigid.Get();
    if (rigid == nullptr) return false;
    engine::RaycastHit2D hit;
    // The ray starts at the tap: a tap inside the box hits it at once.
    if (!engine::Physics2D::Raycast(screenPoint, {0, 1}, 0.0f, 1 << Layer::UI, hit)) return false;
    return hit.collider == rigid;
}

void GuidePanel::GameUpdate() {
    // While a guide component is set, it alone decides: the return skips the tap test even when
    // its condition is not met yet.
    if (MOLVE::Manager::IGuide* guide = MOLVE::Manager::GuideManager::Instance()->CurrentIGuide()) {
        if (guide->FinishCondition()) EndGuide();
        return;
    }
    if (!engine::Input::GetMouseButtonDown(0)) return;
    if (RayHitsRigid(engine::Input::mousePosition())) EndGuide();
}

void GuidePanel::Unregister() {
    if (!m_Registered) return;
    m_Registered = false;
    MOLVE::Manager::UpdateExtend::Remove(this);
}

// May be called when nothing is running, since Unregister checks its flag first. The dialog is
// left showing on purpose of the callers: Suspend hides it itself, while after EndGuide it stays
// up until the next step replaces or hides it.
void GuidePanel::StandDown() {
    Unregister();
    m_MaskFade.Kill();
    if (auto* rigid = Rigid.Get()) rigid->SetEnabled(false);
    if (auto* mask = Mask.Get()) {
        mask->StopAnim();
        mask->Active(false);
    }
    HideBlockers();
}

void GuidePanel::Suspend() {
    StandDown();
    if (auto* group = DialogGroup.Get()) group->SetAlpha(0);
}

// Listening stops before the next step is requested, so another tap during the 0.3 wait cannot
// complete a step a second time.
void GuidePanel::EndGuide() {
    StandDown();
    MOLVE::Manager::GuideManager::Instance()->NextGuide(0.3f);
}

void GuidePanel::FadeMaskIn(GuideMask& mask) {
    // The shade darkens in as the circle closes: all at once it would flash over the whole screen.
    engine::ui::Image* image = mask.maskImg.Get();
    if (image == nullptr) return;
    // An earlier fade still running would write its own alpha to the same image, so it is ended
    // before the new one starts from 0.
    m_MaskFade.Kill();
    engine::Color start = image->color();
    start.a = 0;
    image->SetColor(start);
    engine::Ref<engine::ui::Image> ref(image);
    m_MaskFade = engine::Tween::Float(0.0f, m_MaskAlpha, kMaskFadeSeconds, [ref](float a) {
        if (engine::ui::Image* i = ref.Get()) {
            // The colour is read again on each update so that only its alpha changes.
            engine::Color c = i->color();
            c.a = a;
            i->SetColor(c);
        }
    });
}

void GuidePanel::HideBlockers() {
    if (auto* block = Block.Get()) block->gameObject().SetActive(false);
}

// Fills the block's area around the target with four panes that leave just the target open. For a
// block from (-500, -300) to (500, 300) and a target from (100, -50) to (200, 50), left is 600
// wide and right 300 wide, both 600 high; below and above are 100 wide and 250 high. The side
// panes take the full height, so the other two need only the target's width and no panes overlap.
void GuidePanel::PlaceBlockers(const engine::Rect& screenRect) {
    engine::ui::RectTransform* block = Block.Get();
    if (block == nullptr) return;
    block->gameObject().SetActive(true);
    const engine::Rect all = ScreenRectOf(*block);
    // Convert the target's rectangle into the block's local units.
    engine::Vector2 lo{0, 0}, hi{0, 0}, allLo{0, 0}, allHi{0, 0};
    block->ScreenPointToLocalPoint({screenRect.x, screenRect.y}, lo);
    block->ScreenPointToLocalPoint({screenRect.xMax(), screenRect.yMax()}, hi);
    block->ScreenPointToLocalPoint({all.x, all.y}, allLo);
    block->ScreenPointToLocalPoint({all.xMax(), all.yMax()}, allHi);
    const std::array<engine::Rect, 4> panes{{
        {allLo.x, allLo.y, lo.x - allLo.x, allHi.y - allLo.y},  // left
        {hi.x, allLo.y, allHi.x - hi.x, allHi.y - allLo.y},     // right
        {lo.x, allLo.y, hi.x - lo.x, lo.y - allLo.y},           // below
        {lo.x, hi.y, hi.x - lo.x, allHi.y - hi.y},              // above
    }};
    engine::Transform& root = block->transform();
    // The block's children take the panes in order: left, right, below, above. Reordering them is
    // harmless, but a missing child or one without a rectangle leaves its side uncovered.
    for (int i = 0; i < root.ChildCount() && i < 4; ++i) {
        auto* pane = root.GetChild(i)->gameObject().GetComponent<engine::ui::RectTransform>();
        if (pane == nullptr) continue;
        const engine::Rect& r = panes[static_cast<std::size_t>(i)];
        // With both anchors on one point, the size delta is the pane's actual size; the pivot at
        // (0, 0) makes the position its bottom-left corner, which is how the rectangles above are
        // given.
        pane->SetAnchorMin({0.5f, 0.5f});
        pane->SetAnchorMax({0.5f, 0.5f});
        pane->SetPivot({0, 0});
        pane->SetAnchoredPosition({r.x, r.y});
        // A target reaching past the block's edge gives a negative size: a left edge at -520
        // against -500 would be -20, which becomes 0.
        pane->SetSizeDelta({std::max(r.width, 0.0f), std::max(r.height, 0.0f)});
    }
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_PANEL(MOLVE::UIFramework::GuidePanel, 7, MOLVE::UIFramework::WinEnum::Guide, "UI/Guide",
                        MOLVE::UIFramework::WinType::Normal)
