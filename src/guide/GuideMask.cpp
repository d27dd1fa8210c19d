/*
 * Draws a tutorial step's spotlight by driving two material values, the circle's centre and its
 * radius. RefreshMask measures the target and the root canvas and leaves the circle wide open,
 * then DoMaskAnim signs the mask up for frame updates and GameUpdate closes the circle a little
 * each frame. RefreshMask has to come first, because it sets the start radius, end radius and
 * centre that the closing works from. Points go through ToCanvas, so distances are in canvas units
 * whatever the screen's size.
 */
#include "guide/GuideMask.h"

#include <algorithm>
#include <cmath>

#include "framework/update/UpdateExtend.h"
#include "platform/core/Fields.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"

namespace MOLVE::UIFramework {

void GuideMask::Awake() {
    if (maskImg.Get() == nullptr) maskImg = gameObject().GetComponent<engine::ui::Image>();
    AttachLook();
}

// Finds the component type by name at run time and does nothing when the material or the type is
// absent. An object that already carries the component keeps it as it is, so a second call adds no
// duplicate.
void GuideMask::AttachLook() {
    // The spotlight is drawn by the renderer's interface-material component, which only builds
    // with a window; without one (headless, or a build without backends) the mask still works, unseen.
    engine::Material* material = maskMat.Get();
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(kLookType);
    if (material == nullptr || type == nullptr || type->GetKind() != engine::TypeInfo::Kind::Component)
        return;
    for (const auto& existing : gameObject().Components())
        if (existing->Type() == type) return;
    engine::Component* look = gameObject().AddComponent(*type);
    if (look == nullptr) return;
    // The field is reached through reflection, so its value type is compared before the cast;
    // writing a Ref through the address of a field of another type would corrupt the component.
    for (const auto& field : type->Fields()) {
        if (field->Name() != "material" || field->ValueType() != typeid(engine::Ref<engine::Material>))
            continue;
        *static_cast<engine::Ref<engine::Material>*>(field->Address(look)) = material;
    }
}

void GuideMask::OnDisable() {
    StopAnim();
}

engine::Vector2 GuideMask::ToCanvas(const engine::Vector3& world) const {
    // Interface objects stand in screen pixels; canvas units are the root rectangle's, from its centre.
    const engine::ui::Image* image = maskImg.Get();
    engine::ui::Canvas* canvas = image != nullptr ? image->canvas() : nullptr;
    engine::ui::Canvas* root = canvas != nullptr ? canvas->rootCanvas() : nullptr;
    const engine::ui::RectTransform* rect =
        root != nullptr ? root->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    // With no image, canvas or root rectangle to convert by, the point comes back in its own
    // units.
    if (rect == nullptr) return {world.x, world.y};
    engine::Vector2 local{0, 0};
    rect->ScreenPointToLocalPoint({world.x, world.y}, local);
    return local;
}

void GuideMask::SetSlider(float radius) {
    if (engine::Material* material = maskMat.Get()) material->SetFloat(SliderKey, radius);
}

void GuideMask::RefreshMask(const MOLVE::Manager::GuideInfo& info) {
    engine::GameObject* target = info.arrowTarget.Get();
    const engine::ui::RectTransform* rect =
        target != nullptr ? target->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (rect == nullptr) return;
    const auto world = rect->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
    std::copy(world.begin(), world.end(), corners.begin());
    const engine::Vector2 bottomLeft = ToCanvas(corners[0]);
    const engine::Vector2 topRight = ToCanvas(corners[2]);
    // Half the diagonal is the smallest circle around the whole rectangle, and radiusOffset adds a
    // margin. A target of 300 by 400 canvas units has a diagonal of 500, so with the default
    // offset of 30 the circle ends at 280.
    endRadius = glm::distance(bottomLeft, topRight) * 0.5f + radiusOffset;
    const engine::Vector3 middle{(corners[0].x + corners[3].x) * 0.5f, (corners[0].y + corners[1].y) * 0.5f,
                                 0};
    m_Center = ToCanvas(middle);
    if (engine::Material* material = maskMat.Get())
        material->SetVector(CenterKey, engine::Vector4(m_Center.x, m_Center.y, 0, 0));

    // The circle starts out around the whole screen: as far as the farthest corner of the root.
    startRadius = 0;
    const engine::ui::Image* image = maskImg.Get();
    engine::ui::Canvas* canvas = image != nullptr ? image->canvas() : nullptr;
    engine::ui::Canvas* rootCanvas = canvas != nullptr ? canvas->rootCanvas() : nullptr;
    if (const auto* root = rootCanvas != nullptr
                               ? rootCanvas->gameObject().GetComponent<engine::ui::RectTransform>()
                               : nullptr) {
        for (const engine::Vector3& corner : root->WorldCorners())
            startRadius = std::max(startRadius, glm::distance(ToCanvas(corner), m_Center));
    }
    // SmoothDamp carries its speed from frame to frame in this field; a value left by an earlier
    // closing would give the new one a false start.
    shrinkVelocity = 0;
    SetSlider(startRadius);
}

void GuideMask::Active(bool active) {
    if (engine::ui::Image* image = maskImg.Get()) image->SetEnabled(active);
}

// Calling this during a closing replaces the action and the time but keeps the single
// registration. A null callback is allowed.
void GuideMask::DoMaskAnim(float time, std::function<void()> callback) {
    onShrinkEnd = std::move(callback);
    shrinkTime = time;
    if (m_Registered) return;
    m_Registered = true;
    MOLVE::Manager::UpdateExtend::Regist(this);
}

void GuideMask::StopAnim() {
    if (!m_Registered) return;
    m_Registered = false;
    MOLVE::Manager::UpdateExtend::Remove(this);
}

// startRadius doubles as the current radius: each frame's result is stored back as the next
// frame's starting point. The closing counts as done once it is within 0.001 of endRadius.
void GuideMask::GameUpdate() {
    const float radius = engine::Mathf::SmoothDamp(startRadius, endRadius, shrinkVelocity, shrinkTime,
                                                   engine::Mathf::Infinity, engine::Time::deltaTime());
    if (std::abs(radius - endRadius) > 0.001f) {
        startRadius = radius;
        SetSlider(radius);
        return;
    }
    // Unregistering comes before the action, so a closing started inside it can register afresh
    // instead of being removed straight after.
    StopAnim();
    if (onShrinkEnd) {
        // Taken first: the action may start another closing.
        std::function<void()> action = std::move(onShrinkEnd);
        onShrinkEnd = nullptr;
        action();
    }
}

engine::FieldList GuideMask::ContentFields() {
    return {engine::MakeField<GuideMask>("maskMat", &GuideMask::maskMat),
            engine::MakeField<GuideMask>("radiusOffset", &GuideMask::radiusOffset)};
}

}  // namespace MOLVE::UIFramework

CROWDBUS_REGISTER_COMPONENT(MOLVE::UIFramework::GuideMask, MOLVE::UIFramework::GuideMask::ContentFields())
