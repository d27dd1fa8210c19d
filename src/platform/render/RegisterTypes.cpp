#include "platform/render/RegisterTypes.h"

#include "platform/core/Fields.h"
#include "platform/render/Camera.h"
#include "platform/render/CylindrifyDeformer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshDeformer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SquashAndStretchDeformer.h"
#include "platform/render/Texture2D.h"

namespace engine::render {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<engine::Camera>(registry);
    engine::RegisterType<engine::CylindrifyDeformer>(registry);
    engine::RegisterType<engine::Light>(registry);
    engine::RegisterType<engine::Material>(registry);
    engine::RegisterType<engine::Mesh>(registry);
    engine::RegisterType<engine::MeshDeformer>(registry);
    engine::RegisterType<engine::MeshFilter>(registry);
    engine::RegisterType<engine::MeshRenderer>(registry);
    engine::RegisterType<engine::ParticleSystem>(registry);
    engine::RegisterType<engine::SquashAndStretchDeformer>(registry);
    engine::RegisterType<engine::Texture2D>(registry);
}

}  // namespace engine::render
