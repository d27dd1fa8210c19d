#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/ui/UiRenderer.h"

namespace engine::gl {
namespace {

// Where the PNG encoder's bytes go; keeps the first write error.
struct PngSink {
    std::FILE* file;
    int error = 0;
    static void Write(void* context, void* data, int size) {
        auto* sink = static_cast<PngSink*>(context);
        if (sink->error != 0 || size <= 0) return;
        if (std::fwrite(data, 1, static_cast<std::size_t>(size), sink->file) !=
            static_cast<std::size_t>(size))
            sink->error = errno != 0 ? errno : EIO;
    }
};

// Lighting and fog are worked out per vertex: on a software rasteriser the fragment stage is
// most of a frame, and the game's meshes are low-poly with flat faces, where per-vertex and
// per-pixel light agree. Both sides' light goes along, for faces seen from behind.
constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 a_Model;
layout(location = 8) in vec4 a_InstanceColor;
uniform mat4 u_ViewProjection;
uniform vec4 u_UvTransform;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform float u_Unlit;
uniform vec3 u_Eye;
uniform int u_FogMode;
uniform vec3 u_FogParams;
out vec2 v_Uv;
out vec4 v_Color;
out vec3 v_LightFront;
out vec3 v_LightBack;
out float v_Fog;
void main() {
    vec4 world = a_Model * vec4(a_Position, 1.0);
    // The inverse transpose of a rotation times a scale, without a per-vertex matrix inverse.
    mat3 m = mat3(a_Model);
    vec3 squares = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (a_Normal / max(squares, vec3(1e-12))));
    float facing = dot(n, -u_LightDirection);
    v_LightFront = mix(u_Ambient + u_LightColor * max(facing, 0.0), vec3(1.0), u_Unlit);
    v_LightBack = mix(u_Ambient + u_LightColor * max(-facing, 0.0), vec3(1.0), u_Unlit);
    vec2 uv = a_Uv * u_UvTransform.xy + u_UvTransform.zw;
    v_Uv = vec2(uv.x, 1.0 - uv.y);
    v_Color = a_Color * a_InstanceColor;
    float f = 1.0;
    if (u_FogMode != 0) {
        float d = distance(world.xyz, u_Eye);
        if (u_FogMode == 1) f = clamp((u_FogParams.z - d) / max(u_FogParams.z - u_FogParams.y, 1e-4), 0.0, 1.0);
        else if (u_FogMode == 2) f = exp(-u_FogParams.x * d);
        else f = exp(-(u_FogParams.x * d) * (u_FogParams.x * d));
    }
    v_Fog = f;
    gl_Position = u_ViewProjection * world;
}
)";

// Untextured materials (most of the game's) skip the texture read.
constexpr const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
in vec4 v_Color;
in vec3 v_LightFront;
in vec3 v_LightBack;
in float v_Fog;
uniform sampler2D u_Texture;
uniform bool u_Textured;
uniform vec3 u_Emission;
uniform vec3 u_FogColor;
out vec4 o_Color;
void main() {
    vec4 base = v_Color;
    if (u_Textured) base *= texture(u_Texture, v_Uv);
    vec3 rgb = base.rgb * (gl_FrontFacing ? v_LightFront : v_LightBack) + u_Emission;
    o_Color = vec4(mix(u_FogColor, rgb, v_Fog), base.a);
}
)";

// One triangle over the whole screen at the far plane, drawn after the opaque meshes so only the
// pixels they left empty are shaded. The view ray to a point of the far (or near) plane is affine
// in screen position, so it is found per vertex and only normalised per pixel.
constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 u_InverseViewProjection;
out vec3 v_Direction;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = u_InverseViewProjection * vec4(p, 1.0, 1.0);
    vec4 near = u_InverseViewProjection * vec4(p, -1.0, 1.0);
    v_Direction = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_Direction;
uniform vec4 u_Top;
uniform vec4 u_Bottom;
uniform float u_Orthographic;
uniform vec3 u_Forward;
out vec4 o_Color;
void main() {
    vec3 direction = mix(normalize(v_Direction), u_Forward, u_Orthographic);
    float t = clamp(direction.y, 0.0, 1.0);
    o_Color = mix(u_Bottom, u_Top, t);
}
)";

// The held frame over the live one, fading out.
constexpr const char* kDissolveVertex = R"(#version 300 es
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_Uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* kDissolveFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
uniform sampler2D u_Texture;
uniform float u_Alpha;
out vec4 o_Color;
void main() {
    o_Color = vec4(texture(u_Texture, v_Uv).rgb, u_Alpha);
}
)";

// The 3D view, drawn smaller, over the whole frame.
constexpr const char* kUpscaleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
uniform sampler2D u_Texture;
out vec4 o_Color;
void main() {
    o_Color = vec4(texture(u_Texture, v_Uv).rgb, 1.0);
}
)";

constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 a_Corner;
layout(location = 1) in vec4 a_CenterSize;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_ViewProjection;
uniform vec3 u_Right;
uniform vec3 u_Up;
out vec2 v_Corner;
out vec4 v_Color;
void main() {
    vec3 world = a_CenterSize.xyz + (u_Right * a_Corner.x + u_Up * a_Corner.y) * a_CenterSize.w;
    v_Corner = a_Corner;
    v_Color = a_Color;
    gl_Position = u_ViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Corner;
in vec4 v_Color;
out vec4 o_Color;
void main() {
    float r = length(v_Corner) * 2.0;
    float a = v_Color.a * (1.0 - smoothstep(0.6, 1.0, r));
    if (a <= 0.0) discard;
    o_Color = vec4(v_Color.rgb, a);
}
)";

bool IsUnlit(const Material& m) {
    return m.shader.rfind("Unlit", 0) == 0 || m.shader.rfind("UI", 0) == 0;
}

int FogModeIndex() {
    if (!RenderSettings::fog()) return 0;
    switch (RenderSettings::fogMode()) {
        case FogMode::Linear:
            return 1;
        case FogMode::Exponential:
            return 2;
        case FogMode::ExponentialSquared:
            return 3;
    }
    return 0;
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    m_Ui.reset();
    m_Meshes.Release();
    m_Textures.Release();
    if (m_EmptyVao != 0) glDeleteVertexArrays(1, &m_EmptyVao);
    if (m_ParticleVao != 0) glDeleteVertexArrays(1, &m_ParticleVao);
    const GLuint buffers[] = {m_InstanceBuffer, m_ParticleCorners, m_ParticleBuffer};
    for (GLuint b : buffers)
        if (b != 0) glDeleteBuffers(1, &b);
    if (m_Framebuffer != 0) glDeleteFramebuffers(1, &m_Framebuffer);
    if (m_SceneFramebuffer != 0) glDeleteFramebuffers(1, &m_SceneFramebuffer);
    if (m_SceneColor != 0) glDeleteTextures(1, &m_SceneColor);
    if (m_SceneDepth != 0) glDeleteRenderbuffers(1, &m_SceneDepth);
    if (m_HeldFramebuffer != 0) glDeleteFramebuffers(1, &m_HeldFramebuffer);
    if (m_HeldTexture != 0) glDeleteTextures(1, &m_HeldTexture);
    if (m_ColorBuffer != 0) glDeleteRenderbuffers(1, &m_ColorBuffer);
    if (m_DepthBuffer != 0) glDeleteRenderbuffers(1, &m_DepthBuffer);
}

bool GlRenderer::Init() {
    if (!m_Lit.Build("Standard", kLitVertex, kLitFragment) ||
        !m_Sky.Build("Skybox/Gradient", kSkyVertex, kSkyFragment) ||
        !m_Particle.Build("Particles", kParticleVertex, kParticleFragment) ||
        !m_Dissolve.Build("Dissolve", kDissolveVertex, kDissolveFragment) ||
        !m_Upscale.Build("Upscale", kDissolveVertex, kUpscaleFragment)) {
        return false;
    }
    glGenVertexArrays(1, &m_EmptyVao);
    glGenBuffers(1, &m_InstanceBuffer);

    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &m_ParticleVao);
    glGenBuffers(1, &m_ParticleCorners);
    glGenBuffers(1, &m_ParticleBuffer);
    glBindVertexArray(m_ParticleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_ParticleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m_ParticleBuffer);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 8, nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 8,
                          reinterpret_cast<const void*>(sizeof(float) * 4));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    m_Ui = std::make_unique<UiRenderer>(m_Textures, *this);
    if (!m_Ui->Init()) return false;
    // The loading screen's first frame is a clear and the interface; the other programs are built
    // on the frames after it (WarmUp), or on first use.
    m_Warm = {&m_Lit, &m_Upscale, &m_Sky, &m_Dissolve, &m_Particle};
    if (m_RequestedScale <= 0) {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        m_RenderScale = IsSoftwareRenderer(name != nullptr ? name : "") ? kSoftwareRenderScale : 1.0f;
    }
    {
        // A software rasteriser keeps the window's back buffer across the swap, so the frame can be
        // put together there instead of being copied over from a target of its own each frame.
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        m_DirectAllowed = IsSoftwareRenderer(name != nullptr ? name : "");
    }
    m_Ready = true;
    return true;
}

bool GlRenderer::IsSoftwareRenderer(std::string_view name) {
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (name.find(software) != std::string_view::npos) return true;
    return false;
}

void GlRenderer::SetRenderScale(float scale) {
    m_RequestedScale = scale > 0 ? std::clamp(scale, kMinRenderScale, 1.0f) : 0.0f;
    if (m_RequestedScale > 0) m_RenderScale = m_RequestedScale;
}

int GlRenderer::ScaledSize(int size, float scale) {
    if (scale >= 1.0f) return size;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

void GlRenderer::WarmUp() {
    for (const GlShader* shader : m_Warm) {
        if (!shader->Pending()) continue;
        shader->Compile();
        return;
    }
}

void GlRenderer::EnsureSceneTarget(int width, int height) {
    if (m_SceneFramebuffer != 0 && width == m_SceneWidth && height == m_SceneHeight) return;
    if (m_SceneFramebuffer == 0) {
        glGenFramebuffers(1, &m_SceneFramebuffer);
        glGenTextures(1, &m_SceneColor);
        glGenRenderbuffers(1, &m_SceneDepth);
    }
    // A texture, so the scale-up is a plain textured triangle (cheaper than a blit on a software
    // rasteriser, which takes its general path for a blit).
    glBindTexture(GL_TEXTURE_2D, m_SceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, m_SceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_SceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_SceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_SceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("The scene target " + std::to_string(width) + "x" + std::to_string(height) +
                   " is incomplete");
    m_SceneWidth = width;
    m_SceneHeight = height;
}

void GlRenderer::EnsureTarget(int width, int height) {
    const bool direct = m_Present && m_DirectAllowed;
    if (m_TargetReady && direct == m_Direct && width == m_TargetWidth && height == m_TargetHeight) return;
    m_Direct = direct;
    m_TargetReady = true;
    if (direct) {
        m_Frame = 0;
        m_TargetWidth = width;
        m_TargetHeight = height;
        m_HasFrame = false;
        m_Holding = false;
        m_DissolveLeft = 0;
        return;
    }
    if (m_Framebuffer == 0) {
        glGenFramebuffers(1, &m_Framebuffer);
        glGenRenderbuffers(1, &m_ColorBuffer);
        glGenRenderbuffers(1, &m_DepthBuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_ColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("The frame target " + std::to_string(width) + "x" + std::to_string(height) +
                   " is incomplete");
    m_Frame = m_Framebuffer;
    m_TargetWidth = width;
    m_TargetHeight = height;
    // A new target starts empty: there is nothing to hold or dissolve from.
    m_HasFrame = false;
    m_Holding = false;
    m_DissolveLeft = 0;
}

void GlRenderer::HoldFrame() {
    m_HoldRequested = true;
}

void GlRenderer::ReleaseFrame(float dissolveSeconds) {
    if (!m_HoldRequested) return;
    m_HoldRequested = false;
    m_RequestedDissolve = std::max(0.0f, dissolveSeconds);
}

void GlRenderer::KeepFrame() {
    if (m_HeldTexture == 0) {
        glGenTextures(1, &m_HeldTexture);
        glGenFramebuffers(1, &m_HeldFramebuffer);
    }
    glBindTexture(GL_TEXTURE_2D, m_HeldTexture);
    if (m_HeldWidth != m_TargetWidth || m_HeldHeight != m_TargetHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_TargetWidth, m_TargetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_HeldFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_HeldTexture, 0);
        m_HeldWidth = m_TargetWidth;
        m_HeldHeight = m_TargetHeight;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Frame);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_HeldFramebuffer);
    glBlitFramebuffer(0, 0, m_TargetWidth, m_TargetHeight, 0, 0, m_TargetWidth, m_TargetHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Frame);
}

void GlRenderer::DrawScaledScene() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_Upscale.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_SceneColor);
    glUniform1i(m_Upscale.Uniform("u_Texture"), 0);
    glBindVertexArray(m_EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(1);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::DrawHeldFrame(float alpha) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Frame);
    glViewport(0, 0, m_TargetWidth, m_TargetHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_Dissolve.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_HeldTexture);
    glUniform1i(m_Dissolve.Uniform("u_Texture"), 0);
    glUniform1f(m_Dissolve.Uniform("u_Alpha"), alpha);
    glBindVertexArray(m_EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(1);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::Present() {
    if (!m_Present || m_Direct) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_TargetWidth, m_TargetHeight, 0, 0, m_TargetWidth, m_TargetHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Render(World& world) {
    const auto began = std::chrono::steady_clock::now();
    RenderFrame(world);
    m_LastRenderMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - began).count();
}

void GlRenderer::RenderFrame(World& world) {
    ++m_Frames;
    ++m_FrameIndex;
    if (!m_Ready) return;
    m_Stats.Clear();
    const int width = std::max(1, Screen::width());
    const int height = std::max(1, Screen::height());
    EnsureTarget(width, height);

    if (m_HoldRequested && !m_Holding && m_HasFrame) {
        KeepFrame();
        m_Holding = true;
        m_HeldFrames = 0;
        m_DissolveLeft = 0;
    }
    if (m_Holding) {
        const bool timedOut = ++m_HeldFrames > kMaxHeldFrames;
        if (m_HoldRequested && !timedOut) {
            // The frame target still holds the kept frame: show it again. The window's back buffer
            // does not, so there it is drawn anew.
            if (m_Direct) {
                DrawHeldFrame(1.0f);
                glDisable(GL_BLEND);
            }
            Present();
            return;
        }
        m_Holding = false;
        m_HoldRequested = false;
        m_DissolveTotal = timedOut ? kTimeoutDissolveSeconds : m_RequestedDissolve;
        m_DissolveLeft = m_DissolveTotal;
    }

    // The 3D view may be drawn smaller and scaled up; the interface is drawn over it at full size.
    m_Scene.Collect(world);
    m_Simulator.Step(m_Scene.particles, Time::deltaTime());
    m_Stats.particles = static_cast<int>(m_Simulator.Particles().size());

    // A view with nothing in it but its background (the loading screen) is cleared in place: it
    // needs no depth, no scaling and none of the programs that would take.
    const bool empty = m_Scene.renderers.empty() && m_Simulator.Particles().empty() &&
                       m_Scene.worldLabels.empty() && RenderSettings::skybox() == nullptr;
    int sceneWidth = ScaledSize(width, m_RenderScale);
    int sceneHeight = ScaledSize(height, m_RenderScale);
    if (empty) sceneWidth = width, sceneHeight = height;
    const bool scaled = sceneWidth != width || sceneHeight != height;
    // The window has no depth buffer of its own, so drawn straight into, the 3D view goes through
    // the scene target even at full size.
    const bool sceneTarget = scaled || (m_Direct && !empty);
    if (sceneTarget) EnsureSceneTarget(sceneWidth, sceneHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget ? m_SceneFramebuffer : m_Frame);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (m_Scene.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const Camera* camera : m_Scene.cameras) DrawCamera(*camera, sceneWidth, sceneHeight);

    // The rasteriser's threads start on the 3D view while the interface is still being sent.
    glFlush();
    if (sceneTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Frame);
        glViewport(0, 0, width, height);
        DrawScaledScene();
    }
    m_Ui->DrawCanvases(width, height);
    m_Stats.uiDrawCalls = m_Ui->DrawCalls();
    m_Stats.glyphs = m_Ui->Glyphs();

    if (m_DissolveLeft > 0) {
        // Smooth at both ends: the old frame lets go gently and the new one settles in.
        const float t = m_DissolveLeft / m_DissolveTotal;
        DrawHeldFrame(t * t * (3 - 2 * t));
        // A frame that reports no time (a stall, a paused clock) still moves the dissolve on.
        m_DissolveLeft -= std::max(Time::unscaledDeltaTime(), 1.0f / 240.0f);
    }
    m_HasFrame = true;

    // Meshes nobody drew for ten seconds are most likely destroyed.
    if (m_FrameIndex % 60 == 0) m_Meshes.Evict(m_FrameIndex, 600);

    Present();
    if (m_Frames > 1) WarmUp();
}

void GlRenderer::DrawCamera(const Camera& camera, int width, int height) {
    glViewport(0, 0, width, height);
    const Matrix4 view = camera.ViewMatrix();
    const Matrix4 viewProjection = camera.ProjectionMatrix() * view;
    const Vector3 eye = camera.transform().Position();
    glDepthMask(GL_TRUE);
    bool sky = !camera.overlay && RenderSettings::skybox() != nullptr;
    // Looking down at the road, every pixel the meshes leave empty is the sky's bottom colour: a
    // clear gives it without shading a pass over the whole view.
    if (sky && SkyBelowHorizon(viewProjection, camera.orthographic, camera.transform().Forward())) {
        const Color bottom = RenderSettings::SkyBottomColor();
        glClearColor(bottom.r, bottom.g, bottom.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sky = false;
    } else if (camera.overlay || sky) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        const Color& bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    GatherItems(camera, viewProjection);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Meshes are clockwise on screen seen from outside (left-handed view).
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    DrawItems(viewProjection, eye, false);
    if (sky) DrawSky(camera, viewProjection);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(viewProjection, eye, true);

    // Labels write no depth; drawn after the transparent meshes so a gate's glass does not veil its
    // own value, still hidden by opaque things in front.
    m_Ui->DrawWorldLabels(m_Scene.worldLabels, camera, viewProjection);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    DrawParticles(camera, viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool GlRenderer::SkyBelowHorizon(const Matrix4& viewProjection, bool orthographic, const Vector3& forward) {
    if (orthographic) return forward.y <= 0.0f;
    // The sky's view ray is affine across the screen, so its height is greatest at a corner.
    const Matrix4 inverse = glm::inverse(viewProjection);
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            const Vector4 far = inverse * Vector4(x, y, 1.0f, 1.0f);
            const Vector4 near = inverse * Vector4(x, y, -1.0f, 1.0f);
            if (far.y / far.w - near.y / near.w > 0.0f) return false;
        }
    }
    return true;
}

void GlRenderer::DrawSky(const Camera& camera, const Matrix4& viewProjection) {
    // At the far plane behind the opaque meshes: only what they left empty passes the depth test.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    m_Sky.Use();
    const Matrix4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(m_Sky.Uniform("u_InverseViewProjection"), 1, GL_FALSE, &inverse[0][0]);
    const Color top = RenderSettings::SkyTopColor();
    const Color bottom = RenderSettings::SkyBottomColor();
    glUniform4f(m_Sky.Uniform("u_Top"), top.r, top.g, top.b, 1.0f);
    glUniform4f(m_Sky.Uniform("u_Bottom"), bottom.r, bottom.g, bottom.b, 1.0f);
    glUniform1f(m_Sky.Uniform("u_Orthographic"), camera.orthographic ? 1.0f : 0.0f);
    const Vector3 forward = camera.transform().Forward();
    glUniform3f(m_Sky.Uniform("u_Forward"), forward.x, forward.y, forward.z);
    glBindVertexArray(m_EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(1);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GlRenderer::GatherItems(const Camera& camera, const Matrix4& viewProjection) {
    m_Opaque.clear();
    m_Transparent.clear();
    const Vector3 eye = camera.transform().Position();
    // The frustum's side and far planes (a point is inside when every plane gives >= 0). The near
    // plane is left out: whatever lies behind it is clipped anyway.
    Vector4 planes[5];
    {
        const auto row = [&](int i) {
            return Vector4(viewProjection[0][i], viewProjection[1][i], viewProjection[2][i],
                           viewProjection[3][i]);
        };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 - r2;
        for (Vector4& p : planes) p /= std::max(1e-6f, glm::length(Vector3(p)));
    }
    const GLuint white = m_Textures.White().id;
    for (MeshRenderer* renderer : m_Scene.renderers) {
        const GameObject& object = renderer->gameObject();
        if ((camera.cullingMask & (1 << object.Layer())) == 0) continue;
        const MeshFilter* filter = renderer->filter();
        const Mesh* mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
        if (mesh == nullptr || mesh->indices.empty()) continue;
        const Matrix4& model = renderer->transform().LocalToWorldMatrix();
        {
            const Vector3 centre = Vector3(model * Vector4(mesh->bounds.center, 1.0f));
            const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                          glm::length(Vector3(model[2]))});
            const float radius = glm::length(mesh->bounds.extents) * scale;
            bool outside = false;
            for (const Vector4& p : planes)
                if (glm::dot(Vector3(p), centre) + p.w < -radius) outside = true;
            if (outside) {
                ++m_Stats.culled;
                continue;
            }
        }
        const GlMeshCache::Entry* gpu = m_Meshes.Get(*mesh, m_InstanceBuffer, m_FrameIndex);
        if (gpu == nullptr) continue;
        const int subMeshes = mesh->SubMeshCount();
        for (int s = 0; s < subMeshes && s < renderer->MaterialCount(); ++s) {
            const Material* material = renderer->GetSharedMaterial(s);
            if (material == nullptr) continue;
            DrawItem item;
            item.mesh = mesh;
            item.gpu = gpu;
            item.subMesh = s;
            item.texture = m_Textures.Get(material->texture, true).id;
            item.textured = item.texture != white;
            item.uvTransform = Vector4(material->textureScale, material->textureOffset);
            item.emission = material->emission;
            item.unlit = IsUnlit(*material);
            item.color = material->color;
            item.transparent = material->transparent || material->color.a < 1.0f;
            item.model = model;
            item.distance = glm::length(Vector3(model[3]) - eye);
            if (item.transparent) {
                m_Transparent.push_back(item);
            } else {
                m_Opaque.push_back(item);
            }
        }
    }
    const auto key = [](const DrawItem& a, const DrawItem& b) {
        if (a.gpu != b.gpu) return a.gpu < b.gpu;
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.unlit != b.unlit) return a.unlit < b.unlit;
        const float* ua = &a.uvTransform.x;
        const float* ub = &b.uvTransform.x;
        for (int i = 0; i < 4; ++i)
            if (ua[i] != ub[i]) return ua[i] < ub[i];
        if (a.emission.r != b.emission.r) return a.emission.r < b.emission.r;
        if (a.emission.g != b.emission.g) return a.emission.g < b.emission.g;
        if (a.emission.b != b.emission.b) return a.emission.b < b.emission.b;
        return a.distance < b.distance;
    };
    std::sort(m_Opaque.begin(), m_Opaque.end(), key);
    std::stable_sort(m_Transparent.begin(), m_Transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    // Opaque batches go nearest first, and each batch's instances too, so the depth test turns away
    // the hidden pixels before they are shaded.
    m_OpaqueBatches.clear();
    for (std::size_t first = 0; first < m_Opaque.size();) {
        std::size_t end = first + 1;
        while (end < m_Opaque.size() && SameBatch(m_Opaque[first], m_Opaque[end])) ++end;
        m_OpaqueBatches.push_back({first, end, m_Opaque[first].distance});
        first = end;
    }
    std::sort(m_OpaqueBatches.begin(), m_OpaqueBatches.end(),
              [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
    m_TransparentBatches.clear();
    for (std::size_t first = 0; first < m_Transparent.size();) {
        std::size_t end = first + 1;
        while (end < m_Transparent.size() && SameBatch(m_Transparent[first], m_Transparent[end])) ++end;
        m_TransparentBatches.push_back({first, end, 0});
        first = end;
    }
}

bool GlRenderer::SameBatch(const DrawItem& a, const DrawItem& b) {
    return a.gpu == b.gpu && a.subMesh == b.subMesh && a.texture == b.texture && a.unlit == b.unlit &&
           a.uvTransform == b.uvTransform && a.emission == b.emission;
}

void GlRenderer::SetSceneUniforms(const Vector3& eye) {
    const Light* light = m_Scene.light;
    const Vector3 direction = light != nullptr ? glm::normalize(light->Direction()) : Vector3(0, -1, 0);
    const Color lightColor = light != nullptr ? light->color : Color::black;
    const float intensity = light != nullptr ? light->intensity : 0.0f;
    const Color ambient = RenderSettings::AmbientColor();
    glUniform3f(m_Lit.Uniform("u_LightDirection"), direction.x, direction.y, direction.z);
    glUniform3f(m_Lit.Uniform("u_LightColor"), lightColor.r * intensity, lightColor.g * intensity,
                lightColor.b * intensity);
    glUniform3f(m_Lit.Uniform("u_Ambient"), ambient.r, ambient.g, ambient.b);
    glUniform3f(m_Lit.Uniform("u_Eye"), eye.x, eye.y, eye.z);
    glUniform1i(m_Lit.Uniform("u_FogMode"), FogModeIndex());
    const Color fog = RenderSettings::fogColor();
    glUniform3f(m_Lit.Uniform("u_FogColor"), fog.r, fog.g, fog.b);
    glUniform3f(m_Lit.Uniform("u_FogParams"), RenderSettings::fogDensity(),
                RenderSettings::fogStartDistance(), RenderSettings::fogEndDistance());
    glUniform1i(m_Lit.Uniform("u_Texture"), 0);
}

void GlRenderer::DrawItems(const Matrix4& viewProjection, const Vector3& eye, bool transparent) {
    const std::vector<DrawItem>& items = transparent ? m_Transparent : m_Opaque;
    const std::vector<Batch>& batches = transparent ? m_TransparentBatches : m_OpaqueBatches;
    if (items.empty()) return;
    constexpr std::size_t kFloatsPerInstance = 20;
    m_InstanceData.resize(items.size() * kFloatsPerInstance);
    for (std::size_t i = 0; i < items.size(); ++i) {
        float* d = &m_InstanceData[i * kFloatsPerInstance];
        std::memcpy(d, &items[i].model[0][0], sizeof(float) * 16);
        d[16] = items[i].color.r, d[17] = items[i].color.g, d[18] = items[i].color.b,
        d[19] = items[i].color.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceData.size() * sizeof(float)),
                 m_InstanceData.data(), GL_STREAM_DRAW);

    m_Lit.Use();
    glUniformMatrix4fv(m_Lit.Uniform("u_ViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    SetSceneUniforms(eye);
    const GLint uvTransform = m_Lit.Uniform("u_UvTransform");
    const GLint emission = m_Lit.Uniform("u_Emission");
    const GLint unlit = m_Lit.Uniform("u_Unlit");
    const GLint textured = m_Lit.Uniform("u_Textured");
    glActiveTexture(GL_TEXTURE0);

    // Transparent items keep their back-to-front order: only neighbours batch.
    for (const Batch& batch : batches) {
        const std::size_t first = batch.first;
        const std::size_t end = batch.end;
        const DrawItem& item = items[first];
        const GlMeshCache::Entry* gpu = item.gpu;
        if (gpu != nullptr) {
            const Mesh::SubMesh range = item.mesh->GetSubMesh(item.subMesh);
            glBindVertexArray(gpu->vao);
            glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
            constexpr GLsizei stride = sizeof(float) * kFloatsPerInstance;
            const std::size_t base = first * kFloatsPerInstance * sizeof(float);
            for (GLuint column = 0; column < 4; ++column)
                glVertexAttribPointer(kModel0 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(base + sizeof(float) * 4 * column));
            glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + sizeof(float) * 16));
            glBindTexture(GL_TEXTURE_2D, item.texture);
            glUniform4f(uvTransform, item.uvTransform.x, item.uvTransform.y, item.uvTransform.z,
                        item.uvTransform.w);
            glUniform3f(emission, item.emission.r, item.emission.g, item.emission.b);
            glUniform1f(unlit, item.unlit ? 1.0f : 0.0f);
            glUniform1i(textured, item.textured ? 1 : 0);
            const auto instances = static_cast<GLsizei>(end - first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(sizeof(std::uint32_t) * range.start),
                                    instances);
            CountDraw(static_cast<int>(range.count / 3) * instances);
            ++m_Stats.batches;
            m_Stats.meshObjects += instances;
        }
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawParticles(const Camera& camera, const Matrix4& viewProjection) {
    const auto& particles = m_Simulator.Particles();
    if (particles.empty()) return;
    m_ParticleData.resize(particles.size() * 8);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const ParticleSimulator::Particle& p = particles[i];
        float* d = &m_ParticleData[i * 8];
        d[0] = p.position.x, d[1] = p.position.y, d[2] = p.position.z, d[3] = p.size;
        d[4] = p.color.r, d[5] = p.color.g, d[6] = p.color.b, d[7] = p.color.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_ParticleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ParticleData.size() * sizeof(float)),
                 m_ParticleData.data(), GL_STREAM_DRAW);
    m_Particle.Use();
    glUniformMatrix4fv(m_Particle.Uniform("u_ViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    const Vector3 right = camera.transform().Right();
    const Vector3 up = camera.transform().Up();
    glUniform3f(m_Particle.Uniform("u_Right"), right.x, right.y, right.z);
    glUniform3f(m_Particle.Uniform("u_Up"), up.x, up.y, up.z);
    glBindVertexArray(m_ParticleVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
    CountDraw(static_cast<int>(particles.size()) * 2);
    glBindVertexArray(0);
}

bool GlRenderer::ReadPixels(PixelImage& out) const {
    if (!m_TargetReady || m_TargetWidth <= 0 || m_TargetHeight <= 0) return false;
    out.width = m_TargetWidth;
    out.height = m_TargetHeight;
    const std::size_t row = static_cast<std::size_t>(m_TargetWidth) * 4;
    out.rgba.resize(row * static_cast<std::size_t>(m_TargetHeight));
    // Drawing straight into the window, the last frame is in its back buffer, which a software
    // rasteriser keeps across the swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Frame);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_TargetWidth, m_TargetHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; images start at the top.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < m_TargetHeight / 2; ++y) {
        std::uint8_t* a = &out.rgba[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &out.rgba[static_cast<std::size_t>(m_TargetHeight - 1 - y) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The frame is opaque whatever blending left in its alpha.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

bool GlRenderer::CaptureScreenshot(const std::string& pngPath) {
    PixelImage image;
    if (!ReadPixels(image)) {
        Log::Error("Screenshot '" + pngPath + "' not written: nothing has been drawn yet");
        return false;
    }
    // The file is opened and written here rather than by the encoder, so a failure can say why.
    std::FILE* file = std::fopen(pngPath.c_str(), "wb");
    if (file == nullptr) {
        Log::Error("Screenshot '" + pngPath + "' could not be written: " + std::strerror(errno));
        return false;
    }
    PngSink sink{file};
    const int encoded = stbi_write_png_to_func(&PngSink::Write, &sink, image.width, image.height, 4,
                                               image.rgba.data(), image.width * 4);
    if (sink.error == 0 && std::fflush(file) != 0) sink.error = errno;
    if (std::fclose(file) != 0 && sink.error == 0) sink.error = errno;
    if (encoded == 0 || sink.error != 0) {
        // A half-written picture must not pass for a screenshot; devices and pipes are left alone.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(pngPath, ignored)) std::filesystem::remove(pngPath, ignored);
        const std::string reason =
            sink.error != 0 ? std::strerror(sink.error) : "the image could not be encoded";
        Log::Error("Screenshot '" + pngPath + "' could not be written: " + reason);
        return false;
    }
    return true;
}

}  // namespace engine::gl
