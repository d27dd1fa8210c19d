#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cerrno>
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

constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 a_Model;
layout(location = 8) in vec4 a_InstanceColor;
uniform mat4 u_ViewProjection;
uniform vec4 u_UvTransform;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Color;
out vec3 v_World;
void main() {
    vec4 world = a_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = transpose(inverse(mat3(a_Model))) * a_Normal;
    v_Uv = a_Uv * u_UvTransform.xy + u_UvTransform.zw;
    v_Color = a_Color * a_InstanceColor;
    gl_Position = u_ViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
in vec3 v_World;
uniform sampler2D u_Texture;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_Emission;
uniform float u_Unlit;
uniform vec3 u_Eye;
uniform int u_FogMode;
uniform vec3 u_FogColor;
uniform vec3 u_FogParams;
out vec4 o_Color;
void main() {
    vec4 base = texture(u_Texture, vec2(v_Uv.x, 1.0 - v_Uv.y)) * v_Color;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_LightDirection), 0.0);
    vec3 lit = base.rgb * (u_Ambient + u_LightColor * diffuse);
    vec3 rgb = mix(lit, base.rgb, u_Unlit) + u_Emission;
    if (u_FogMode != 0) {
        float d = distance(v_World, u_Eye);
        float f = 1.0;
        if (u_FogMode == 1) f = clamp((u_FogParams.z - d) / max(u_FogParams.z - u_FogParams.y, 1e-4), 0.0, 1.0);
        else if (u_FogMode == 2) f = exp(-u_FogParams.x * d);
        else f = exp(-(u_FogParams.x * d) * (u_FogParams.x * d));
        rgb = mix(u_FogColor, rgb, f);
    }
    o_Color = vec4(rgb, base.a);
}
)";

// One triangle over the whole screen; the fragment finds its view direction from the inverse
// view-projection, so the gradient follows the camera's pitch.
constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 v_Ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_Ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 v_Ndc;
uniform mat4 u_InverseViewProjection;
uniform vec3 u_Eye;
uniform vec4 u_Top;
uniform vec4 u_Bottom;
uniform float u_Orthographic;
uniform vec3 u_Forward;
out vec4 o_Color;
void main() {
    vec4 far = u_InverseViewProjection * vec4(v_Ndc, 1.0, 1.0);
    vec4 near = u_InverseViewProjection * vec4(v_Ndc, -1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - near.xyz / near.w);
    direction = mix(direction, u_Forward, u_Orthographic);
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
        case FogMode::Linear: return 1;
        case FogMode::Exponential: return 2;
        case FogMode::ExponentialSquared: return 3;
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
    if (m_HeldFramebuffer != 0) glDeleteFramebuffers(1, &m_HeldFramebuffer);
    if (m_HeldTexture != 0) glDeleteTextures(1, &m_HeldTexture);
    if (m_ColorBuffer != 0) glDeleteRenderbuffers(1, &m_ColorBuffer);
    if (m_DepthBuffer != 0) glDeleteRenderbuffers(1, &m_DepthBuffer);
}

bool GlRenderer::Init() {
    if (!m_Lit.Build("Standard", kLitVertex, kLitFragment) || !m_Sky.Build("Skybox/Gradient", kSkyVertex, kSkyFragment) ||
        !m_Particle.Build("Particles", kParticleVertex, kParticleFragment) ||
        !m_Dissolve.Build("Dissolve", kDissolveVertex, kDissolveFragment)) {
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
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 8, reinterpret_cast<const void*>(sizeof(float) * 4));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    m_Ui = std::make_unique<UiRenderer>(m_Textures, *this);
    if (!m_Ui->Init()) return false;
    m_Ready = true;
    return true;
}

void GlRenderer::EnsureTarget(int width, int height) {
    if (m_Framebuffer != 0 && width == m_TargetWidth && height == m_TargetHeight) return;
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
        Log::Error("The frame target " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete");
    m_TargetWidth = width;
    m_TargetHeight = height;
    // A new target starts empty: there is nothing to hold or dissolve from.
    m_HasFrame = false;
    m_Holding = false;
    m_DissolveLeft = 0;
}

void GlRenderer::HoldFrame() { m_HoldRequested = true; }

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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_TargetWidth, m_TargetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_HeldFramebuffer);
    glBlitFramebuffer(0, 0, m_TargetWidth, m_TargetHeight, 0, 0, m_TargetWidth, m_TargetHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
}

void GlRenderer::DrawHeldFrame(float alpha) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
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
    if (!m_Present) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_TargetWidth, m_TargetHeight, 0, 0, m_TargetWidth, m_TargetHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Render(World& world) {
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
            // The target still holds the kept frame: show it again.
            Present();
            return;
        }
        m_Holding = false;
        m_HoldRequested = false;
        m_DissolveTotal = timedOut ? kTimeoutDissolveSeconds : m_RequestedDissolve;
        m_DissolveLeft = m_DissolveTotal;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    m_Scene.Collect(world);
    m_Simulator.Step(m_Scene.particles, Time::deltaTime());
    m_Stats.particles = static_cast<int>(m_Simulator.Particles().size());

    if (m_Scene.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const Camera* camera : m_Scene.cameras) DrawCamera(*camera, width, height);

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
}

void GlRenderer::DrawCamera(const Camera& camera, int width, int height) {
    glViewport(0, 0, width, height);
    const Matrix4 view = camera.ViewMatrix();
    const Matrix4 viewProjection = camera.ProjectionMatrix() * view;
    const Vector3 eye = camera.transform().Position();
    glDepthMask(GL_TRUE);
    if (camera.overlay) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else if (RenderSettings::skybox() != nullptr) {
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawSky(camera, viewProjection);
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

    glEnable(GL_DEPTH_TEST);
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

void GlRenderer::DrawSky(const Camera& camera, const Matrix4& viewProjection) {
    glDisable(GL_DEPTH_TEST);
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
            return Vector4(viewProjection[0][i], viewProjection[1][i], viewProjection[2][i], viewProjection[3][i]);
        };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 - r2;
        for (Vector4& p : planes) p /= std::max(1e-6f, glm::length(Vector3(p)));
    }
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
            item.uvTransform = Vector4(material->textureScale, material->textureOffset);
            item.emission = material->emission;
            item.unlit = IsUnlit(*material);
            item.color = material->color;
            item.transparent = material->transparent || material->color.a < 1.0f;
            item.model = model;
            if (item.transparent) {
                item.distance = glm::length(Vector3(model[3]) - eye);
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
        return a.emission.b < b.emission.b;
    };
    std::sort(m_Opaque.begin(), m_Opaque.end(), key);
    std::stable_sort(m_Transparent.begin(), m_Transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

bool GlRenderer::SameBatch(const DrawItem& a, const DrawItem& b) {
    return a.gpu == b.gpu && a.subMesh == b.subMesh && a.texture == b.texture && a.unlit == b.unlit &&
           a.uvTransform == b.uvTransform && a.emission == b.emission;
}

void GlRenderer::SetSceneUniforms(const Vector3& eye) {
    const Light* light = Light::main();
    const Vector3 direction = light != nullptr ? glm::normalize(light->Direction()) : Vector3(0, -1, 0);
    const Color lightColor = light != nullptr ? light->color : Color::black;
    const float intensity = light != nullptr ? light->intensity : 0.0f;
    const Color ambient = RenderSettings::AmbientColor();
    glUniform3f(m_Lit.Uniform("u_LightDirection"), direction.x, direction.y, direction.z);
    glUniform3f(m_Lit.Uniform("u_LightColor"), lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity);
    glUniform3f(m_Lit.Uniform("u_Ambient"), ambient.r, ambient.g, ambient.b);
    glUniform3f(m_Lit.Uniform("u_Eye"), eye.x, eye.y, eye.z);
    glUniform1i(m_Lit.Uniform("u_FogMode"), FogModeIndex());
    const Color fog = RenderSettings::fogColor();
    glUniform3f(m_Lit.Uniform("u_FogColor"), fog.r, fog.g, fog.b);
    glUniform3f(m_Lit.Uniform("u_FogParams"), RenderSettings::fogDensity(), RenderSettings::fogStartDistance(),
                RenderSettings::fogEndDistance());
    glUniform1i(m_Lit.Uniform("u_Texture"), 0);
}

void GlRenderer::DrawItems(const Matrix4& viewProjection, const Vector3& eye, bool transparent) {
    const std::vector<DrawItem>& items = transparent ? m_Transparent : m_Opaque;
    if (items.empty()) return;
    constexpr std::size_t kFloatsPerInstance = 20;
    m_InstanceData.resize(items.size() * kFloatsPerInstance);
    for (std::size_t i = 0; i < items.size(); ++i) {
        float* d = &m_InstanceData[i * kFloatsPerInstance];
        std::memcpy(d, &items[i].model[0][0], sizeof(float) * 16);
        d[16] = items[i].color.r, d[17] = items[i].color.g, d[18] = items[i].color.b, d[19] = items[i].color.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceData.size() * sizeof(float)), m_InstanceData.data(),
                 GL_STREAM_DRAW);

    m_Lit.Use();
    glUniformMatrix4fv(m_Lit.Uniform("u_ViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    SetSceneUniforms(eye);
    const GLint uvTransform = m_Lit.Uniform("u_UvTransform");
    const GLint emission = m_Lit.Uniform("u_Emission");
    const GLint unlit = m_Lit.Uniform("u_Unlit");
    glActiveTexture(GL_TEXTURE0);

    std::size_t first = 0;
    while (first < items.size()) {
        std::size_t end = first + 1;
        // Transparent items keep their back-to-front order: only neighbours batch.
        while (end < items.size() && SameBatch(items[first], items[end])) ++end;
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
            glUniform4f(uvTransform, item.uvTransform.x, item.uvTransform.y, item.uvTransform.z, item.uvTransform.w);
            glUniform3f(emission, item.emission.r, item.emission.g, item.emission.b);
            glUniform1f(unlit, item.unlit ? 1.0f : 0.0f);
            const auto instances = static_cast<GLsizei>(end - first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(sizeof(std::uint32_t) * range.start), instances);
            CountDraw(static_cast<int>(range.count / 3) * instances);
            ++m_Stats.batches;
            m_Stats.meshObjects += instances;
        }
        first = end;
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ParticleData.size() * sizeof(float)), m_ParticleData.data(),
                 GL_STREAM_DRAW);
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
    if (m_Framebuffer == 0 || m_TargetWidth <= 0 || m_TargetHeight <= 0) return false;
    out.width = m_TargetWidth;
    out.height = m_TargetHeight;
    const std::size_t row = static_cast<std::size_t>(m_TargetWidth) * 4;
    out.rgba.resize(row * static_cast<std::size_t>(m_TargetHeight));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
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
