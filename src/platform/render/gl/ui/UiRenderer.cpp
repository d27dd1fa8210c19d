/*
 * Turns interface graphics into triangles and draws them in batches with OpenGL ES. A pass opens
 * with Begin, which sets the matrix, the blending and an empty batch; the drawing methods then
 * choose texture, mode and clip through SetState and append corners through Quad or Triangle.
 * Flush uploads the queued corners as one draw call: SetState runs it when the state changes, and
 * a pass ends with one for the remainder. Init has to succeed, with a GL context current, before
 * anything is drawn. Canvases and world labels share the batch and the state, so one pass must
 * finish before the other begins.
 */
#include "platform/render/gl/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/ui/GraphicMaterial.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"
#include "platform/ui/Text.h"

namespace engine::gl {
namespace {

// The locations match the attribute pointers set in Init. Corners arrive already moved by their
// graphic's own transform, so one matrix serves a whole batch and graphics with different
// transforms can share a draw call.
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_Matrix;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = u_Matrix * vec4(a_Position, 1.0);
}
)";

// With u_AlphaOnly at 1 the texel counts as white with its red channel as coverage, so the vertex
// colour alone tints a glyph: red 0.5 under a colour alpha of 0.8 gives alpha 0.4. At 0 the texel
// is used as it is.
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform float u_AlphaOnly;
out vec4 o_Color;
void main() {
    vec4 t = texture(u_Texture, v_Uv);
    // No discard for clear texels: blending leaves the pixel as it was, and the interface writes
    // no depth, so a discard would only cost the rasteriser its fast paths.
    o_Color = mix(t, vec4(1.0, 1.0, 1.0, t.r), u_AlphaOnly) * v_Color;
}
)";

// Shades the graphic everywhere but a clear circle (centre and radius in framebuffer pixels),
// with a soft pixel-wide rim.
constexpr const char* kSpotlightFragment = R"(#version 300 es
precision highp float;
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform vec2 u_Center;
uniform float u_Radius;
out vec4 o_Color;
void main() {
    vec4 c = texture(u_Texture, v_Uv) * v_Color;
    float d = distance(gl_FragCoord.xy, u_Center);
    float shade = smoothstep(u_Radius - 1.0, u_Radius + 1.0, d);
    c.a *= shade;
    if (c.a <= 0.0) discard;
    o_Color = c;
}
)";

// vTop belongs to the upper edge of the picture and is normally the smaller value, because sprite
// rectangles count y downwards from the first texture row while the interface's y grows upwards.
struct Region {
    GLuint texture = 0;
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    float width = 1, height = 1;  // the texture's pixels
};

// Turns a pixel rectangle (x, y, width, height) into texture coordinates. In a 256x128 texture,
// (64, 32, 128, 64) gives u from 0.25 to 0.75 and v from 0.25 to 0.75.
Region SpriteRegion(GlTextureCache& textures, const std::string& file, Vector4 rect) {
    const GlTextureCache::Entry& entry = textures.Get(file, false);
    Region r;
    r.texture = entry.id;
    // Kept at 1 or more because these sizes are divisors, here and for the slice borders in
    // DrawImage.
    r.width = static_cast<float>(std::max(1, entry.width));
    r.height = static_cast<float>(std::max(1, entry.height));
    if (!entry.loaded) return r;
    // A rectangle without area stands for the whole texture.
    if (rect.z <= 0 || rect.w <= 0) rect = Vector4(0, 0, r.width, r.height);
    r.u0 = rect.x / r.width;
    r.u1 = (rect.x + rect.z) / r.width;
    r.vTop = rect.y / r.height;
    r.vBottom = (rect.y + rect.w) / r.height;
    return r;
}

// The w of 1 lets the matrix's translation take effect. The resulting w is dropped without a
// divide, so the matrix must be affine; projection is left to the vertex shader.
Vector3 Apply(const Matrix4& m, float x, float y) {
    return Vector3(m * Vector4(x, y, 0.0f, 1.0f));
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Only references are kept, so the cache and the renderer must stay alive for as long as this
// object draws.
UiRenderer::UiRenderer(GlTextureCache& textures, GlRenderer& renderer)
    : m_Textures(textures), m_Renderer(renderer) {}

UiRenderer::~UiRenderer() {
    if (m_Vao != 0) glDeleteVertexArrays(1, &m_Vao);
    if (m_Buffer != 0) glDeleteBuffers(1, &m_Buffer);
}

// Stops at the first failure, before the vertex array and buffer exist; their names then stay 0
// and the destructor skips them.
bool UiRenderer::Init() {
    if (!m_Shader.Build("UI/Default", kVertex, kFragment) ||
        !m_Spotlight.Build("UI/Spotlight", kVertex, kSpotlightFragment))
        return false;
    // Every frame draws with the default program, the loading screen's first one included.
    if (!m_Shader.Compile()) return false;
    if (!m_Atlas.Init()) return false;
    glGenVertexArrays(1, &m_Vao);
    glGenBuffers(1, &m_Buffer);
    glBindVertexArray(m_Vao);
    // The buffer must be bound before the attribute pointers are set, since each pointer records
    // the buffer bound at that moment into the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    // Nine floats, 36 bytes: position at byte 0, uv at 12, colour at 20. Reordering the fields of
    // Vertex means changing these offsets too.
    constexpr GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 5));
    glBindVertexArray(0);
    // Room for 682 quads of six corners before the vector has to grow; clearing it between batches
    // keeps the memory.
    m_Vertices.reserve(4096);
    return true;
}

void UiRenderer::Begin(const Matrix4& matrix) {
    m_Matrix = matrix;
    m_Vertices.clear();
    // The batch is empty at this point, so the first SetState of the pass can change the state
    // without causing a draw call.
    m_State = State{};
    // A negative scale mirrors a graphic and reverses its winding, and culling would then make it
    // vanish.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that the target keeps proper coverage: alpha 0.5 over an
    // opaque pixel gives 0.5 + 1.0 * 0.5 = 1.0, where the colour's factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Flush binds its texture without choosing a unit and points the sampler at unit 0, so that
    // unit has to be the active one.
    glActiveTexture(GL_TEXTURE0);
}

void UiRenderer::DrawCanvases(int width, int height) {
    // The counters restart only here; DrawWorldLabels adds to whatever has been counted since.
    m_DrawCalls = 0;
    m_Glyphs = 0;
    m_Height = height;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // One unit is one pixel, with the origin at the bottom left. The wide depth range keeps
    // graphics with a z offset or a tilt from being cut away.
    Begin(
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100000.0f, 100000.0f));
    // With depth testing off, the order of the traversal alone decides what covers what, so items
    // must not be regrouped by texture to save draw calls.
    m_Traversal.ForEach([this](const ui::DrawItem& item) { DrawItem(item); });
    // The last batch has no later state change to push it out.
    Flush();
    // A scissor left by a clipped last batch would also confine later draws and clears, and a
    // closed depth mask would stop depth clears. Depth testing and culling stay off, so a later
    // pass that needs them must enable them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void UiRenderer::DrawItem(const ui::DrawItem& item) {
    if (!item.visible || item.graphic == nullptr) return;
    if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) return;
    // A faded-out group draws nothing a player could see; on a software rasteriser even clear
    // pixels cost their share of the frame.
    if (item.alpha <= 0) return;
    const Matrix4& toWorld = item.graphic->transform().LocalToWorldMatrix();
    // The graphic's concrete type picks the path; one that is neither an image nor a text draws
    // nothing.
    if (const auto* image = dynamic_cast<const ui::Image*>(item.graphic)) {
        DrawImage(*image, item, toWorld);
    } else if (const auto* text = dynamic_cast<const ui::Text*>(item.graphic)) {
        State base;
        base.clipped = item.clipped;
        base.clip = item.clip;
        // The length of the matrix's first column is its x scale, which here equals pixels per
        // local unit. At a scale of 2, text of size 20 is rasterised at 40 pixels.
        DrawText(*text, item.alpha, toWorld, glm::length(Vector3(toWorld[0])), base);
    }
}

// Settles colour and state first, then builds the geometry one of three ways: a fan for radial
// fills, up to nine quads for sliced sprites, or a single quad for the rest.
void UiRenderer::DrawImage(const ui::Image& image, const ui::DrawItem& item, const Matrix4& toWorld) {
    Color color = image.EffectiveColor(item.alpha);
    State state;
    state.clipped = item.clipped;
    state.clip = item.clip;
    const ui::Sprite* sprite = image.sprite();
    // Without a sprite the white texture stands in, so the image shows as its plain colour.
    const Region region = sprite != nullptr ? SpriteRegion(m_Textures, sprite->texture, sprite->rect)
                                            : Region{m_Textures.White().id, 0, 1, 0, 1, 1, 1};
    state.texture = region.texture;
    if (const auto* extra = image.gameObject().GetComponent<ui::GraphicMaterial>()) {
        if (const Material* material = extra->sharedMaterial()) {
            color = Multiply(color, material->color);
            if (ui::GraphicMaterial::IsSpotlight(*material)) {
                // The spotlight is given in canvas units relative to the root canvas's position,
                // while the shader compares framebuffer pixels. With the canvas at (400, 300), a
                // scale of 2, _Center (10, -5) and _Slider 50, the circle lies at (420, 290) with
                // radius 100.
                ui::Canvas* canvas = item.canvas != nullptr ? item.canvas->rootCanvas() : nullptr;
                const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
                const Vector3 centre = canvas != nullptr
                                           ? canvas->transform().Position()
                                           : Vector3(static_cast<float>(Screen::width()) * 0.5f,
                                                     static_cast<float>(Screen::height()) * 0.5f, 0);
                const Vector4 c = material->GetVector("_Center");
                state.mode = Mode::Spotlight;
                state.center = Vector2(centre.x + c.x * scale, centre.y + c.y * scale);
                state.radius = material->GetFloat("_Slider") * scale;
            }
        }
    }
    // Tested after the material's colour is multiplied in, because that can be what brings the
    // alpha to zero.
    if (color.a <= 0.0f) return;
    // Must come before any corner is queued: corners carry no state of their own and are drawn
    // with whatever is current at the next Flush.
    SetState(state);

    const Rect dr = image.DrawRect();
    if (dr.width <= 0 || dr.height <= 0) return;
    // Maps a local point to the texture by its place in the whole draw rectangle, so a partial
    // fill crops the picture instead of squeezing it. The size check above keeps both divisors
    // positive.
    const auto uvAt = [&](float x, float y) {
        const float s = (x - dr.x) / dr.width;
        const float t = (y - dr.y) / dr.height;
        return Vector2(region.u0 + s * (region.u1 - region.u0),
                       region.vBottom + t * (region.vTop - region.vBottom));
    };

    if (image.type() == ui::Image::Type::Filled && image.fillMethod() == ui::Image::FillMethod::Radial360) {
        Vector2 polygon[7];
        const int n = image.FillPolygon(polygon);
        // Fans out from the first point: 5 points make 3 triangles, and fewer than 3 make none.
        for (int i = 1; i + 1 < n; ++i) {
            Triangle(Apply(toWorld, polygon[0].x, polygon[0].y), Apply(toWorld, polygon[i].x, polygon[i].y),
                     Apply(toWorld, polygon[i + 1].x, polygon[i + 1].y), uvAt(polygon[0].x, polygon[0].y),
                     uvAt(polygon[i].x, polygon[i].y), uvAt(polygon[i + 1].x, polygon[i + 1].y), color);
        }
        return;
    }

    if (image.type() == ui::Image::Type::Sliced && sprite != nullptr &&
        (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 || sprite->border.w > 0)) {
        // Borders keep their pixel size; when they do not fit they shrink together.
        float left = sprite->border.x, bottom = sprite->border.y, right = sprite->border.z,
              top = sprite->border.w;
        // With borders of 30 and 30 in a width of 40 the factor is 2/3, so each side takes 20 and
        // the middle column shrinks to nothing.
        const float fitX = left + right > dr.width ? dr.width / (left + right) : 1.0f;
        const float fitY = bottom + top > dr.height ? dr.height / (bottom + top) : 1.0f;
        const float xs[4] = {dr.x, dr.x + left * fitX, dr.xMax() - right * fitX, dr.xMax()};
        const float ys[4] = {dr.y, dr.y + bottom * fitY, dr.yMax() - top * fitY, dr.yMax()};
        // Texture coordinates use the unshrunk borders, so a squeezed corner still shows its whole
        // picture, only smaller.
        const float us[4] = {region.u0, region.u0 + left / region.width, region.u1 - right / region.width,
                             region.u1};
        // Runs from the bottom edge up like ys, so v falls from vBottom towards vTop.
        const float vs[4] = {region.vBottom, region.vBottom - bottom / region.height,
                             region.vTop + top / region.height, region.vTop};
        for (int iy = 0; iy < 3; ++iy) {
            for (int ix = 0; ix < 3; ++ix) {
                // Cells without area, such as the column of a zero border or a squeezed-out
                // middle, are left out.
                if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
                const Vector3 p[4] = {Apply(toWorld, xs[ix], ys[iy]), Apply(toWorld, xs[ix], ys[iy + 1]),
                                      Apply(toWorld, xs[ix + 1], ys[iy + 1]),
                                      Apply(toWorld, xs[ix + 1], ys[iy])};
                const Vector2 uv[4] = {
                    {us[ix], vs[iy]}, {us[ix], vs[iy + 1]}, {us[ix + 1], vs[iy + 1]}, {us[ix + 1], vs[iy]}};
                Quad(p, uv, color);
            }
        }
        return;
    }

    const Rect r = image.FilledRect();
    if (r.width <= 0 || r.height <= 0) return;
    const Vector3 p[4] = {Apply(toWorld, r.x, r.y), Apply(toWorld, r.x, r.yMax()),
                          Apply(toWorld, r.xMax(), r.yMax()), Apply(toWorld, r.xMax(), r.y)};
    const Vector2 uv[4] = {uvAt(r.x, r.y), uvAt(r.x, r.yMax()), uvAt(r.xMax(), r.yMax()),
                           uvAt(r.xMax(), r.y)};
    Quad(p, uv, color);
}

int UiRenderer::AtlasResets() const {
    return m_Atlas.Resets();
}

int UiRenderer::WorldRasterSize(float pixels) {
    // Written as a negation so that NaN, which fails every comparison, also ends here instead of
    // reaching the logarithm.
    if (!(pixels > 1.0f)) return 1;
    if (pixels <= 32.0f) return static_cast<int>(std::lround(pixels));  // a pixel matters to small text
    constexpr float kStep = 1.06f;
    // Rounds to the nearest whole power of the step. Sizes 100 and 102 both land on step 79 and
    // give 100, while 104 lands on step 80 and gives 106, before the upper limit applies.
    const float steps = std::round(std::log(pixels) / std::log(kStep));
    return std::clamp(static_cast<int>(std::lround(std::pow(kStep, steps))), 1, GlyphAtlas::kMaxPixelSize);
}

// Walks the laid-out glyphs and queues one quad for each visible one. The base state brings the
// clip; texture and mode are set per glyph, so inline sprites split the batch where they occur and
// the painting order holds.
void UiRenderer::DrawText(const ui::Text& text, float alpha, const Matrix4& toWorld, float pixelsPerUnit,
                          State base, bool inWorld) {
    const ui::TextLayout& layout = text.textLayout();
    const std::vector<ui::TextRun>& runs = text.runs();
    const Color plain = text.EffectiveColor(alpha);
    const Color& tint = text.tint();
    const ui::SpriteSheet* sheet = text.spriteAsset();
    for (const ui::TextGlyph& g : layout.glyphs) {
        // An index outside the runs means no run, and the glyph falls back to the label's own
        // colour.
        const ui::TextRun* run = g.run >= 0 && g.run < static_cast<int>(runs.size())
                                     ? &runs[static_cast<std::size_t>(g.run)]
                                     : nullptr;
        if (g.IsSprite()) {
            const ui::SpriteSheet::Frame* frame = sheet != nullptr ? sheet->Get(g.spriteIndex) : nullptr;
            if (frame == nullptr || g.width <= 0 || g.height <= 0) continue;
            const Region region = SpriteRegion(m_Textures, sheet->texture, frame->rect);
            State state = base;
            state.texture = region.texture;
            SetState(state);
            const float x0 = g.position.x, x1 = g.position.x + g.width;
            const float y0 = g.position.y + g.bottom, y1 = y0 + g.height;
            const Vector3 p[4] = {Apply(toWorld, x0, y0), Apply(toWorld, x0, y1), Apply(toWorld, x1, y1),
                                  Apply(toWorld, x1, y0)};
            const Vector2 uv[4] = {{region.u0, region.vBottom},
                                   {region.u0, region.vTop},
                                   {region.u1, region.vTop},
                                   {region.u1, region.vBottom}};
            // An inline picture keeps its own colours and takes only the label's final alpha.
            Quad(p, uv, Color{1, 1, 1, plain.a});
            continue;
        }
        Color color = plain;
        // A run's colour replaces the label's; the label's, the tint's and the groups' alpha still apply.
        if (run != nullptr && run->hasColor)
            color = {run->color.r * tint.r, run->color.g * tint.g, run->color.b * tint.b,
                     run->color.a * plain.a};
        if (color.a <= 0.0f || g.size <= 0.0f) continue;
        // Line breaks and other control characters have no picture; the font's would be a box.
        if (g.codepoint < 0x20 || g.codepoint == 0x7F) continue;
        // Canvas text is rasterised at its rounded on-screen size for sharpness; world text uses
        // the coarser steps, since its size changes as the camera moves.
        const int pixelSize = inWorld ? WorldRasterSize(g.size * pixelsPerUnit)
                                      : std::clamp(static_cast<int>(std::lround(g.size * pixelsPerUnit)), 1,
                                                   GlyphAtlas::kMaxPixelSize);
        const GlyphAtlas::Glyph* glyph =
            m_Atlas.Get(g.bold ? ui::FontStyle::Bold : ui::FontStyle::Normal, g.codepoint, pixelSize);
        // Skipping a glyph doesn't shift its neighbours, as their positions come from the layout.
        if (glyph == nullptr || !glyph->hasPixels) continue;
        // Scales the raster back to the layout's size, absorbing any rounding of pixelSize. Size
        // 20 rasterised at 40 gives 0.5, so a bitmap 30 pixels wide covers 15 units.
        const float k = g.size / static_cast<float>(pixelSize);  // local units per raster pixel
        const float left = g.position.x + static_cast<float>(glyph->xOffset) * k;
        // The glyph's offset counts downwards and the layout upwards, hence the subtraction: an
        // offset of -28 at k = 0.5 puts the top 14 units above g.position.y.
        const float top = g.position.y - static_cast<float>(glyph->yOffset) * k;
        const float right = left + static_cast<float>(glyph->width) * k;
        const float bottom = top - static_cast<float>(glyph->height) * k;
        State state = base;
        state.texture = m_Atlas.Texture();
        state.mode = Mode::AlphaOnly;
        SetState(state);
        const Vector3 p[4] = {Apply(toWorld, left, bottom), Apply(toWorld, left, top),
                              Apply(toWorld, right, top), Apply(toWorld, right, bottom)};
        const Vector2 uv[4] = {
            {glyph->u0, glyph->v1}, {glyph->u0, glyph->v0}, {glyph->u1, glyph->v0}, {glyph->u1, glyph->v1}};
        Quad(p, uv, color);
        ++m_Glyphs;
    }
}

void UiRenderer::DrawWorldLabels(const std::vector<ui::Text*>& labels, const Camera& camera,
                                 const Matrix4& viewProjection) {
    if (labels.empty()) return;
    const Transform& eye = camera.transform();
    const Vector3 right = eye.Right(), up = eye.Up(), forward = eye.Forward();
    const float height = static_cast<float>(std::max(1, Screen::height()));
    // Labels are tested against depth but don't write it, so the scene must already be in the
    // depth buffer to hide them, and overlapping labels blend in list order.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    Begin(viewProjection);
    for (const ui::Text* text : labels) {
        if (!text->IsActiveAndEnabled()) continue;
        if ((camera.cullingMask & (1 << text->gameObject().Layer())) == 0) continue;
        const Transform& t = text->transform();
        const Vector3 position = t.Position();
        // Distance along the viewing direction, not straight to the eye. It divides in the
        // perspective size below, so labels at or behind the near plane are dropped before it can
        // be zero or negative.
        const float depth = glm::dot(position - eye.Position(), forward);
        if (!camera.orthographic && depth <= camera.nearClipPlane) continue;
        const Vector3 scale = t.LossyScale();
        // The label's plane faces the camera; its own rotation is ignored, its scale kept.
        const Matrix4 toWorld(Vector4(right * scale.x, 0.0f), Vector4(up * scale.y, 0.0f),
                              Vector4(forward * scale.z, 0.0f), Vector4(position, 1.0f));
        // Screen pixels per world unit at the label's depth. With a height of 1080, a 60 degree
        // field of view and depth 10 this is 1080 / (20 * 0.577), about 93.5; an orthographic size
        // of 5 gives 108 at any depth.
        const float pixelsPerWorld =
            camera.orthographic ? height / (2.0f * std::max(camera.orthographicSize, 1e-3f))
                                : height / (2.0f * depth * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
        const float alpha = ui::CanvasGroup::Inherited(text->gameObject()).alpha;
        // A mirrored label has a negative scale, but its raster size must stay positive.
        DrawText(*text, alpha, toWorld, pixelsPerWorld * std::abs(scale.y), State{}, true);
    }
    Flush();
    glDisable(GL_BLEND);
}

void UiRenderer::SetState(const State& state) {
    if (state == m_State) return;
    // The queued corners belong to the old state, so they must be drawn before it is replaced.
    Flush();
    m_State = state;
}

void UiRenderer::Quad(const Vector3 (&p)[4], const Vector2 (&uv)[4], const Color& c) {
    // Both triangles share the diagonal from p[0] to p[2]. Without an index buffer those two
    // corners are stored twice, six per quad.
    Triangle(p[0], p[1], p[2], uv[0], uv[1], uv[2], c);
    Triangle(p[0], p[2], p[3], uv[0], uv[2], uv[3], c);
}

void UiRenderer::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector2& ua,
                          const Vector2& ub, const Vector2& uc, const Color& color) {
    m_Vertices.push_back({a.x, a.y, a.z, ua.x, ua.y, color.r, color.g, color.b, color.a});
    m_Vertices.push_back({b.x, b.y, b.z, ub.x, ub.y, color.r, color.g, color.b, color.a});
    m_Vertices.push_back({c.x, c.y, c.z, uc.x, uc.y, color.r, color.g, color.b, color.a});
}

// Draws everything queued under the current state and empties the batch. Calling it with nothing
// queued does nothing and counts no draw.
void UiRenderer::Flush() {
    if (m_Vertices.empty()) return;
    const GlShader& shader = m_State.mode == Mode::Spotlight ? m_Spotlight : m_Shader;
    shader.Use();
    // Uniform values belong to a program, so they are set again for whichever of the two is in
    // use.
    glUniformMatrix4fv(shader.Uniform("u_Matrix"), 1, GL_FALSE, &m_Matrix[0][0]);
    glUniform1i(shader.Uniform("u_Texture"), 0);
    if (m_State.mode == Mode::Spotlight) {
        glUniform2f(shader.Uniform("u_Center"), m_State.center.x, m_State.center.y);
        glUniform1f(shader.Uniform("u_Radius"), m_State.radius);
    } else {
        glUniform1f(shader.Uniform("u_AlphaOnly"), m_State.mode == Mode::AlphaOnly ? 1.0f : 0.0f);
    }
    if (m_State.clipped) {
        glEnable(GL_SCISSOR_TEST);
        // Rounds outwards so that partly covered edge pixels stay visible: a clip from 10.4 to
        // 20.2 becomes 10 to 21, 11 pixels wide. Negative sizes are held at 0 because glScissor
        // rejects them.
        const int x0 = static_cast<int>(std::floor(m_State.clip.x));
        const int y0 = static_cast<int>(std::floor(m_State.clip.y));
        const int x1 = static_cast<int>(std::ceil(m_State.clip.xMax()));
        const int y1 = static_cast<int>(std::ceil(m_State.clip.yMax()));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        // The scissor of an earlier clipped batch would otherwise still apply.
        glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, m_State.texture != 0 ? m_State.texture : m_Textures.White().id);
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    // Replaces the buffer's whole storage, so the driver need not wait for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Vertices.size() * sizeof(Vertex)),
                 m_Vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Vertices.size()));
    glBindVertexArray(0);
    ++m_DrawCalls;
    m_Renderer.CountDraw(static_cast<int>(m_Vertices.size() / 3));
    m_Vertices.clear();
}

}  // namespace engine::gl
