#include "fx/art/PaletteTint.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

std::size_t PaletteTint::Pick(std::uint64_t identity, std::size_t count) {
    if (count == 0) return 0;
    // splitmix64's finaliser: consecutive identities land on unrelated colours.
    std::uint64_t z = identity + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::size_t>(z % count);
}

void PaletteTint::Awake() {
    if (palette.empty()) return;
    auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) return;
    if (engine::Material* own = renderer->material())
        own->color = palette[Pick(gameObject().InstanceId(), palette.size())];
}

CROWDBUS_REGISTER_COMPONENT(PaletteTint, CROWDBUS_FIELD(PaletteTint, palette))
