#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

#include <vector>

namespace engine {

// A one-shot or looping particle effect. This component holds the effect's authored settings and
// its play state; the renderer simulates and draws the particles from them.
class ParticleSystem final : public Component {
public:
    struct MainModule {
        float duration = 1;
        bool loop = false;
        float startLifetime = 1;
        float startSpeed = 5;
        float startSize = 0.2f;
        Color startColor{};
        Color endColor{1, 1, 1, 0};  // colour over life: start -> end
        // When not empty, each particle takes one of these at random instead of startColor and
        // keeps its hue over its life, fading to endColor's alpha (confetti).
        std::vector<Color> palette;
        float gravityModifier = 0;
        int burstCount = 30;
        int maxParticles = 200;
        bool playOnAwake = true;
        static const FieldList& SerializedFields();
    };
    MainModule main;

    void Play();
    void Stop();
    bool isPlaying() const { return m_Playing; }
    // Seconds since the last Play.
    float time() const;
    int PlayCount() const { return m_PlayCount; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float m_StartedAt = 0;
    bool m_Playing = false;
    int m_PlayCount = 0;
};

}  // namespace engine
