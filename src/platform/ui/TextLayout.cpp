#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <limits>

#include "platform/ui/Font.h"
#include "platform/ui/SpriteSheet.h"
#include "platform/ui/Utf8.h"

namespace engine::ui {

namespace {

bool IsSpace(const TextGlyph& g) {
    return g.codepoint == ' ' || g.codepoint == '\t' || g.codepoint == 0x3000;
}
bool IsNewline(const TextGlyph& g) {
    return g.codepoint == '\n';
}

class Builder {
public:
    Builder(const TextLayout::Settings& settings, TextLayout& out)
        : m_Settings(settings),
          m_Out(out),
          m_Bold(settings.bold != nullptr ? settings.bold : settings.regular) {}

    void Run(const std::vector<TextRun>& runs) {
        MakeGlyphs(runs);
        BreakLines();
        Place();
    }

private:
    const Font& FontOf(const TextGlyph& g) const { return g.bold ? *m_Bold : *m_Settings.regular; }

    void MakeGlyphs(const std::vector<TextRun>& runs) {
        char32_t previous = 0;
        const Font* previousFont = nullptr;
        float previousSize = 0.0f;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const TextRun& run = runs[r];
            TextGlyph g;
            g.run = static_cast<int>(r);
            g.size = std::max(0.0f, run.size * m_Settings.sizeScale);
            g.bold = run.bold;
            const Font& font = FontOf(g);
            if (run.IsSprite()) {
                AddSprite(g, run.spriteIndex, font);
                previous = 0;
                continue;
            }
            std::size_t pos = 0;
            while (pos < run.text.size()) {
                const char32_t c = NextCodepoint(run.text, pos);
                if (c == '\r') continue;
                TextGlyph glyph = g;
                glyph.codepoint = c;
                if (c == '\n') {
                    glyph.advance = 0.0f;
                } else if (c == '\t') {
                    glyph.advance = 4.0f * font.Advance(' ', glyph.size);
                } else {
                    glyph.advance = font.Advance(c, glyph.size);
                    if (previous != 0 && previousFont == &font && previousSize == glyph.size)
                        glyph.kerning = font.Kerning(previous, c, glyph.size);
                }
                m_Out.glyphs.push_back(glyph);
                previous = (c == '\n' || c == '\t') ? 0 : c;
                previousFont = &font;
                previousSize = glyph.size;
            }
        }
    }

    void AddSprite(TextGlyph g, int index, const Font& font) {
        const SpriteSheet* sheet = m_Settings.sprites;
        const SpriteSheet::Frame* frame = sheet != nullptr ? sheet->Get(index) : nullptr;
        g.spriteIndex = index;
        g.height = g.size * (sheet != nullptr ? sheet->scale : 1.0f);
        // Without a known picture the sprite keeps a square's room, so text does not jump when it loads.
        g.width =
            frame != nullptr && frame->rect.w > 0.0f ? g.height * frame->rect.z / frame->rect.w : g.height;
        g.bottom = font.Descent(g.size);
        g.advance = g.width;
        m_Out.glyphs.push_back(g);
    }

    float Step(std::size_t i, std::size_t lineStart) const {
        const TextGlyph& g = m_Out.glyphs[i];
        return g.advance + (i > lineStart ? g.kerning : 0.0f);
    }

    void BreakLines() {
        const std::size_t n = m_Out.glyphs.size();
        if (n == 0) return;
        const float limit = m_Settings.wrap ? m_Settings.area.width : std::numeric_limits<float>::infinity();
        std::size_t start = 0;
        std::size_t lastBreak = 0;  // first glyph after the latest space of this line; 0 = none
        float x = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const TextGlyph& g = m_Out.glyphs[i];
            if (IsNewline(g)) {
                EndLine(start, i + 1);
                start = i + 1;
                lastBreak = 0;
                x = 0.0f;
                continue;
            }
            // A little slack so a text measured to fit its own preferred width never wraps.
            if (!IsSpace(g) && i > start && x + Step(i, start) > limit + 0.01f) {
                const std::size_t breakAt = lastBreak > start ? lastBreak : i;
                EndLine(start, breakAt);
                start = breakAt;
                lastBreak = 0;
                x = 0.0f;
                for (std::size_t k = start; k < i; ++k) x += Step(k, start);
            }
            x += Step(i, start);
            if (IsSpace(g)) lastBreak = i + 1;
        }
        if (start < n || IsNewline(m_Out.glyphs.back())) EndLine(start, n);
    }

    void EndLine(std::size_t first, std::size_t end) {
        TextLine line;
        line.firstGlyph = static_cast<int>(first);
        line.glyphCount = static_cast<int>(end - first);
        std::size_t visibleEnd = end;
        while (visibleEnd > first &&
               (IsSpace(m_Out.glyphs[visibleEnd - 1]) || IsNewline(m_Out.glyphs[visibleEnd - 1])))
            --visibleEnd;
        for (std::size_t k = first; k < visibleEnd; ++k) line.width += Step(k, first);

        // An empty line (after a final line break) takes the metrics of that break.
        const std::size_t metricsFrom = first < end ? first : end - 1;
        float lineHeight = 0.0f;
        line.ascent = -std::numeric_limits<float>::infinity();
        line.descent = std::numeric_limits<float>::infinity();
        for (std::size_t k = metricsFrom; k < end; ++k) {
            const TextGlyph& g = m_Out.glyphs[k];
            const Font& font = FontOf(g);
            float ascent = font.Ascent(g.size);
            float descent = font.Descent(g.size);
            if (g.IsSprite()) {
                ascent = std::max(ascent, g.bottom + g.height);
                descent = std::min(descent, g.bottom);
            }
            line.ascent = std::max(line.ascent, ascent);
            line.descent = std::min(line.descent, descent);
            lineHeight = std::max(lineHeight, font.LineHeight(g.size));
        }
        line.height = std::max(lineHeight * m_Settings.lineSpacing, line.ascent - line.descent);
        m_Out.lines.push_back(line);
    }

    void Place() {
        float total = 0.0f;
        float widest = 0.0f;
        for (const TextLine& line : m_Out.lines) {
            total += line.height;
            widest = std::max(widest, line.width);
        }
        m_Out.width = widest;
        m_Out.height = total;

        const Rect& area = m_Settings.area;
        const float fromTop = VerticalFractionFromTop(m_Settings.alignment);
        float top = area.yMax() - (area.height - total) * fromTop;
        const float across = HorizontalFraction(m_Settings.alignment);
        for (std::size_t l = 0; l < m_Out.lines.size(); ++l) {
            TextLine& line = m_Out.lines[l];
            line.baseline = top - line.ascent;
            const std::size_t first = static_cast<std::size_t>(line.firstGlyph);
            float pen = area.x + (area.width - line.width) * across;
            for (std::size_t k = first; k < first + static_cast<std::size_t>(line.glyphCount); ++k) {
                TextGlyph& g = m_Out.glyphs[k];
                if (k > first) pen += g.kerning;
                g.position = {pen, line.baseline};
                g.line = static_cast<int>(l);
                pen += g.advance;
            }
            top -= line.height;
        }
    }

    const TextLayout::Settings& m_Settings;
    TextLayout& m_Out;
    const Font* m_Bold;
};

}  // namespace

void TextLayout::Clear() {
    glyphs.clear();
    lines.clear();
    width = 0.0f;
    height = 0.0f;
}

void TextLayout::Build(const std::vector<TextRun>& runs, const Settings& settings, TextLayout& out) {
    out.Clear();
    if (settings.regular == nullptr) return;
    Builder(settings, out).Run(runs);
}

}  // namespace engine::ui
