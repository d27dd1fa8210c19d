/*
 * Gathers raw pointers to the cameras, renderers, particle systems, free-standing labels and light
 * of the loaded scenes. Collect empties the lists, then Walk goes depth first from each root, an
 * object's own components before its children, and sorts each component into a list by the answer
 * of KindOf. Nothing is owned here, so the pointers are good only while the components live, and
 * Collect must run again after scenes change.
 */
#include "platform/render/gl/SceneCollector.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace engine::gl {

void SceneCollector::Collect(World& world) {
    cameras.clear();
    renderers.clear();
    particles.clear();
    worldLabels.clear();
    light = nullptr;
    for (auto& scene : world.Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) Walk(*scene->roots[i]);
    }
    // Cameras of equal depth keep the order in which the walk met them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

SceneCollector::Kind SceneCollector::KindOf(Component& component) {
    // This is the dynamic type, so a class derived from MeshRenderer gets its own entry with the
    // same kind.
    const std::type_info* type = &typeid(component);
    if (const auto it = m_Kinds.find(type); it != m_Kinds.end()) return it->second;
    Kind kind = Kind::Other;
    if (dynamic_cast<MeshRenderer*>(&component) != nullptr) {
        kind = Kind::Renderer;
    } else if (dynamic_cast<Camera*>(&component) != nullptr) {
        kind = Kind::Camera;
    } else if (dynamic_cast<ParticleSystem*>(&component) != nullptr) {
        kind = Kind::Particles;
    } else if (dynamic_cast<ui::Text*>(&component) != nullptr) {
        kind = Kind::Text;
    } else if (dynamic_cast<Light*>(&component) != nullptr) {
        kind = Kind::Light;
    }
    m_Kinds.emplace(type, kind);
    return kind;
}

void SceneCollector::Walk(GameObject& object) {
    // The object's own flag is enough: the walk comes down from the roots and has already stopped
    // at any inactive ancestor.
    if (!object.IsAlive() || !object.ActiveSelf()) return;
    for (const auto& component : object.Components()) {
        Component* c = component.get();
        if (!c->IsAlive() || !c->Enabled()) continue;
        switch (KindOf(*c)) {
            case Kind::Renderer:
                // The static_casts here rely on the dynamic_cast made in KindOf, so each kind must
                // keep matching its class in both places.
                renderers.push_back(static_cast<MeshRenderer*>(c));
                break;
            case Kind::Camera:
                cameras.push_back(static_cast<Camera*>(c));
                break;
            case Kind::Particles:
                particles.push_back(static_cast<ParticleSystem*>(c));
                break;
            case Kind::Text:
                // A label with a canvas above it is drawn by the interface pass.
                if (object.GetComponentInParent<ui::Canvas>(true) == nullptr)
                    worldLabels.push_back(static_cast<ui::Text*>(c));
                break;
            case Kind::Light:
                // The first light in walk order wins; later ones are passed over.
                if (light == nullptr && c->IsActiveAndEnabled()) light = static_cast<Light*>(c);
                break;
            case Kind::Other:
                break;
        }
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Walk(*children[i]);
}

}  // namespace engine::gl
