#pragma once

#include <vector>

namespace engine {
class Camera;
class GameObject;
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

private:
    void Walk(GameObject& object);
};

}  // namespace engine::gl
