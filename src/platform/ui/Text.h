#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/SpriteSheet.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextRun.h"

namespace engine::ui {

// A label: rich text (see RichText.h for the tags) in DejaVu Sans, laid out in its rectangle with
// word wrapping and alignment. Measured with the real font, so preferred sizes drive content size
// fitters and layout groups. Inline "<sprite=N>" pictures come from the label's sprite sheet.
class Text final : public Graphic, public ILayoutElement {
public:
    const std::string& text() const { return m_Text; }
    void SetText(std::string text);
    // The same, copied into the label's own storage: a label that changes often (a counter)
    // then reuses its capacity instead of taking a new block each time.
    void SetText(const char* text);
    // Pixel size of the em in canvas units.
    float fontSize() const { return m_FontSize; }
    void SetFontSize(float size);
    FontStyle fontStyle() const { return m_FontStyle; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor alignment);
    bool wordWrapping() const { return m_WordWrapping; }
    void SetWordWrapping(bool value);
    bool richText() const { return m_RichText; }
    void SetRichText(bool value);
    // Shrinks (or grows) the whole label to the largest size in [fontSizeMin, fontSizeMax] that fits.
    bool autoSize() const { return m_AutoSize; }
    void SetAutoSize(bool value);
    float fontSizeMin() const { return m_FontSizeMin; }
    void SetFontSizeMin(float size);
    float fontSizeMax() const { return m_FontSizeMax; }
    void SetFontSizeMax(float size);
    float lineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    SpriteSheet* spriteAsset() const { return m_SpriteAsset.Get(); }
    void SetSpriteAsset(SpriteSheet* sheet);

    // The face of the label's base style (a "<b>" run uses the bold face); null without fonts.
    const Font* font() const;
    // The styled runs of the text.
    const std::vector<TextRun>& runs() const;
    // The text laid out in the current rectangle: what the renderer draws.
    const TextLayout& textLayout() const;
    // The size the label is drawn at: fontSize, or what auto-sizing chose.
    float resolvedFontSize() const;

    // Unwrapped width of the widest line, and the height wrapped to the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;

    static FieldList ContentFields();

private:
    void Changed() {
        ++m_Version;
        LayoutChanged();
    }
    TextLayout::Settings SettingsFor(const Rect& area, bool wrap, float sizeScale) const;
    float AutoSizeScale(const Rect& area) const;
    bool Fits(const Rect& area, float sizeScale) const;

    std::string m_Text;
    float m_FontSize = 36.0f;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_WordWrapping = true;
    bool m_RichText = true;
    bool m_AutoSize = false;
    float m_FontSizeMin = 10.0f;
    float m_FontSizeMax = 72.0f;
    float m_LineSpacing = 1.0f;
    Ref<SpriteSheet> m_SpriteAsset;

    // Measurements are cached against a version that every setter moves on.
    std::uint64_t m_Version = 0;
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};
    mutable std::uint64_t m_RunsVersion = kNever;
    mutable std::vector<TextRun> m_Runs;
    mutable std::uint64_t m_PreferredVersion = kNever;
    mutable float m_PreferredWidth = 0.0f;
    mutable std::uint64_t m_HeightVersion = kNever;
    mutable float m_HeightForWidth = 0.0f;
    mutable float m_PreferredHeight = 0.0f;
    mutable std::uint64_t m_LayoutVersion = kNever;
    mutable Rect m_LayoutArea;
    mutable float m_LayoutScale = 1.0f;
    mutable TextLayout m_Layout;
    mutable TextLayout m_Scratch;
};

}  // namespace engine::ui
