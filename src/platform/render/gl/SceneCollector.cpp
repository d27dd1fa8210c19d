#include "platform/render/gl/SceneCollector.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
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
    for (auto& scene : world.Scenes()) {
        if (!scene->loaded || scene->templates) continue;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) Walk(*scene->roots[i]);
    }
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void SceneCollector::Walk(GameObject& object) {
    if (!object.IsAlive() || !object.ActiveSelf()) return;
    for (const auto& component : object.Components()) {
        Component* c = component.get();
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
            renderers.push_back(r);
        } else if (auto* camera = dynamic_cast<Camera*>(c)) {
            cameras.push_back(camera);
        } else if (auto* p = dynamic_cast<ParticleSystem*>(c)) {
            particles.push_back(p);
        } else if (auto* text = dynamic_cast<ui::Text*>(c)) {
            // A label with a canvas above it is drawn by the interface pass.
            if (object.GetComponentInParent<ui::Canvas>(true) == nullptr) worldLabels.push_back(text);
        }
    }
    const auto& children = object.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Walk(*children[i]);
}

}  // namespace engine::gl
