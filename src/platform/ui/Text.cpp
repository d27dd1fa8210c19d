#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ContentEnums.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"

namespace engine::ui {

namespace {

// Sizes come from content and code alike; a negative or NaN size would poison every metric.
float SaneSize(float size) {
    return std::isfinite(size) && size > 0.0f ? size : 0.0f;
}

constexpr float kFitSlack = 0.01f;

}  // namespace

void Text::SetText(std::string text) {
    if (text == m_Text) return;
    m_Text = std::move(text);
    Changed();
}

void Text::SetText(const char* text) {
    if (text == nullptr) text = "";
    if (m_Text == text) return;
    m_Text.assign(text);
    Changed();
}

void Text::SetFontSize(float size) {
    m_FontSize = size;
    Changed();
}

void Text::SetFontStyle(FontStyle style) {
    m_FontStyle = style;
    Changed();
}

void Text::SetAlignment(TextAnchor alignment) {
    m_Alignment = alignment;
    Changed();
}

void Text::SetWordWrapping(bool value) {
    m_WordWrapping = value;
    Changed();
}

void Text::SetRichText(bool value) {
    m_RichText = value;
    Changed();
}

void Text::SetAutoSize(bool value) {
    m_AutoSize = value;
    Changed();
}

void Text::SetFontSizeMin(float size) {
    m_FontSizeMin = size;
    Changed();
}

void Text::SetFontSizeMax(float size) {
    m_FontSizeMax = size;
    Changed();
}

void Text::SetLineSpacing(float spacing) {
    m_LineSpacing = spacing;
    Changed();
}

void Text::SetSpriteAsset(SpriteSheet* sheet) {
    m_SpriteAsset = sheet;
    Changed();
}

const Font* Text::font() const {
    return Font::Default(m_FontStyle);
}

const std::vector<TextRun>& Text::runs() const {
    if (m_RunsVersion != m_Version) {
        const float size = SaneSize(m_FontSize);
        const bool bold = m_FontStyle == FontStyle::Bold;
        if (m_RichText) {
            RichText::Parse(m_Text, size, bold, m_Runs);
        } else {
            RichText::Plain(m_Text, size, bold, m_Runs);
        }
        m_RunsVersion = m_Version;
    }
    return m_Runs;
}

TextLayout::Settings Text::SettingsFor(const Rect& area, bool wrap, float sizeScale) const {
    TextLayout::Settings s;
    s.area = area;
    s.wrap = wrap;
    s.alignment = m_Alignment;
    s.lineSpacing = std::isfinite(m_LineSpacing) && m_LineSpacing > 0.0f ? m_LineSpacing : 1.0f;
    s.sizeScale = sizeScale;
    s.sprites = m_SpriteAsset.Get();
    s.regular = Font::Default(FontStyle::Normal);
    s.bold = Font::Default(FontStyle::Bold);
    return s;
}

bool Text::Fits(const Rect& area, float sizeScale) const {
    TextLayout::Build(runs(), SettingsFor(area, m_WordWrapping, sizeScale), m_Scratch);
    return m_Scratch.height <= area.height + kFitSlack && m_Scratch.width <= area.width + kFitSlack;
}

float Text::AutoSizeScale(const Rect& area) const {
    const float base = SaneSize(m_FontSize);
    if (base <= 0.0f) return 1.0f;
    const float a = SaneSize(m_FontSizeMin);
    const float b = SaneSize(m_FontSizeMax);
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    if (Fits(area, high / base)) return high / base;
    if (!Fits(area, low / base)) return low / base;
    // Bisection to a fraction of a pixel: fitting only gets easier as the size shrinks.
    float fits = low;
    float fails = high;
    for (int i = 0; i < 14 && fails - fits > 0.05f; ++i) {
        const float mid = 0.5f * (fits + fails);
        if (Fits(area, mid / base)) {
            fits = mid;
        } else {
            fails = mid;
        }
    }
    return fits / base;
}

const TextLayout& Text::textLayout() const {
    const Rect area = rectTransform().rect();
    if (m_LayoutVersion != m_Version || !(m_LayoutArea == area)) {
        m_LayoutScale = m_AutoSize ? AutoSizeScale(area) : 1.0f;
        TextLayout::Build(runs(), SettingsFor(area, m_WordWrapping, m_LayoutScale), m_Layout);
        m_LayoutVersion = m_Version;
        m_LayoutArea = area;
    }
    return m_Layout;
}

float Text::resolvedFontSize() const {
    textLayout();
    return SaneSize(m_FontSize) * m_LayoutScale;
}

float Text::preferredWidth() const {
    if (m_PreferredVersion != m_Version) {
        TextLayout::Build(runs(), SettingsFor(Rect{}, false, 1.0f), m_Scratch);
        m_PreferredWidth = m_Scratch.width;
        m_PreferredVersion = m_Version;
    }
    return m_PreferredWidth;
}

float Text::preferredHeight() const {
    const Rect area = rectTransform().rect();
    const float width = m_WordWrapping ? area.width : 0.0f;
    if (m_HeightVersion != m_Version || m_HeightForWidth != width) {
        TextLayout::Build(runs(), SettingsFor(Rect{0.0f, 0.0f, width, 0.0f}, m_WordWrapping, 1.0f),
                          m_Scratch);
        m_PreferredHeight = m_Scratch.height;
        m_HeightForWidth = width;
        m_HeightVersion = m_Version;
    }
    return m_PreferredHeight;
}

FieldList Text::ContentFields() {
    return {MakeField<Text>("color", &Text::m_Color),
            MakeField<Text>("raycastTarget", &Text::m_RaycastTarget),
            MakeField<Text>("text", &Text::m_Text),
            MakeField<Text>("fontSize", &Text::m_FontSize),
            MakeField<Text>("fontStyle", &Text::m_FontStyle),
            MakeField<Text>("alignment", &Text::m_Alignment),
            MakeField<Text>("wordWrapping", &Text::m_WordWrapping),
            MakeField<Text>("richText", &Text::m_RichText),
            MakeField<Text>("autoSize", &Text::m_AutoSize),
            MakeField<Text>("fontSizeMin", &Text::m_FontSizeMin),
            MakeField<Text>("fontSizeMax", &Text::m_FontSizeMax),
            MakeField<Text>("lineSpacing", &Text::m_LineSpacing),
            MakeField<Text>("spriteAsset", &Text::m_SpriteAsset)};
}

}  // namespace engine::ui

CROWDBUS_REGISTER_COMPONENT(engine::ui::Text, engine::ui::Text::ContentFields())
