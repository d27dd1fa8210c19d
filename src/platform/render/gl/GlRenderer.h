#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gl/FrameStats.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/ParticleSimulator.h"
#include "platform/render/gl/SceneCollector.h"

namespace engine {
class Camera;
class Material;
class Mesh;
}  // namespace engine

namespace engine::gl {

class UiRenderer;

// Draws the live scenes with OpenGL ES 3 into its own frame (a colour and depth target the size of
// engine::Screen), then copies that to the window. Needs a current GL ES 3 context from Init() to
// destruction.
//
// Per camera, by rising depth: the gradient sky (or the background colour), the meshes in view
// (bounding spheres against the frustum) with opaque ones grouped by geometry and look into
// instanced draws (equal primitives share one GPU copy and the per-renderer colour rides along per
// instance, so hundreds of passengers with their own mesh and material copies still cost one
// draw), transparent meshes back to front, labels standing in the world (over the glassy gates
// they name), particles. Then the interface canvases on top.
class GlRenderer final : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;

    // False (with an error line) when the shaders cannot be built.
    bool Init();
    bool IsReady() const { return m_Ready; }

    void Render(World& world) override;
    // The last drawn frame as a PNG; false (with an error line) when it cannot be written.
    bool CaptureScreenshot(const std::string& pngPath) override;
    void HoldFrame() override;
    void ReleaseFrame(float dissolveSeconds) override;
    // A held frame gives way on its own after this many frames, so a load that never ends cannot
    // freeze the screen.
    static constexpr int kMaxHeldFrames = 240;
    static constexpr float kTimeoutDissolveSeconds = 0.3f;
    bool Holding() const { return m_Holding; }
    bool Dissolving() const { return m_DissolveLeft > 0; }
    // The last drawn frame, rows from the top.
    bool ReadPixels(PixelImage& out) const;

    // The 3D view's resolution, as a share of the screen's each way (the interface is always drawn
    // at full size): 0 chooses, 1 on a GPU and kSoftwareRenderScale on a software rasteriser, where
    // filling pixels is most of a frame. Values are held to kMinRenderScale..1.
    void SetRenderScale(float scale);
    float RenderScale() const { return m_RenderScale; }
    static constexpr float kSoftwareRenderScale = 0.5f;
    static constexpr float kMinRenderScale = 0.25f;
    static bool IsSoftwareRenderer(std::string_view glRendererName);
    // A side of the scaled 3D view: at least one pixel, the full size at scale 1 or above.
    static int ScaledSize(int size, float scale);

    // Whether no ray of the view looks above the horizon, so the gradient sky shows only its bottom
    // colour wherever it shows at all.
    static bool SkyBelowHorizon(const Matrix4& viewProjection, bool orthographic, const Vector3& forward);

    // Whether Render also copies the frame to the default framebuffer (the window).
    void SetPresent(bool present) { m_Present = present; }
    const FrameStats& Stats() const { return m_Stats; }
    long Frames() const { return m_Frames; }
    // Wall time of the last Render call: the CPU's side of drawing (the rasteriser may still be busy).
    float LastRenderMs() const { return m_LastRenderMs; }
    // Draw calls are counted here by every pass.
    void CountDraw(int triangles) {
        ++m_Stats.drawCalls;
        m_Stats.triangles += triangles;
    }

private:
    struct DrawItem {
        const Mesh* mesh = nullptr;
        const GlMeshCache::Entry* gpu = nullptr;  // shared by meshes of equal content: the batch key
        int subMesh = 0;
        GLuint texture = 0;
        Vector4 uvTransform{1, 1, 0, 0};
        Color emission = Color::black;
        bool unlit = false;
        bool textured = false;  // false: the white texture, not read
        bool transparent = false;
        float distance = 0;  // to the camera, for the drawing order
        Matrix4 model{1.0f};
        Color color{};
    };

    // Items [first, end) of one instanced draw.
    struct Batch {
        std::size_t first = 0;
        std::size_t end = 0;
        float nearest = 0;
    };

    void RenderFrame(World& world);
    void EnsureTarget(int width, int height);
    void EnsureSceneTarget(int width, int height);
    // Builds one program still waiting for its first use, so later frames do not stall on it.
    void WarmUp();
    // Copies the finished frame aside, to be held and dissolved from.
    void KeepFrame();
    void DrawHeldFrame(float alpha);
    // The scene target's colour over the whole bound frame, filtered.
    void DrawScaledScene();
    void Present();
    void DrawCamera(const Camera& camera, int width, int height);
    void DrawSky(const Camera& camera, const Matrix4& viewProjection);
    void GatherItems(const Camera& camera, const Matrix4& viewProjection);
    void DrawItems(const Matrix4& viewProjection, const Vector3& eye, bool transparent);
    void DrawParticles(const Camera& camera, const Matrix4& viewProjection);
    void SetSceneUniforms(const Vector3& eye);
    static bool SameBatch(const DrawItem& a, const DrawItem& b);

    bool m_Ready = false;
    bool m_Present = true;
    long m_Frames = 0;
    float m_LastRenderMs = 0;
    std::int64_t m_FrameIndex = 0;
    FrameStats m_Stats;

    GLuint m_Framebuffer = 0;
    GLuint m_ColorBuffer = 0;
    GLuint m_DepthBuffer = 0;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;
    bool m_TargetReady = false;
    // Composing the frame in the window itself (m_Frame 0) rather than in m_Framebuffer.
    bool m_DirectAllowed = false;
    bool m_Direct = false;
    GLuint m_Frame = 0;             // where the frame is put together: m_Framebuffer, or 0 (the window)
    GLuint m_SceneFramebuffer = 0;  // the scaled 3D view, when the scale is below 1
    GLuint m_SceneColor = 0;        // a texture
    GLuint m_SceneDepth = 0;
    int m_SceneWidth = 0;
    int m_SceneHeight = 0;
    float m_RequestedScale = 0;
    float m_RenderScale = 1;

    GlShader m_Lit;
    GlShader m_Sky;
    GlShader m_Particle;
    GlShader m_Dissolve;
    GlShader m_Upscale;
    std::array<const GlShader*, 5> m_Warm{};

    bool m_HasFrame = false;  // the target holds a finished frame of its current size
    bool m_HoldRequested = false;
    bool m_Holding = false;
    int m_HeldFrames = 0;
    float m_RequestedDissolve = 0;
    float m_DissolveLeft = 0;
    float m_DissolveTotal = 0;
    GLuint m_HeldFramebuffer = 0;
    GLuint m_HeldTexture = 0;
    int m_HeldWidth = 0;
    int m_HeldHeight = 0;
    GLuint m_EmptyVao = 0;
    GLuint m_InstanceBuffer = 0;
    GLuint m_ParticleVao = 0;
    GLuint m_ParticleCorners = 0;
    GLuint m_ParticleBuffer = 0;

    GlMeshCache m_Meshes;
    GlTextureCache m_Textures;
    ParticleSimulator m_Simulator;
    SceneCollector m_Scene;
    std::unique_ptr<UiRenderer> m_Ui;

    std::vector<DrawItem> m_Opaque;
    std::vector<DrawItem> m_Transparent;
    std::vector<Batch> m_OpaqueBatches;
    std::vector<Batch> m_TransparentBatches;
    std::vector<float> m_InstanceData;
    std::vector<float> m_ParticleData;
};

}  // namespace engine::gl
