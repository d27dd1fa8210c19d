#pragma once

#include <GLES3/gl3.h>

#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Screen.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/ui/GlyphAtlas.h"
#include "platform/ui/CanvasTraversal.h"

namespace engine {
class Camera;
class Material;
namespace ui {
class Image;
class Text;
class Sprite;
}  // namespace ui
}  // namespace engine

namespace engine::gl {

class GlRenderer;
class GlTextureCache;

// Draws interface graphics: the canvases over the screen in CanvasTraversal's order (images with
// sprites, slicing and fills, labels with their rich-text runs and inline sprites, masks as
// scissors, canvas-group alpha, the spotlight material), and labels standing in the world, facing
// the camera. Quads of one texture and clip are drawn together.
class UiRenderer {
public:
    UiRenderer(GlTextureCache& textures, GlRenderer& renderer);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init();
    void DrawCanvases(int width, int height);
    void DrawWorldLabels(const std::vector<ui::Text*>& labels, const Camera& camera,
                         const Matrix4& viewProjection);

    int DrawCalls() const { return m_DrawCalls; }
    int Glyphs() const { return m_Glyphs; }
    int AtlasResets() const;

    // The raster size for a label standing in the world whose exact size is `pixels`: steps of
    // about 6 %, so a label coming down the road is not rasterised anew at every frame's size.
    static int WorldRasterSize(float pixels);

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };
    enum class Mode { Texture, AlphaOnly, Spotlight };
    struct State {
        GLuint texture = 0;
        Mode mode = Mode::Texture;
        bool clipped = false;
        Rect clip{};
        Vector2 center{0, 0};  // spotlight, in pixels
        float radius = 0;
        bool operator==(const State&) const = default;
    };

    void DrawItem(const ui::DrawItem& item);
    void DrawImage(const ui::Image& image, const ui::DrawItem& item, const Matrix4& toWorld);
    // `toWorld` maps the label's local space into the space being drawn; `pixelsPerUnit` is how
    // many screen pixels one local unit covers (for the glyphs' raster size).
    void DrawText(const ui::Text& text, float alpha, const Matrix4& toWorld, float pixelsPerUnit, State base,
                  bool inWorld = false);
    void SetState(const State& state);
    // A quad from four corners (bottom-left, top-left, top-right, bottom-right) and their uvs.
    void Quad(const Vector3 (&p)[4], const Vector2 (&uv)[4], const Color& c);
    void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector2& ua, const Vector2& ub,
                  const Vector2& uc, const Color& color);
    void Flush();
    void Begin(const Matrix4& matrix);

    GlTextureCache& m_Textures;
    GlRenderer& m_Renderer;
    GlShader m_Shader;
    GlShader m_Spotlight;
    GlyphAtlas m_Atlas;
    GLuint m_Vao = 0;
    GLuint m_Buffer = 0;
    std::vector<Vertex> m_Vertices;
    State m_State;
    Matrix4 m_Matrix{1.0f};
    ui::CanvasTraversal m_Traversal;
    int m_DrawCalls = 0;
    int m_Glyphs = 0;
    int m_Height = 0;
};

}  // namespace engine::gl
