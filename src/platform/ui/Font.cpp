#include "platform/ui/Font.h"

// The implementation comes from the system's stb library, which Dear ImGui's font atlas links
// too: a second copy compiled here would carry stb_truetype's fallback rectangle packer, whose
// context the atlas then hands to the real packer (a division by zero on the first F1).
#include <stb_truetype.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace engine::ui {

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    // Per codepoint: glyph index and advance in font units. Filled on first use.
    struct Glyph {
        int index = 0;
        int advance = 0;
    };
    mutable std::unordered_map<char32_t, Glyph> glyphs;
    mutable std::unordered_map<std::uint64_t, int> kerning;

    const Glyph& Find(char32_t codepoint) const {
        auto it = glyphs.find(codepoint);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info, g.index, &g.advance, &lsb);
        return glyphs.emplace(codepoint, g).first->second;
    }
};

namespace {

// The world's fonts: loaded once per file, and each face searched once (a missing font is reported
// once, not once per label per frame). Null without a world.
struct FontCache {
    std::map<std::string, std::unique_ptr<Font>> fonts;
    std::map<FontStyle, std::string> located;
    std::set<FontStyle> reported;
};

FontCache* Cache() {
    EngineServices* const services = detail::CurrentServices();
    return services != nullptr ? &services->services.Get<FontCache>() : nullptr;
}

bool ValidSize(float pixelSize) {
    return pixelSize > 0.0f && std::isfinite(pixelSize);
}

// Codepoints beyond Unicode would be read as negative ints by the font library.
bool ValidCodepoint(char32_t c) {
    return c <= 0x10FFFF;
}

std::string FindUnder(const std::filesystem::path& root, std::string_view fileName) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return {};
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(root, options, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path().string();
    }
    return {};
}

}  // namespace

Font::Font(std::string path) : m_Path(std::move(path)), m_Impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

const char* Font::FileNameOf(FontStyle style) {
    return style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

std::string Font::Locate(std::string_view fileName) {
    std::error_code ec;
    const std::string assets = Paths::AssetsDirectory();
    if (!assets.empty()) {
        const std::filesystem::path shipped = std::filesystem::path(assets) / "Fonts" / fileName;
        if (std::filesystem::is_regular_file(shipped, ec)) return shipped.string();
    }
    const std::filesystem::path debian = std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName;
    if (std::filesystem::is_regular_file(debian, ec)) return debian.string();
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        std::string found = FindUnder(root, fileName);
        if (!found.empty()) return found;
    }
    return {};
}

const Font* Font::Default(FontStyle style) {
    const char* fileName = FileNameOf(style);
    FontCache* const cache = Cache();
    if (cache == nullptr) return nullptr;
    auto it = cache->located.find(style);
    if (it == cache->located.end()) it = cache->located.emplace(style, Locate(fileName)).first;
    if (it->second.empty()) {
        if (cache->reported.insert(style).second) {
            Log::Error(
                std::string("Font ") + fileName +
                " not found (looked in the assets' Fonts folder, /usr/share/fonts/truetype/dejavu and the "
                "system font folders); install the Debian package fonts-dejavu-core");
        }
        return nullptr;
    }
    return Load(it->second);
}

const Font* Font::Load(const std::string& path) {
    FontCache* const fontCache = Cache();
    if (fontCache == nullptr) return nullptr;
    auto& cache = fontCache->fonts;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();

    std::unique_ptr<Font> font(new Font(path));
    std::ifstream in(path, std::ios::binary);
    if (in) font->m_Impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Impl& impl = *font->m_Impl;
    const int offset = impl.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl.data.data(), 0);
    if (offset < 0 || stbtt_InitFont(&impl.info, impl.data.data(), offset) == 0) {
        Log::Error("Font '" + path + "' could not be read as a TrueType font");
        cache.emplace(path, nullptr);
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl.info, &impl.ascent, &impl.descent, &impl.lineGap);
    return cache.emplace(path, std::move(font)).first->second.get();
}

float Font::Scale(float pixelSize) const {
    return ValidSize(pixelSize) ? stbtt_ScaleForMappingEmToPixels(&m_Impl->info, pixelSize) : 0.0f;
}

float Font::Ascent(float pixelSize) const {
    return static_cast<float>(m_Impl->ascent) * Scale(pixelSize);
}
float Font::Descent(float pixelSize) const {
    return static_cast<float>(m_Impl->descent) * Scale(pixelSize);
}
float Font::LineGap(float pixelSize) const {
    return static_cast<float>(m_Impl->lineGap) * Scale(pixelSize);
}

float Font::LineHeight(float pixelSize) const {
    return static_cast<float>(m_Impl->ascent - m_Impl->descent + m_Impl->lineGap) * Scale(pixelSize);
}

float Font::Advance(char32_t codepoint, float pixelSize) const {
    if (!ValidCodepoint(codepoint)) codepoint = 0xFFFD;
    return static_cast<float>(m_Impl->Find(codepoint).advance) * Scale(pixelSize);
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) const {
    if (!ValidCodepoint(left) || !ValidCodepoint(right)) return 0.0f;
    const std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
    auto it = m_Impl->kerning.find(key);
    if (it == m_Impl->kerning.end()) {
        const int units =
            stbtt_GetGlyphKernAdvance(&m_Impl->info, m_Impl->Find(left).index, m_Impl->Find(right).index);
        it = m_Impl->kerning.emplace(key, units).first;
    }
    return static_cast<float>(it->second) * Scale(pixelSize);
}

bool Font::HasGlyph(char32_t codepoint) const {
    return ValidCodepoint(codepoint) && m_Impl->Find(codepoint).index != 0;
}

bool Font::Rasterize(char32_t codepoint, float pixelSize, GlyphBitmap& out) const {
    out = GlyphBitmap{};
    if (!ValidSize(pixelSize)) return false;
    if (!ValidCodepoint(codepoint)) codepoint = 0xFFFD;
    const float scale = Scale(pixelSize);
    const int glyph = m_Impl->Find(codepoint).index;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&m_Impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return false;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.xOffset = x0;
    out.yOffset = y0;
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    stbtt_MakeGlyphBitmap(&m_Impl->info, out.pixels.data(), out.width, out.height, out.width, scale, scale,
                          glyph);
    return true;
}

}  // namespace engine::ui
