#include "platform/fonts.h"

#include "platform/font_face.h"
#include "platform/font_outline.h"
#include "platform/font_registry.h"
#include "platform/font_system.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

namespace platform::fonts {

// Every member but the advance cache is fixed at construction; the cache and all FreeType calls
// on `face` are guarded by fontLock().
class Font {
public:
    // The last owner may let go on any thread; closing the face changes the FreeType library.
    ~Font() {
        std::lock_guard lock(fontLock());
        face.reset();
    }

    FontSpec spec;
    FacePtr face; // null only when the system has no usable font at all
    std::string family;
    double emX = 0, emY = 0; // em width and height in pixels
    FT_CharMap unicodeMap = nullptr, symbolMap = nullptr;
    win::TEXTMETRICW metrics{};
    LineDecoration underline{0, 1}, strikeOut{0, 1};
    mutable std::unordered_map<char32_t, int32_t> advances;
};

namespace {

// The em height for a height of 0: 12 points at 96 dots per inch.
constexpr double defaultEm = 16;
// Larger ems gain nothing: outline coordinates must fit 16.16 fixed point.
constexpr double maxEm = 16384;

int32_t roundPixels(double value) {
    return int32_t(std::lround(std::clamp(value, -2147483648.0, 2147483647.0)));
}

TT_OS2* os2Table(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF ? os2 : nullptr;
}

// Font units of the cell: winAscent + winDescent, as GDI sizes and measures text.
void cellUnits(FT_Face face, double& ascent, double& descent) {
    if (TT_OS2* os2 = os2Table(face); os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
        ascent = face->ascender;
        descent = -face->descender;
    } else {
        ascent = face->units_per_EM * 0.8;
        descent = face->units_per_EM * 0.2;
    }
}

FT_UInt glyphIndex(const Font& font, char32_t code) {
    if (font.unicodeMap && FT_Set_Charmap(font.face.get(), font.unicodeMap) == 0)
        if (FT_UInt index = FT_Get_Char_Index(font.face.get(), code)) return index;
    if (!font.symbolMap || FT_Set_Charmap(font.face.get(), font.symbolMap) != 0) return 0;
    if (FT_UInt index = FT_Get_Char_Index(font.face.get(), code)) return index;
    // Symbol fonts map their byte codes to the private area at 0xF000.
    return code <= 0xFF ? FT_Get_Char_Index(font.face.get(), 0xF000 + code) : 0;
}

int32_t hintedAdvance(const Font& font, FT_UInt index) {
    if (FT_Load_Glyph(font.face.get(), index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return 0;
    return int32_t((font.face->glyph->advance.x + 32) >> 6);
}

win::BYTE familyBits(FT_Face face, const TT_OS2* os2) {
    if (FT_IS_FIXED_WIDTH(face)) return win::FF_MODERN;
    if (!os2) return win::FF_DONTCARE;
    switch (os2->panose[0]) {
    case 2: // Latin text: serif styles 11 to 13 are the sans ones
        return os2->panose[1] >= 11 && os2->panose[1] <= 13 ? win::FF_SWISS : win::FF_ROMAN;
    case 3:
        return win::FF_SCRIPT;
    case 4:
        return win::FF_DECORATIVE;
    default:
        return win::FF_DONTCARE;
    }
}

void measure(Font& font) {
    FT_Face face = font.face.get();
    const double unitsPerEm = face->units_per_EM;
    const double scaleY = font.emY / unitsPerEm, scaleX = font.emX / unitsPerEm;
    TT_OS2* os2 = os2Table(face);
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));

    double ascent = 0, descent = 0;
    cellUnits(face, ascent, descent);
    win::TEXTMETRICW& tm = font.metrics;
    tm.tmHeight = roundPixels((ascent + descent) * scaleY);
    tm.tmAscent = roundPixels(ascent * scaleY);
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - roundPixels(font.emY));
    if (hhea) {
        // The line gap less what the cell already adds over the typographic ascent and descent.
        const double extra =
            hhea->Line_Gap - ((ascent + descent) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max(0, roundPixels(extra * scaleY));
    }
    tm.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0 ? roundPixels(os2->xAvgCharWidth * scaleX)
                                                      : hintedAdvance(font, glyphIndex(font, 'x'));
    tm.tmMaxCharWidth = roundPixels(face->max_advance_width * scaleX);
    tm.tmWeight = os2 && os2->usWeightClass
                      ? os2->usWeightClass
                      : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = os2 ? os2->usFirstCharIndex : 0x20;
    tm.tmLastChar = os2 ? os2->usLastCharIndex : 0xFF;
    tm.tmDefaultChar = os2 && os2->version >= 2 ? os2->usDefaultChar : 0;
    tm.tmBreakChar = os2 && os2->version >= 2 ? os2->usBreakChar : 0x20;
    tm.tmItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    tm.tmUnderlined = font.spec.underline ? 1 : 0;
    tm.tmStruckOut = font.spec.strikeOut ? 1 : 0;
    tm.tmPitchAndFamily =
        win::BYTE(win::TMPF_VECTOR | win::TMPF_TRUETYPE |
                  (FT_IS_FIXED_WIDTH(face) ? 0 : win::TMPF_FIXED_PITCH) | familyBits(face, os2));
    tm.tmCharSet = font.unicodeMap || !font.symbolMap ? win::ANSI_CHARSET : win::SYMBOL_CHARSET;

    if (post && post->underlineThickness > 0)
        font.underline = {roundPixels(-post->underlinePosition * scaleY),
                          std::max(1, roundPixels(post->underlineThickness * scaleY))};
    else
        font.underline = {std::max(1, roundPixels(font.emY / 10)),
                          std::max(1, roundPixels(font.emY / 14))};
    if (os2 && os2->yStrikeoutSize > 0)
        font.strikeOut = {roundPixels(-os2->yStrikeoutPosition * scaleY),
                          std::max(1, roundPixels(os2->yStrikeoutSize * scaleY))};
    else
        font.strikeOut = {-roundPixels(tm.tmAscent / 3.0), font.underline.thickness};
}

// The em in pixels that LOGFONT's height asks for, on FreeType's 1/64 pixel grid.
double emHeight(FT_Face face, int32_t height) {
    double em = defaultEm;
    if (height < 0) {
        em = -double(height);
    } else if (height > 0) {
        double ascent = 0, descent = 0;
        cellUnits(face, ascent, descent);
        em = double(height) * face->units_per_EM / (ascent + descent);
    }
    return std::round(std::clamp(em, 1.0, maxEm) * 64) / 64;
}

double emWidth(FT_Face face, int32_t width, double emY) {
    if (width == 0) return emY;
    TT_OS2* os2 = os2Table(face);
    const double naturalAverage =
        os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth * emY / face->units_per_EM : emY / 2;
    const double em = emY * std::abs(double(width)) / naturalAverage;
    return std::round(std::clamp(em, 1.0, maxEm) * 64) / 64;
}

FacePtr openFirst(const std::vector<FaceLocation>& candidates) {
    for (const FaceLocation& location : candidates)
        if (FacePtr face = openFace(location.path, location.index)) return face;
    return nullptr;
}

FacePtr findFace(const FontSpec& spec, int weight) {
    if (!spec.family.empty())
        if (auto registered = findRegisteredFace(spec.family, weight, spec.italic))
            if (FacePtr face = openFace(registered->path, registered->index)) return face;
    if (FacePtr face = openFirst(findSystemFaces(spec.family, weight, spec.italic))) return face;
    return openFirst(findSystemFaces("", weight, spec.italic));
}

std::shared_ptr<const Font> build(const FontSpec& spec) {
    auto font = std::make_shared<Font>();
    font->spec = spec;
    const int weight = spec.weight <= 0 ? 400 : spec.weight;
    font->face = findFace(spec, weight);
    if (!font->face) {
        font->emX = font->emY = defaultEm;
        font->metrics.tmHeight = roundPixels(defaultEm);
        font->metrics.tmAscent = font->metrics.tmHeight;
        return font;
    }
    FT_Face face = font->face.get();
    font->family = gdiFamilyNames(face).front();
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE && !font->unicodeMap)
            font->unicodeMap = face->charmaps[i];
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL && !font->symbolMap)
            font->symbolMap = face->charmaps[i];
    }
    font->emY = emHeight(face, spec.height);
    font->emX = emWidth(face, spec.width, font->emY);
    FT_Set_Char_Size(face, FT_F26Dot6(font->emX * 64), FT_F26Dot6(font->emY * 64), 72, 72);
    measure(*font);
    return font;
}

std::string cacheKey(const FontSpec& spec) {
    std::string key = foldCase(spec.family);
    for (int32_t value : {spec.height, spec.width, spec.escapement, spec.orientation, spec.weight,
                          int32_t(spec.italic), int32_t(spec.underline), int32_t(spec.strikeOut)}) {
        key += '\0';
        key += std::to_string(value);
    }
    return key;
}

// Fonts still in use by someone, so that selecting the same font again costs no lookup.
struct FontCache {
    std::map<std::string, std::weak_ptr<const Font>> fonts;
    // The fonts resolved last stay open even while no font object holds them: a document makes
    // and deletes a font object for every text, and would otherwise open the face and measure its
    // characters again each time.
    std::deque<std::shared_ptr<const Font>> recent;
    unsigned generation = 0;
};

constexpr size_t recentFonts = 8;

void keepRecent(FontCache& cache, const std::shared_ptr<const Font>& font) {
    if (!cache.recent.empty() && cache.recent.front() == font) return;
    std::erase(cache.recent, font);
    cache.recent.push_front(font);
    if (cache.recent.size() > recentFonts) cache.recent.pop_back();
}

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

// Loads the glyph unscaled and unhinted; null when the font lacks it.
const FT_Outline* loadOutline(const Font& font, FT_UInt index) {
    if (FT_Load_Glyph(font.face.get(), index,
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return nullptr;
    if (font.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    return &font.face->glyph->outline;
}

std::vector<OutlineContour> contoursOf(const Font& font, const FT_Outline& outline) {
    const double unitsPerEm = font.face->units_per_EM;
    return outlineContours(outline, font.emX / unitsPerEm, font.emY / unitsPerEm);
}

int32_t advanceOf(const Font& font, FT_UInt index, char32_t key) {
    if (auto found = font.advances.find(key); found != font.advances.end()) return found->second;
    const int32_t value = hintedAdvance(font, index);
    font.advances.emplace(key, value);
    return value;
}

// The black box is the control box of the transformed points, which is the ink's box wherever
// the outline has points at its extremes, as TrueType outlines are made.
win::GLYPHMETRICS glyphMetrics(const std::vector<OutlineContour>& contours, const OutlineMatrix& m,
                               int32_t advance) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const OutlineContour& contour : contours) {
        for (const OutlinePoint& p : contour) {
            const double x = m.m11 * p.x + m.m21 * p.y, y = m.m12 * p.x + m.m22 * p.y;
            minX = any ? std::min(minX, x) : x;
            maxX = any ? std::max(maxX, x) : x;
            minY = any ? std::min(minY, y) : y;
            maxY = any ? std::max(maxY, y) : y;
            any = true;
        }
    }
    const int32_t left = roundPixels(std::floor(minX)), right = roundPixels(std::ceil(maxX));
    const int32_t bottom = roundPixels(std::floor(minY)), top = roundPixels(std::ceil(maxY));
    win::GLYPHMETRICS gm{};
    // A blank glyph still has a black box of one pixel, as GDI reports it.
    gm.gmBlackBoxX = win::UINT(std::max(1, right - left));
    gm.gmBlackBoxY = win::UINT(std::max(1, top - bottom));
    gm.gmptGlyphOrigin = {left, top};
    gm.gmCellIncX = int16_t(std::clamp(std::lround(m.m11 * advance), -32768L, 32767L));
    gm.gmCellIncY = int16_t(std::clamp(std::lround(m.m12 * advance), -32768L, 32767L));
    return gm;
}

} // namespace

std::shared_ptr<const Font> resolve(const FontSpec& spec) {
    std::lock_guard lock(fontLock());
    FontCache& cache = fontCache();
    if (const unsigned generation = registrationGeneration(); generation != cache.generation) {
        cache.fonts.clear();
        cache.recent.clear();
        cache.generation = generation;
    }
    const std::string key = cacheKey(spec);
    if (auto found = cache.fonts.find(key); found != cache.fonts.end())
        if (auto font = found->second.lock()) {
            keepRecent(cache, font);
            return font;
        }
    std::erase_if(cache.fonts, [](const auto& entry) { return entry.second.expired(); });
    auto font = build(spec);
    cache.fonts[key] = font;
    keepRecent(cache, font);
    return font;
}

std::string familyName(const Font& font) {
    return font.family;
}

win::TEXTMETRICW textMetrics(const Font& font) {
    return font.metrics;
}

LineDecoration underlineLine(const Font& font) {
    return font.underline;
}

LineDecoration strikeOutLine(const Font& font) {
    return font.strikeOut;
}

int32_t advance(const Font& font, char32_t code) {
    std::lock_guard lock(fontLock());
    if (!font.face) return 0;
    // A character the font lacks takes the width of its missing-glyph shape, as GDI measures it.
    return advanceOf(font, glyphIndex(font, code), code);
}

bool glyphPath(const Font& font, char32_t code, std::vector<PathCommand>& out) {
    std::lock_guard lock(fontLock());
    out.clear();
    if (!font.face) return false;
    const FT_UInt index = glyphIndex(font, code);
    const FT_Outline* outline = index ? loadOutline(font, index) : nullptr;
    if (!outline) return false;
    for (const OutlineContour& contour : contoursOf(font, *outline)) {
        out.push_back({PathCommand::MoveTo, contour[0].x, -contour[0].y, 0, 0});
        for (size_t i = 1; i < contour.size(); ++i) {
            const OutlinePoint& p = contour[i];
            if (p.onCurve) {
                out.push_back({PathCommand::LineTo, p.x, -p.y, 0, 0});
                continue;
            }
            // A control point ends at the next on-curve point, at the start when the contour
            // closes, or halfway to the next control point.
            const bool last = i + 1 == contour.size();
            OutlinePoint end = last ? contour[0] : contour[i + 1];
            if (!end.onCurve)
                end = {(p.x + end.x) / 2, (p.y + end.y) / 2, true};
            else if (!last)
                ++i;
            out.push_back({PathCommand::QuadTo, p.x, -p.y, end.x, -end.y});
        }
        out.push_back({PathCommand::Close, 0, 0, 0, 0});
    }
    return true;
}

win::DWORD glyphOutline(const Font& font, win::UINT code, win::UINT format,
                        win::GLYPHMETRICS* metrics, win::DWORD size, void* buffer,
                        const win::MAT2* matrix) {
    if (!metrics || !matrix) return win::GDI_ERROR;
    const win::UINT kind = format & ~(win::GGO_GLYPH_INDEX | win::GGO_UNHINTED);
    if (kind != win::GGO_METRICS && kind != win::GGO_NATIVE) return win::GDI_ERROR;
    const OutlineMatrix m{fromFixed(matrix->eM11), fromFixed(matrix->eM12), fromFixed(matrix->eM21),
                          fromFixed(matrix->eM22)};
    if (m.m11 * m.m22 - m.m12 * m.m21 == 0) return win::GDI_ERROR;

    std::lock_guard lock(fontLock());
    if (!font.face) return win::GDI_ERROR;
    FT_UInt index = 0;
    if (format & win::GGO_GLYPH_INDEX) {
        if (code >= win::UINT(font.face->num_glyphs)) return win::GDI_ERROR;
        index = code;
    } else if ((index = glyphIndex(font, code)) == 0) {
        return win::GDI_ERROR;
    }
    const FT_Outline* outline = loadOutline(font, index);
    if (!outline) return win::GDI_ERROR;
    const std::vector<OutlineContour> contours = contoursOf(font, *outline);
    const int32_t cellAdvance =
        advanceOf(font, index, (format & win::GGO_GLYPH_INDEX) ? 0x80000000u | index : code);
    const win::GLYPHMETRICS gm = glyphMetrics(contours, m, cellAdvance);

    if (kind == win::GGO_METRICS) {
        *metrics = gm;
        return 1;
    }
    const std::vector<uint8_t> records = nativeRecords(contours, m);
    if (buffer && size > 0) {
        if (size < records.size()) return win::GDI_ERROR;
        std::memcpy(buffer, records.data(), records.size());
    }
    *metrics = gm;
    return win::DWORD(records.size());
}

} // namespace platform::fonts

namespace win {

int AddFontResourceExA(LPCSTR path, DWORD /*flags*/, void* /*reserved*/) {
    // Every registration is private to the process: there is no system-wide font table to add to.
    return path ? platform::fonts::registerFontFile(path) : 0;
}

BOOL RemoveFontResourceExA(LPCSTR path, DWORD /*flags*/, void* /*reserved*/) {
    return path && platform::fonts::unregisterFontFile(path) ? TRUE : FALSE;
}

} // namespace win
