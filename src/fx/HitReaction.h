#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"

namespace engine {
class MeshRenderer;
}

// How a knock looks: a sideways shake that dies away and a flash of colour that fades.
struct HitLook {
    float shake = 0.12f;         // furthest offset, in units
    float shakeSeconds = 0.35f;  // <= 0: no shake
    int shakeVibrato = 5;        // swings to either side over the shake
    // The meshes' colour at the knock: its alpha says how far toward it they go (1: all the way).
    engine::Color flash{1.0f, 0.3f, 0.2f, 0.75f};
    float flashSeconds = 0.3f;  // <= 0: no flash
};

// Shakes and flashes its own node and the meshes under it when knocked. It moves nothing but its
// node, so put it on a purely visual one: colliders and bodies elsewhere keep their course. Game
// time drives it; a knock while one plays starts the look again from the top.
//   {"type": "HitReaction"}
class HitReaction final : public engine::Component {
public:
    void Play(const HitLook& look);
    bool Playing() const { return m_Elapsed >= 0.0f; }
    // Offset of the node `elapsed` seconds after the knock: zero at the knock and from its end on.
    static engine::Vector3 ShakeOffset(const HitLook& look, float elapsed);
    // Share of the flash colour `elapsed` seconds after the knock: 1 at it, down to 0 at its end.
    static float FlashLevel(const HitLook& look, float elapsed);

    void Update() override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    struct Lit {
        engine::Ref<engine::MeshRenderer> renderer;
        int slot = 0;
        engine::Color rest;  // the colour it had before the knock
    };
    void Show(float elapsed);
    void Rest();

    HitLook m_Look;
    float m_Elapsed = -1.0f;  // below zero while still
    engine::Vector3 m_RestPosition{0.0f, 0.0f, 0.0f};
    std::vector<Lit> m_Lit;  // found when made, kept for every knock
};
