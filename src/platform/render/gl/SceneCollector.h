#pragma once

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class Component;
class GameObject;
class Light;
class MeshRenderer;
class ParticleSystem;
class World;
namespace ui {
class Text;
}
}  // namespace engine

namespace engine::gl {

// One walk over the live scenes per frame collecting what the renderer draws, into lists kept
// between frames (no allocation once warm). Inactive subtrees are skipped whole.
class SceneCollector {
public:
    void Collect(World& world);

    std::vector<Camera*> cameras;            // enabled, by rising depth (stable)
    std::vector<MeshRenderer*> renderers;    // enabled
    std::vector<ParticleSystem*> particles;  // enabled
    std::vector<ui::Text*> worldLabels;      // enabled labels under no canvas
    Light* light = nullptr;                  // the first running light, as Light::main() finds it

private:
    enum class Kind : std::uint8_t { Other, Renderer, Camera, Particles, Text, Light };
    void Walk(GameObject& object);
    // What a component is to the renderer, found once per dynamic type (a walk meets thousands of
    // components of a few dozen types; casting each one every frame was most of the walk).
    Kind KindOf(Component& component);

    std::unordered_map<const std::type_info*, Kind> m_Kinds;
};

}  // namespace engine::gl
