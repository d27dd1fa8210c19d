#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

Vector2 Rotate(Vector2 v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Where a ray from the centre of the unit square, in direction d, leaves it.
Vector2 SquareBoundary(Vector2 d) {
    const float reach = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return Vector2(0.5f) + d * reach;
}

}  // namespace

void Image::SetSprite(Sprite* sprite) {
    // The sprite's size is the image's preferred size.
    if (m_Sprite.Get() != sprite) LayoutChanged();
    m_Sprite = sprite;
}

void Image::SetType(Type type) {
    if (m_Type != type) LayoutChanged();
    m_Type = type;
}

bool Image::SetSprite(const std::string& resourcePath) {
    Sprite* loaded = Resources::Load<Sprite>(resourcePath);
    SetSprite(loaded);
    if (loaded == nullptr)
        Log::Error("Image '" + gameObject().Name() + "': no sprite at '" + resourcePath + "'");
    return loaded != nullptr;
}

float Image::fillAmount() const {
    return std::isnan(m_FillAmount) ? 0.0f : Mathf::Clamp01(m_FillAmount);
}

void Image::SetFillAmount(float amount) {
    m_FillAmount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
}

int Image::fillOrigin() const {
    const int count = m_FillMethod == FillMethod::Radial360 ? 4 : 2;
    return m_FillOrigin >= 0 && m_FillOrigin < count ? m_FillOrigin : 0;
}

Rect Image::DrawRect() const {
    Rect r = rectTransform().rect();
    const Sprite* s = m_Sprite.Get();
    if (!m_PreserveAspect || s == nullptr || !s->HasSize() || r.width <= 0.0f || r.height <= 0.0f) return r;
    const Vector2 pivot = rectTransform().pivot();
    const float spriteRatio = s->size().x / s->size().y;
    if (spriteRatio > r.width / r.height) {
        const float height = r.width / spriteRatio;
        r.y += (r.height - height) * pivot.y;
        r.height = height;
    } else {
        const float width = r.height * spriteRatio;
        r.x += (r.width - width) * pivot.x;
        r.width = width;
    }
    return r;
}

Rect Image::FilledRect() const {
    Rect r = DrawRect();
    if (m_Type != Type::Filled || m_FillMethod == FillMethod::Radial360) return r;
    const float amount = fillAmount();
    const bool fromFarEdge = fillOrigin() == 1;
    if (m_FillMethod == FillMethod::Horizontal) {
        const float width = r.width * amount;
        if (fromFarEdge) r.x += r.width - width;
        r.width = width;
    } else {
        const float height = r.height * amount;
        if (fromFarEdge) r.y += r.height - height;
        r.height = height;
    }
    return r;
}

int Image::FillPolygon(Vector2 (&out)[7]) const {
    const Rect r = DrawRect();
    const auto place = [&r](Vector2 unit) {
        return Vector2(r.x + unit.x * r.width, r.y + unit.y * r.height);
    };
    const float amount = fillAmount();
    if (m_Type != Type::Filled || m_FillMethod != FillMethod::Radial360 || amount >= 1.0f) {
        out[0] = place({0.0f, 0.0f});
        out[1] = place({0.0f, 1.0f});
        out[2] = place({1.0f, 1.0f});
        out[3] = place({1.0f, 0.0f});
        return 4;
    }
    if (amount <= 0.0f) return 0;

    // Worked in the unit square, so the swept angle (and at 45 degree steps the area) is the fill
    // fraction whatever the rectangle's shape.
    static constexpr Vector2 kStart[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
    const Vector2 start = kStart[fillOrigin()];
    const float sign = m_FillClockwise ? -1.0f : 1.0f;
    const float sweep = amount * 2.0f * Mathf::PI;
    int count = 0;
    out[count++] = place({0.5f, 0.5f});
    out[count++] = place(SquareBoundary(start));
    for (int k = 0; k < 4; ++k) {
        const float cornerAngle = (2.0f * static_cast<float>(k) + 1.0f) * 0.25f * Mathf::PI;
        if (cornerAngle >= sweep) break;
        const Vector2 corner = SquareBoundary(Rotate(start, sign * cornerAngle));
        out[count++] = place({std::round(corner.x), std::round(corner.y)});
    }
    out[count++] = place(SquareBoundary(Rotate(start, sign * sweep)));
    return count;
}

float Image::preferredWidth() const {
    const Sprite* s = m_Sprite.Get();
    if (s == nullptr) return 0.0f;
    return m_Type == Type::Sliced ? s->border.x + s->border.z : s->size().x;
}

float Image::preferredHeight() const {
    const Sprite* s = m_Sprite.Get();
    if (s == nullptr) return 0.0f;
    return m_Type == Type::Sliced ? s->border.y + s->border.w : s->size().y;
}

FieldList Image::ContentFields() {
    return {MakeField<Image>("color", &Image::m_Color),
            MakeField<Image>("raycastTarget", &Image::m_RaycastTarget),
            MakeField<Image>("sprite", &Image::m_Sprite),
            MakeField<Image>("imageType", &Image::m_Type),
            MakeField<Image>("fillMethod", &Image::m_FillMethod),
            MakeField<Image>("fillAmount", &Image::m_FillAmount),
            MakeField<Image>("fillOrigin", &Image::m_FillOrigin),
            MakeField<Image>("fillClockwise", &Image::m_FillClockwise),
            MakeField<Image>("preserveAspect", &Image::m_PreserveAspect)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::Image, engine::ui::Image::ContentFields())
