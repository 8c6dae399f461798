/*
 * Tests font lookup, metrics, advances, native outline records and glyph paths against FreeType
 * reading the same DejaVu Sans file, and tests private font registration. FreeTypeFace is the
 * reference. parseRecords decodes a GGO_NATIVE buffer into Polygon and Curve values, and
 * recordPoints flattens each polygon's points for comparison. nativeOutline wraps the
 * size-then-fill calling pattern. copyWithFamily and SymbolFont write font files into a scratch
 * folder for the registration tests. A registration changes what later resolve calls return, so
 * each test that registers a file removes it again before it ends.
 */
#include "platform/fonts.h"

#include "platform/font_outline.h"
#include "testsupport/scratch_folder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fonts = platform::fonts;

namespace {

// Fixed system paths: the tests need these font files installed exactly there.
const char* const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const liberationSerif =
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// toFixed saturates at the ends of the 16.16 range, as FixedPointSaturates checks.
win::FIXED fixed(double value) {
    return fonts::toFixed(value);
}
double value(win::FIXED f) {
    return fonts::fromFixed(f);
}

const win::MAT2 identity{fixed(1), fixed(0), fixed(0), fixed(1)};

// As in the tests below, a negative height asks for the em size and a positive one for the cell
// height.
std::shared_ptr<const fonts::Font> dejaVu(int32_t height) {
    fonts::FontSpec spec;
    spec.family = "DejaVu Sans";
    spec.height = height;
    return fonts::resolve(spec);
}

// The reference: DejaVu Sans opened by FreeType directly.
class FreeTypeFace {
public:
    explicit FreeTypeFace(const char* path) {
        // Failures are non-fatal expectations, so a missing file leaves face_ null and the test
        // goes on.
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, path, 0, &face_), 0);
    }
    ~FreeTypeFace() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FT_Face operator->() const { return face_; }
    FT_Face get() const { return face_; }
    const TT_OS2& os2() const {
        // The table pointer is dereferenced unchecked, so this is only called for faces that carry
        // an OS/2 table.
        return *static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    }
    int hintedAdvance(double em, char32_t code) const {
        // The size is in 26.6 units at 72 dpi, so one point is one pixel. The hinted advance is
        // rounded to the nearest pixel: 672/64 = 10.5 gives (672 + 32) >> 6 = 11.
        FT_Set_Char_Size(face_, FT_F26Dot6(em * 64), FT_F26Dot6(em * 64), 72, 72);
        FT_Load_Glyph(face_, FT_Get_Char_Index(face_, code), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        return int((face_->glyph->advance.x + 32) >> 6);
    }
    // The glyph's points in font units, contour by contour.
    std::vector<std::vector<FT_Vector>> contours(char32_t code,
                                                 std::vector<std::vector<bool>>& on) const {
        // Points come unscaled and unhinted in font units. `on` is filled in step with one flag
        // per point.
        EXPECT_EQ(FT_Load_Char(face_, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const FT_Outline& outline = face_->glyph->outline;
        std::vector<std::vector<FT_Vector>> result;
        on.clear();
        int first = 0;
        for (int c = 0; c < outline.n_contours; ++c) {
            // contours[c] holds the index of the contour's last point, so the range runs from
            // first through that index inclusive.
            result.emplace_back(outline.points + first, outline.points + outline.contours[c] + 1);
            on.emplace_back();
            for (int i = first; i <= outline.contours[c]; ++i)
                on.back().push_back(FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON);
            first = outline.contours[c] + 1;
        }
        return result;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// One record inside a polygon: its primitive type and its 16.16 points.
struct Curve {
    win::WORD type;
    std::vector<win::POINTFX> points;
};
// One polygon header's type and start point, with the curves that follow it.
struct Polygon {
    win::DWORD type;
    win::POINTFX start;
    std::vector<Curve> curves;
};

// Reads GGO_NATIVE records as a consumer does, failing the test on any size that does not add up.
std::vector<Polygon> parseRecords(const std::vector<uint8_t>& buffer) {
    // Each header's cb counts the header itself and all of its curves. Each curve is a two-byte
    // type and a two-byte count followed by count eight-byte points, so a line of 3 points takes 4
    // + 24 bytes. On any size that does not add up it records a failure and returns an empty
    // vector, so a caller's size assertion then fails too.
    std::vector<Polygon> polygons;
    size_t at = 0;
    while (at < buffer.size()) {
        win::TTPOLYGONHEADER header;
        EXPECT_GE(buffer.size() - at, sizeof header);
        // EXPECT does not stop the function, so the return is what keeps memcpy inside the buffer.
        if (buffer.size() - at < sizeof header) return {};
        std::memcpy(&header, buffer.data() + at, sizeof header);
        EXPECT_GE(header.cb, sizeof header);
        EXPECT_LE(header.cb, buffer.size() - at);
        if (header.cb < sizeof header || header.cb > buffer.size() - at) return {};
        Polygon polygon{header.dwType, header.pfxStart, {}};
        size_t curveAt = at + sizeof header;
        // The curves must use up exactly cb bytes. One running past the polygon's end is caught
        // before its points are copied.
        while (curveAt < at + header.cb) {
            win::WORD type = 0, count = 0;
            std::memcpy(&type, buffer.data() + curveAt, 2);
            std::memcpy(&count, buffer.data() + curveAt + 2, 2);
            const size_t bytes = 4 + 8 * size_t(count);
            EXPECT_LE(curveAt + bytes, at + header.cb);
            if (curveAt + bytes > at + header.cb) return {};
            Curve curve{type, std::vector<win::POINTFX>(count)};
            std::memcpy(curve.points.data(), buffer.data() + curveAt + 4, 8 * size_t(count));
            polygon.curves.push_back(std::move(curve));
            curveAt += bytes;
        }
        polygons.push_back(std::move(polygon));
        at += header.cb;
    }
    return polygons;
}

std::vector<uint8_t> nativeOutline(const fonts::Font& font, win::UINT code, const win::MAT2& matrix,
                                   win::GLYPHMETRICS* metrics = nullptr) {
    win::GLYPHMETRICS gm{};
    // A null buffer with size 0 asks only for the size. The second call must report the same size,
    // and the metrics from that call are the ones handed back.
    const win::DWORD size =
        fonts::glyphOutline(font, code, win::GGO_NATIVE, &gm, 0, nullptr, &matrix);
    EXPECT_NE(size, win::GDI_ERROR);
    if (size == win::GDI_ERROR) return {};
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(fonts::glyphOutline(font, code, win::GGO_NATIVE, &gm, size, buffer.data(), &matrix),
              size);
    if (metrics) *metrics = gm;
    return buffer;
}

// Every point of the records in order: each polygon's start, then its curves' points.
std::vector<std::pair<double, double>> recordPoints(const Polygon& polygon) {
    // The start point comes first, then every curve's points in order, so the last point of a
    // closing spline repeats the start.
    std::vector<std::pair<double, double>> points{{value(polygon.start.x), value(polygon.start.y)}};
    for (const Curve& curve : polygon.curves)
        for (const win::POINTFX& p : curve.points)
            points.emplace_back(value(p.x), value(p.y));
    return points;
}

// A copy of the font file in the folder, with every family name `from` renamed `to`.
std::string copyWithFamily(const ScratchFolder& folder, const char* source, const std::string& from,
                           const std::string& to) {
    std::ifstream in(source, std::ios::binary);
    // The whole file is read into memory.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search resumes after the text just inserted, so a replacement that contains `from` is
    // not replaced again.
    auto replaceAll = [&](const std::string& a, const std::string& b) {
        for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
            bytes.replace(at, a.size(), b);
    };
    auto utf16be = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) {
            out += '\0';
            out += c;
        }
        return out;
    };
    // The UTF-16BE form used by name records is replaced first, then the plain ASCII form. Both
    // names passed here are 16 characters long, so the file keeps its length and every table
    // offset stays valid.
    replaceAll(utf16be(from), utf16be(to));
    replaceAll(from, to);
    const std::string path = (folder / (to + ".ttf")).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A TrueType font with only a symbol cmap, built in memory and written to a folder of its own:
// family "Lettora Symbol Test", 1000 units per em, no OS/2 or post table. U+F041 is a diamond of
// four control points (a contour without an on-curve point), U+F042 a triangle followed by a
// contour of a single point.
class SymbolFont {
public:
    SymbolFont() {
        // Glyph 1 is the diamond and glyph 2 the triangle. Glyph 0 is empty because the first two
        // loca offsets are equal.
        const std::vector<uint8_t> diamond =
            glyph({{{300, 700, false}, {600, 400, false}, {300, 100, false}, {0, 400, false}}});
        const std::vector<uint8_t> triangle =
            glyph({{{100, 0, true}, {500, 0, true}, {300, 600, true}}, {{50, 50, true}}});
        std::vector<uint8_t> glyf = diamond, loca;
        glyf.insert(glyf.end(), triangle.begin(), triangle.end());
        // Short loca entries store offsets halved. glyph() pads every glyph to an even length, so
        // the halves are exact.
        for (size_t offset : {size_t(0), size_t(0), diamond.size(), glyf.size()})
            put16(loca, uint16_t(offset / 2));

        std::vector<uint8_t> head;
        put32(head, 0x00010000);
        put32(head, 0x00010000);
        put32(head, 0);          // checksum adjustment
        put32(head, 0x5F0F3CF5); // magic
        put16(head, 0);
        put16(head, 1000); // units per em
        for (int i = 0; i < 16; ++i)
            head.push_back(0); // created, modified
        for (int v : {0, 0, 600, 700})
            put16(head, uint16_t(v)); // bounds
        for (int v : {0, 8, 2, 0, 0})
            put16(head, uint16_t(v)); // style, smallest size, direction, short loca, glyf format

        std::vector<uint8_t> hhea;
        put32(hhea, 0x00010000);
        for (int v : {800, -200, 0, 600, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, 3})
            put16(hhea, uint16_t(v)); // ascender, descender, gap, widths, caret, reserved, metrics

        std::vector<uint8_t> maxp;
        put32(maxp, 0x00010000);
        for (int v : {3, 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})
            put16(maxp, uint16_t(v));

        std::vector<uint8_t> hmtx;
        for (int v : {500, 0, 600, 0, 600, 0}) // advance and left side bearing per glyph
            put16(hmtx, uint16_t(v));

        std::vector<uint8_t> cmap; // one Windows symbol subtable, format 4: F041-F042 -> 1-2
        for (int v : {0, 1, 3, 0})
            put16(cmap, uint16_t(v));
        // The subtable begins after the four-byte cmap header and this one eight-byte encoding
        // record, at byte 12.
        put32(cmap, 12);
        for (int v : {4, 32, 0, 4, 4, 1, 0, 0xF042, 0xFFFF, 0, 0xF041, 0xFFFF, 1 - 0xF041, 1, 0, 0})
            put16(cmap, uint16_t(v));

        std::vector<uint8_t> name; // the family, name id 1, in UTF-16BE
        const std::string family = "Lettora Symbol Test";
        for (int v : {0, 1, 18, 3, 1, 0x409, 1, int(2 * family.size()), 0})
            put16(name, uint16_t(v));
        // put16 widens each byte to one UTF-16BE unit, which is correct only for an ASCII family
        // name.
        for (char c : family)
            put16(name, uint16_t(c));

        // Tags are listed in ascending order, as an sfnt table directory requires.
        const std::vector<std::pair<const char*, std::vector<uint8_t>*>> tables{
            {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
            {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}};
        std::vector<uint8_t> file;
        put32(file, 0x00010000);
        // For 8 tables the directory's search fields are 16 × 8 = 128, log2 of 8 = 3, and 128 −
        // 128 = 0.
        for (int v : {int(tables.size()), 128, 3, 0})
            put16(file, uint16_t(v));
        // Table data starts after the 12-byte header and one 16-byte record per table: 12 + 16 × 8
        // = 140.
        size_t offset = 12 + 16 * tables.size();
        for (const auto& [tag, data] : tables) {
            file.insert(file.end(), tag, tag + 4);
            put32(file, 0); // checksums go unchecked
            put32(file, uint32_t(offset));
            put32(file, uint32_t(data->size()));
            // Each offset advances by the table's size rounded up to four bytes, so 38 bytes take
            // 40.
            offset += (data->size() + 3) & ~size_t(3);
        }
        for (const auto& table : tables) {
            std::vector<uint8_t>& data = *table.second;
            // The data is padded to the same rounded sizes the directory assumed, so each table
            // lands at its recorded offset.
            data.resize((data.size() + 3) & ~size_t(3));
            file.insert(file.end(), data.begin(), data.end());
        }
        path_ = (folder_ / "symbol.ttf").string();
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    const char* path() const { return path_.c_str(); }

private:
    struct Point {
        int x, y;
        bool on;
    };
    static void put16(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    static void put32(std::vector<uint8_t>& out, uint32_t v) {
        put16(out, uint16_t(v >> 16));
        put16(out, uint16_t(v));
    }
    // A simple glyph with two-byte coordinate deltas. Its bounds all start at x 0, as the side
    // bearings in hmtx say: FreeType places the outline by them.
    static std::vector<uint8_t> glyph(const std::vector<std::vector<Point>>& contours) {
        // numberOfContours, then a box fixed at 0, 0, 600, 700 whatever the points are, then each
        // contour's cumulative last-point index.
        std::vector<uint8_t> out;
        put16(out, uint16_t(contours.size()));
        for (int v : {0, 0, 600, 700})
            put16(out, uint16_t(v));
        std::vector<Point> points;
        for (const auto& contour : contours) {
            points.insert(points.end(), contour.begin(), contour.end());
            put16(out, uint16_t(points.size() - 1));
        }
        put16(out, 0); // no instructions
        for (const Point& p : points)
            out.push_back(p.on ? 1 : 0);
        for (bool xs : {true, false}) {
            int previous = 0;
            for (const Point& p : points) {
                // Coordinates are stored as deltas from the previous point, all x values first,
                // then all y values. The triangle's x values 100, 500, 300 become 100, 400, −200,
                // the last wrapping in uint16_t.
                put16(out, uint16_t((xs ? p.x : p.y) - previous));
                previous = xs ? p.x : p.y;
            }
        }
        if (out.size() % 2) out.push_back(0);
        return out;
    }
    // The font file lives in this folder for the life of the object.
    const ScratchFolder folder_;
    std::string path_;
};

} // namespace

TEST(Fonts, CellHeightIsTheWinAscentAndDescentScaledToTheEm) {
    FreeTypeFace reference(dejaVuSans);
    // The cell is usWinAscent + usWinDescent. Scaled to the em, it must give tmHeight, with the
    // internal leading being what lies beyond the em.
    const double cell = reference.os2().usWinAscent + reference.os2().usWinDescent;
    const double unitsPerEm = reference->units_per_EM;
    for (int em : {1, 9, 13, 16, 37, 100, 1024}) {
        SCOPED_TRACE(em);
        const win::TEXTMETRICW tm = fonts::textMetrics(*dejaVu(-em));
        EXPECT_EQ(tm.tmHeight, std::lround(cell * em / unitsPerEm));
        EXPECT_EQ(tm.tmAscent, std::lround(reference.os2().usWinAscent * em / unitsPerEm));
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - em);
        EXPECT_EQ(tm.tmAveCharWidth, std::lround(reference.os2().xAvgCharWidth * em / unitsPerEm));
    }
    // A positive height asks for the cell height itself.
    for (int height : {1, 7, 20, 33, 500, 1365}) {
        SCOPED_TRACE(height);
        EXPECT_EQ(fonts::textMetrics(*dejaVu(height)).tmHeight, height);
    }
    const win::TEXTMETRICW tm = fonts::textMetrics(*dejaVu(-20));
    EXPECT_EQ(tm.tmWeight, 400);
    EXPECT_EQ(tm.tmItalic, 0);
    // All three flags must be set. TMPF_FIXED_PITCH follows the Win32 convention, where a set bit
    // means variable pitch.
    EXPECT_EQ(tm.tmPitchAndFamily & (win::TMPF_TRUETYPE | win::TMPF_VECTOR | win::TMPF_FIXED_PITCH),
              win::TMPF_TRUETYPE | win::TMPF_VECTOR | win::TMPF_FIXED_PITCH);
}

TEST(Fonts, DefaultAndOutOfRangeHeightsGiveAUsableFont) {
    // Zero, both int32 extremes and −1 must still give a face with positive metrics, a nonzero
    // advance and an outline.
    for (int32_t height : {0, INT32_MIN, INT32_MAX, -1}) {
        SCOPED_TRACE(height);
        const auto font = dejaVu(height);
        const win::TEXTMETRICW tm = fonts::textMetrics(*font);
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_GT(tm.tmAscent, 0);
        EXPECT_GT(fonts::advance(*font, 'W'), 0);
        win::GLYPHMETRICS gm{};
        EXPECT_NE(fonts::glyphOutline(*font, 'O', win::GGO_NATIVE, &gm, 0, nullptr, &identity),
                  win::GDI_ERROR);
    }
}

TEST(Fonts, AdvancesAreFreeTypesHintedAdvancesRoundedPerGlyph) {
    FreeTypeFace reference(dejaVuSans);
    for (int em : {8, 13, 27, 100}) {
        const auto font = dejaVu(-em);
        // A character DejaVu lacks measures as its missing-glyph shape.
        for (char32_t code : std::u32string(U"XYZxyz Oil.,\u00e9\u0142\U0010FFFD")) {
            SCOPED_TRACE(testing::Message() << "em " << em << " code " << uint32_t(code));
            EXPECT_EQ(fonts::advance(*font, code), reference.hintedAdvance(em, code));
        }
    }
}

TEST(Fonts, WidthScalesTheFontHorizontallyOnly) {
    fonts::FontSpec spec;
    spec.family = "DejaVu Sans";
    spec.height = -100;
    const auto natural = fonts::resolve(spec);
    // Asking for twice the average character width must roughly double the advances and the
    // black-box width and leave all heights alone. The tolerance of 2 allows for rounding.
    spec.width = 2 * fonts::textMetrics(*natural).tmAveCharWidth;
    const auto wide = fonts::resolve(spec);
    EXPECT_EQ(fonts::textMetrics(*wide).tmHeight, fonts::textMetrics(*natural).tmHeight);
    EXPECT_NEAR(fonts::advance(*wide, 'O'), 2 * fonts::advance(*natural, 'O'), 2);
    win::GLYPHMETRICS gmNatural{}, gmWide{};
    nativeOutline(*natural, 'O', identity, &gmNatural);
    nativeOutline(*wide, 'O', identity, &gmWide);
    EXPECT_NEAR(gmWide.gmBlackBoxX, 2 * gmNatural.gmBlackBoxX, 2);
    EXPECT_EQ(gmWide.gmBlackBoxY, gmNatural.gmBlackBoxY);
}

TEST(Fonts, FamiliesResolveThroughFontconfigWithAFallback) {
    const std::string defaultFamily = fonts::familyName(*fonts::resolve({}));
    EXPECT_FALSE(defaultFamily.empty());
    struct Case {
        const char* asked;
        std::string expected;
    };
    // Metric aliases, case-insensitive matching and exact names each resolve through fontconfig.
    // An unknown or empty family gives whatever an empty spec gives.
    for (const Case& c :
         {Case{"Arial", "Liberation Sans"}, Case{"Times New Roman", "Liberation Serif"},
          Case{"dejavu SANS", "DejaVu Sans"}, Case{"DejaVu Serif", "DejaVu Serif"},
          Case{"No Such Family 4711", defaultFamily}, Case{"", defaultFamily}}) {
        SCOPED_TRACE(c.asked);
        fonts::FontSpec spec;
        spec.family = c.asked;
        spec.height = -12;
        EXPECT_EQ(fonts::familyName(*fonts::resolve(spec)), c.expected);
    }
    fonts::FontSpec bold;
    bold.family = "DejaVu Sans";
    bold.weight = win::FW_BOLD;
    EXPECT_EQ(fonts::textMetrics(*fonts::resolve(bold)).tmWeight, 700);
    bold.weight = win::FW_NORMAL;
    bold.italic = true;
    EXPECT_NE(fonts::textMetrics(*fonts::resolve(bold)).tmItalic, 0);
}

TEST(Fonts, PrivateFontsAreFoundByFamilyBeforeTheSystemsFonts) {
    // A serif face renamed to a monospaced family that fontconfig also knows: once registered, the
    // name must give the private, proportional face.
    const ScratchFolder scratch;
    const std::string path =
        copyWithFamily(scratch, liberationSerif, "Liberation Serif", "DejaVu Sans Mono");
    fonts::FontSpec spec;
    spec.family = "dejavu sans MONO";
    spec.height = -40;
    auto isProportional = [&] {
        const auto font = fonts::resolve(spec);
        return fonts::advance(*font, 'i') != fonts::advance(*font, 'm');
    };
    // Before registration the system's monospaced face must answer, or the checks after it would
    // prove nothing.
    ASSERT_FALSE(isProportional());

    EXPECT_EQ(win::AddFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr), 1);
    EXPECT_TRUE(isProportional());
    EXPECT_EQ(fonts::familyName(*fonts::resolve(spec)), "DejaVu Sans Mono");
    // Registered twice, it stays until removed twice.
    EXPECT_EQ(win::AddFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(win::RemoveFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr), win::TRUE);
    EXPECT_TRUE(isProportional());
    EXPECT_EQ(win::RemoveFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr), win::TRUE);
    EXPECT_FALSE(isProportional());
    EXPECT_EQ(win::RemoveFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr), win::FALSE);
}

TEST(Fonts, PrivateFacesAnswerToTheirLegacyFamilyOnly) {
    // The condensed face's legacy family is "DejaVu Sans Condensed"; its typographic family
    // "DejaVu Sans" must not make it answer for the regular face.
    const char* condensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    // The regular face's width is taken before registration, so the check after it shows that the
    // condensed face does not answer for "DejaVu Sans".
    const int regularWidth = fonts::advance(*dejaVu(-100), 'O');
    ASSERT_EQ(win::AddFontResourceExA(condensed, win::FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(fonts::advance(*dejaVu(-100), 'O'), regularWidth);
    fonts::FontSpec spec;
    spec.family = "DejaVu Sans Condensed";
    spec.height = -100;
    EXPECT_EQ(fonts::familyName(*fonts::resolve(spec)), "DejaVu Sans Condensed");
    EXPECT_LT(fonts::advance(*fonts::resolve(spec), 'O'), regularWidth);
    EXPECT_EQ(win::RemoveFontResourceExA(condensed, win::FR_PRIVATE, nullptr), win::TRUE);
}

TEST(Fonts, RegisteringWhatIsNotAFontAddsNothing) {
    const ScratchFolder scratch;
    const std::string notAFont = (scratch / "not-a-font.txt").string();
    std::ofstream(notAFont) << "not a font";
    EXPECT_EQ(win::AddFontResourceExA(notAFont.c_str(), win::FR_PRIVATE, nullptr), 0);
    // The first kilobytes of a real font: its table directory points past the end.
    std::ifstream source(dejaVuSans, std::ios::binary);
    // The first 4096 bytes carry a valid header whose table directory points past the end of the
    // truncated file, and registration must refuse it.
    std::string head(4096, '\0');
    source.read(head.data(), std::streamsize(head.size()));
    std::ofstream(notAFont, std::ios::binary | std::ios::trunc) << head;
    EXPECT_EQ(win::AddFontResourceExA(notAFont.c_str(), win::FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(win::AddFontResourceExA("/no/such/file.ttf", win::FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(win::AddFontResourceExA(nullptr, win::FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(win::RemoveFontResourceExA(notAFont.c_str(), win::FR_PRIVATE, nullptr), win::FALSE);
    EXPECT_EQ(win::RemoveFontResourceExA(nullptr, win::FR_PRIVATE, nullptr), win::FALSE);
}

TEST(Fonts, SomethingOtherThanAFileIsNoFontAndIsNotWaitedOn) {
    const ScratchFolder dir;
    const std::string fifo = (dir / "pipe.ttf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe waits for a writer; the alarm ends such a wait as a failure.
    ::alarm(10);
    EXPECT_EQ(win::AddFontResourceExA(fifo.c_str(), win::FR_PRIVATE, nullptr), 0);
    // A directory is refused as well.
    EXPECT_EQ(win::AddFontResourceExA(dir.path().c_str(), win::FR_PRIVATE, nullptr), 0);
    ::alarm(0);
}

TEST(Fonts, NativeOutlineOfOHasTwoClosedContoursOfFreeTypesPoints) {
    FreeTypeFace reference(dejaVuSans);
    std::vector<std::vector<bool>> on;
    const auto expected = reference.contours('O', on);
    // At an em of 1024 the records must equal FreeType's unscaled points times 1024/units_per_EM,
    // within one 16.16 unit.
    const double scale = 1024.0 / reference->units_per_EM;
    const auto font = dejaVu(-1024);
    win::GLYPHMETRICS gm{};
    const std::vector<Polygon> polygons = parseRecords(nativeOutline(*font, 'O', identity, &gm));
    ASSERT_EQ(polygons.size(), 2u);
    ASSERT_EQ(expected.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(polygons[c].type, win::TT_POLYGON_TYPE);
        // The records walk the contour from its first on-curve point; a contour ending in control
        // points ends its last spline on the start again.
        size_t first = 0;
        // Finds the first on-curve point, where the records start the contour.
        while (!on[c][first])
            ++first;
        std::vector<std::pair<double, double>> want;
        for (size_t i = 0; i < expected[c].size(); ++i) {
            const FT_Vector& p = expected[c][(first + i) % expected[c].size()];
            want.emplace_back(p.x * scale, p.y * scale);
        }
        // A contour whose last point is off the curve gets the start appended as the end of its
        // closing spline.
        if (!on[c][(first + expected[c].size() - 1) % expected[c].size()])
            want.push_back(want.front());
        const auto got = recordPoints(polygons[c]);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1.0 / 65536);
            EXPECT_NEAR(got[i].second, want[i].second, 1.0 / 65536);
        }
        // Lines hold on-curve points only; a spline's control points are off the curve and its
        // last point on it.
        size_t index = 1;
        for (const Curve& curve : polygons[c].curves) {
            ASSERT_TRUE(curve.type == win::TT_PRIM_LINE || curve.type == win::TT_PRIM_QSPLINE);
            ASSERT_FALSE(curve.points.empty());
            for (size_t k = 0; k < curve.points.size(); ++k, ++index) {
                const bool onCurve = on[c][(first + index) % on[c].size()];
                const bool last = k + 1 == curve.points.size();
                // Every point of a line is on the curve. In a spline, only the last point is.
                EXPECT_EQ(onCurve, curve.type == win::TT_PRIM_LINE || last) << "point " << index;
            }
        }
    }
    // y grows upward: the O stands on the baseline and reaches about the cap height.
    EXPECT_GT(gm.gmptGlyphOrigin.y, 700);
    EXPECT_LT(gm.gmptGlyphOrigin.y - int(gm.gmBlackBoxY), 0);
    EXPECT_GT(gm.gmptGlyphOrigin.y - int(gm.gmBlackBoxY), -40);
    // Under the identity matrix the cell advance is the plain advance and there is no vertical
    // advance.
    EXPECT_EQ(gm.gmCellIncX, fonts::advance(*font, 'O'));
    EXPECT_EQ(gm.gmCellIncY, 0);
}

TEST(Fonts, NativeOutlineOfLIsOneRectangleOfLines) {
    const auto font = dejaVu(-100);
    win::GLYPHMETRICS gm{};
    const std::vector<Polygon> polygons = parseRecords(nativeOutline(*font, 'l', identity, &gm));
    ASSERT_EQ(polygons.size(), 1u);
    const auto points = recordPoints(polygons[0]);
    ASSERT_EQ(points.size(), 4u);
    for (const Curve& curve : polygons[0].curves)
        EXPECT_EQ(curve.type, win::TT_PRIM_LINE);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto [x, y] : points) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The metrics are the outline's bounds rounded outward: floor for the minima and ceil for the
    // maxima.
    EXPECT_EQ(minY, 0);  // on the baseline
    EXPECT_GT(maxY, 70); // up to the ascender
    EXPECT_GT(minX, 0);  // the left side bearing
    EXPECT_EQ(gm.gmptGlyphOrigin.x, std::floor(minX));
    EXPECT_EQ(gm.gmptGlyphOrigin.y, std::ceil(maxY));
    EXPECT_EQ(gm.gmBlackBoxX, std::ceil(maxX) - std::floor(minX));
    EXPECT_EQ(gm.gmBlackBoxY, std::ceil(maxY) - std::floor(minY));
}

TEST(Fonts, NativeOutlineAppliesTheMatrix) {
    const auto font = dejaVu(-200);
    const auto plain = parseRecords(nativeOutline(*font, 'O', identity));
    struct Case {
        const char* name;
        double m11, m12, m21, m22;
    };
    for (const Case& c :
         {Case{"rotated a quarter turn", 0, 1, -1, 0}, Case{"scaled", 2, 0, 0, 0.5},
          Case{"sheared", 1, 0, 0.25, 1},
          Case{"renderer's", 1 + 1.0 / 65536, 1.0 / 65536, 1.0 / 65536, 1 + 1.0 / 65536}}) {
        SCOPED_TRACE(c.name);
        // A point (x, y) must map to (m11·x + m21·y, m12·x + m22·y). The tolerance of two 16.16
        // units covers rounding of both the matrix and the points.
        const win::MAT2 matrix{fixed(c.m11), fixed(c.m12), fixed(c.m21), fixed(c.m22)};
        win::GLYPHMETRICS gm{};
        const auto transformed = parseRecords(nativeOutline(*font, 'O', matrix, &gm));
        ASSERT_EQ(transformed.size(), plain.size());
        for (size_t p = 0; p < plain.size(); ++p) {
            const auto before = recordPoints(plain[p]), after = recordPoints(transformed[p]);
            ASSERT_EQ(before.size(), after.size());
            for (size_t i = 0; i < before.size(); ++i) {
                const auto [x, y] = before[i];
                EXPECT_NEAR(after[i].first, c.m11 * x + c.m21 * y, 2.0 / 65536);
                EXPECT_NEAR(after[i].second, c.m12 * x + c.m22 * y, 2.0 / 65536);
            }
        }
        // The cell advance is the plain advance carried through the matrix's first column.
        EXPECT_EQ(gm.gmCellIncX, std::lround(c.m11 * fonts::advance(*font, 'O')));
        EXPECT_EQ(gm.gmCellIncY, std::lround(c.m12 * fonts::advance(*font, 'O')));
    }
}

TEST(Fonts, GlyphOutlineSizeProtocolAndFailures) {
    const auto font = dejaVu(-64);
    win::GLYPHMETRICS gm{};
    const win::DWORD needed =
        fonts::glyphOutline(*font, 'O', win::GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(needed, win::GDI_ERROR);
    ASSERT_GT(needed, 0u);
    // The 8 extra bytes of 0xAB show any write beyond the reported size.
    std::vector<uint8_t> buffer(needed + 8, 0xAB);
    // A buffer with size 0 is only a question too.
    EXPECT_EQ(fonts::glyphOutline(*font, 'O', win::GGO_NATIVE, &gm, 0, buffer.data(), &identity),
              needed);
    EXPECT_EQ(buffer[0], 0xAB);
    // One byte short fails with GDI_ERROR and leaves the buffer untouched.
    EXPECT_EQ(
        fonts::glyphOutline(*font, 'O', win::GGO_NATIVE, &gm, needed - 1, buffer.data(), &identity),
        win::GDI_ERROR);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(
        fonts::glyphOutline(*font, 'O', win::GGO_NATIVE, &gm, needed + 8, buffer.data(), &identity),
        needed);
    EXPECT_EQ(buffer[needed], 0xAB);

    // A blank has no outline but metrics.
    gm = {};
    // A blank has no outline, so the size is 0, yet the metrics are still filled. GGO_METRICS
    // alone returns 1.
    EXPECT_EQ(fonts::glyphOutline(*font, ' ', win::GGO_NATIVE, &gm, 0, nullptr, &identity), 0u);
    EXPECT_EQ(gm.gmCellIncX, fonts::advance(*font, ' '));
    EXPECT_EQ(fonts::glyphOutline(*font, ' ', win::GGO_METRICS, &gm, 0, nullptr, &identity), 1u);

    // The same glyph by its index.
    FreeTypeFace reference(dejaVuSans);
    const win::UINT index = FT_Get_Char_Index(reference.get(), 'O');
    EXPECT_EQ(fonts::glyphOutline(*font, index, win::GGO_NATIVE | win::GGO_GLYPH_INDEX, &gm, 0,
                                  nullptr, &identity),
              needed);
    // num_glyphs is one past the last valid index.
    EXPECT_EQ(fonts::glyphOutline(*font, win::UINT(reference->num_glyphs),
                                  win::GGO_NATIVE | win::GGO_GLYPH_INDEX, &gm, 0, nullptr,
                                  &identity),
              win::GDI_ERROR);

    // Its determinant is 1·1 − 2·0.5 = 0, so it has no inverse and the call must fail.
    const win::MAT2 singular{fixed(1), fixed(2), fixed(0.5), fixed(1)};
    struct Case {
        const char* name;
        win::UINT code, format;
        win::GLYPHMETRICS* metrics;
        const win::MAT2* matrix;
    };
    // Each case is a size query that must fail with GDI_ERROR.
    for (const Case& c :
         {Case{"no metrics", 'O', win::GGO_NATIVE, nullptr, &identity},
          Case{"no matrix", 'O', win::GGO_NATIVE, &gm, nullptr},
          Case{"singular matrix", 'O', win::GGO_NATIVE, &gm, &singular},
          Case{"bitmap format", 'O', win::GGO_BITMAP, &gm, &identity},
          Case{"no such glyph", 0x10FFFD, win::GGO_NATIVE, &gm, &identity},
          Case{"no such glyph, metrics", 0x10FFFD, win::GGO_METRICS, &gm, &identity}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fonts::glyphOutline(*font, c.code, c.format, c.metrics, 0, nullptr, c.matrix),
                  win::GDI_ERROR);
    }
}

TEST(Fonts, GlyphPathIsTheOutlineWithYDown) {
    const auto font = dejaVu(-100);
    std::vector<fonts::PathCommand> path;
    ASSERT_TRUE(fonts::glyphPath(*font, 'l', path));
    const auto records = parseRecords(nativeOutline(*font, 'l', identity));
    const auto points = recordPoints(records.at(0));
    // Commands come with y negated, plus one closing command after the points, hence the extra
    // entry.
    ASSERT_EQ(path.size(), points.size() + 1);
    EXPECT_EQ(path[0].kind, fonts::PathCommand::MoveTo);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(path[i].kind, i == 0 ? fonts::PathCommand::MoveTo : fonts::PathCommand::LineTo);
        EXPECT_NEAR(path[i].x1, points[i].first, 1.0 / 65536);
        EXPECT_NEAR(path[i].y1, -points[i].second, 1.0 / 65536);
    }
    EXPECT_EQ(path.back().kind, fonts::PathCommand::Close);

    // Each contour of the O: a move, curves inside the glyph's box, a close.
    ASSERT_TRUE(fonts::glyphPath(*font, 'O', path));
    win::GLYPHMETRICS gm{};
    nativeOutline(*font, 'O', identity, &gm);
    // In y-down coordinates the box's top is the negated origin y, and its bottom lies gmBlackBoxY
    // below that.
    const double top = -gm.gmptGlyphOrigin.y, bottom = top + gm.gmBlackBoxY;
    int moves = 0, closes = 0, quads = 0;
    for (const fonts::PathCommand& command : path) {
        moves += command.kind == fonts::PathCommand::MoveTo;
        closes += command.kind == fonts::PathCommand::Close;
        quads += command.kind == fonts::PathCommand::QuadTo;
        if (command.kind == fonts::PathCommand::QuadTo) {
            EXPECT_GE(command.y2, top);
            EXPECT_LE(command.y2, bottom);
        }
    }
    // The O dips below the baseline by less than 3 pixels.
    EXPECT_LE(bottom, 3); // the overshoot below the baseline
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(closes, 2);
    EXPECT_GT(quads, 8);

    // A blank succeeds with an empty path. A code with no glyph fails.
    EXPECT_TRUE(fonts::glyphPath(*font, ' ', path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(fonts::glyphPath(*font, 0x10FFFD, path));
}

TEST(Fonts, LineDecorationsComeFromTheFontTables) {
    FreeTypeFace reference(dejaVuSans);
    const auto* post =
        static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(reference.get(), FT_SFNT_POST));
    const double scale = 200.0 / reference->units_per_EM;
    const auto font = dejaVu(-200);
    const fonts::LineDecoration underline = fonts::underlineLine(*font);
    // The post table gives the underline position with y up. Negated, the offset is positive below
    // the baseline.
    EXPECT_EQ(underline.offset, std::lround(-post->underlinePosition * scale));
    EXPECT_EQ(underline.thickness, std::lround(post->underlineThickness * scale));
    EXPECT_GT(underline.offset, 0); // below the baseline
    const fonts::LineDecoration strikeOut = fonts::strikeOutLine(*font);
    EXPECT_EQ(strikeOut.offset, std::lround(-reference.os2().yStrikeoutPosition * scale));
    EXPECT_LT(strikeOut.offset, 0); // above it
}

// Outlines as fonts may give them, beyond what DejaVu's glyphs show.
TEST(FontOutline, ControlPointOnlyContoursAndCubicsBecomeTrueTypeContours) {
    // A diamond of four control points: TrueType starts it at the midpoint of the last and first.
    FT_Vector diamondPoints[] = {{0, 64}, {64, 0}, {0, -64}, {-64, 0}};
    char diamondTags[] = {FT_CURVE_TAG_CONIC, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_CONIC,
                          FT_CURVE_TAG_CONIC};
    short diamondEnds[] = {3};
    FT_Outline diamond{1, 4, diamondPoints, diamondTags, diamondEnds, 0};
    // The scale of 1 keeps the input coordinates unchanged. The added start is the midpoint of the
    // last point (−64, 0) and the first point (0, 64), which is (−32, 32).
    auto contours = fonts::outlineContours(diamond, 1, 1);
    ASSERT_EQ(contours.size(), 1u);
    // The start plus the four control points.
    ASSERT_EQ(contours[0].size(), 5u);
    EXPECT_TRUE(contours[0][0].onCurve);
    EXPECT_EQ(contours[0][0].x, -32);
    EXPECT_EQ(contours[0][0].y, 32);
    auto polygons = parseRecords(fonts::nativeRecords(contours, {}));
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].curves.size(), 1u);
    EXPECT_EQ(polygons[0].curves[0].type, win::TT_PRIM_QSPLINE);
    ASSERT_EQ(polygons[0].curves[0].points.size(), 5u); // four controls, ending on the start
    EXPECT_EQ(value(polygons[0].curves[0].points[4].x), -32);

    // A cubic closing a contour, and a lone point that draws nothing.
    FT_Vector cubicPoints[] = {{0, 0}, {0, 640}, {640, 640}, {640, 0}, {100, 100}};
    char cubicTags[] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_ON,
                        FT_CURVE_TAG_ON};
    short cubicEnds[] = {3, 4};
    FT_Outline cubic{2, 5, cubicPoints, cubicTags, cubicEnds, 0};
    // The single-point contour is dropped, which leaves one contour.
    contours = fonts::outlineContours(cubic, 1, 1);
    ASSERT_EQ(contours.size(), 1u);
    // The quadratic pieces stay within the tolerance of the cubic: sample the middle.
    double topY = 0;
    for (const fonts::OutlinePoint& p : contours[0])
        if (p.onCurve && std::abs(p.x - 320) < 1) topY = p.y;
    EXPECT_NEAR(topY, 480, 1.0 / 16);     // the cubic reaches 3/4 of its control height
    EXPECT_EQ(contours[0].back().x, 640); // then the line back to the start closes it
    EXPECT_EQ(contours[0].back().y, 0);
    EXPECT_TRUE(contours[0].back().onCurve);
}

TEST(FontOutline, FixedPointSaturates) {
    struct Case {
        double in, out;
    };
    for (const Case& c :
         {Case{1.5, 1.5}, Case{-1.5, -1.5}, Case{-0.25, -0.25}, Case{1.0 / 65536, 1.0 / 65536},
          Case{40000, 32767 + 65535.0 / 65536}, Case{-40000, -32768}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(value(fixed(c.in)), c.out);
    }
    const win::FIXED minusHalf = fixed(-0.5);
    // The integer part is floored, and the fraction is stored as a positive offset from it: −1 +
    // 32768/65536.
    EXPECT_EQ(minusHalf.value, -1);
    EXPECT_EQ(minusHalf.fract, 0x8000);
}

TEST(Fonts, SymbolFontsAnswerTheirByteCodesFromTheF000Area) {
    SymbolFont file;
    ASSERT_EQ(win::AddFontResourceExA(file.path(), win::FR_PRIVATE, nullptr), 1);
    fonts::FontSpec spec;
    // Matching is case-insensitive, and the face reports its own spelling of the name.
    spec.family = "lettora symbol test";
    spec.height = -1000;
    const auto font = fonts::resolve(spec);
    EXPECT_EQ(fonts::familyName(*font), "Lettora Symbol Test");
    const win::TEXTMETRICW tm = fonts::textMetrics(*font);
    EXPECT_EQ(tm.tmCharSet, win::SYMBOL_CHARSET);
    EXPECT_EQ(tm.tmHeight, 1000); // hhea ascender and descender stand in for the missing OS/2
    EXPECT_EQ(tm.tmAscent, 800);

    // 'A' is found at U+F041: four control points, started at the midpoint of the last and first
    // and closed by one spline through all four back to the start.
    const auto polygons = parseRecords(nativeOutline(*font, 'A', identity));
    // The byte code 'A' is 0x41, which finds the same glyph as U+F041 itself.
    EXPECT_EQ(parseRecords(nativeOutline(*font, 0xF041, identity)).size(), 1u);
    ASSERT_EQ(polygons.size(), 1u);
    // The start is the midpoint of the last point (0, 400) and the first point (300, 700).
    EXPECT_EQ(value(polygons[0].start.x), 150);
    EXPECT_EQ(value(polygons[0].start.y), 550);
    ASSERT_EQ(polygons[0].curves.size(), 1u);
    EXPECT_EQ(polygons[0].curves[0].type, win::TT_PRIM_QSPLINE);
    const std::vector<std::pair<double, double>> expected{{150, 550}, {300, 700}, {600, 400},
                                                          {300, 100}, {0, 400},   {150, 550}};
    EXPECT_EQ(recordPoints(polygons[0]), expected);
    // This is glyph 1's advance from hmtx at one pixel per font unit.
    EXPECT_EQ(fonts::advance(*font, 'A'), 600);

    std::vector<fonts::PathCommand> path;
    ASSERT_TRUE(fonts::glyphPath(*font, 'A', path));
    ASSERT_EQ(path.size(), 6u); // move, four splines, close
    EXPECT_EQ(path[1].kind, fonts::PathCommand::QuadTo);
    // The first spline's control is (300, 700) with y negated. It ends at the midpoint of (300,
    // 700) and (600, 400), which is (450, 550), giving −550.
    EXPECT_EQ(path[1].x1, 300);
    EXPECT_EQ(path[1].y1, -700);
    EXPECT_EQ(path[1].x2, 450);
    EXPECT_EQ(path[1].y2, -550);
    EXPECT_EQ(path[4].x2, 150); // the last spline ends on the start
    EXPECT_EQ(path[4].y2, -550);

    // 'B': the single-point contour draws nothing and is left out.
    const auto triangle = parseRecords(nativeOutline(*font, 'B', identity));
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_EQ(recordPoints(triangle[0]),
              (std::vector<std::pair<double, double>>{{100, 0}, {500, 0}, {300, 600}}));

    // Codes above the byte range are not moved into the symbol area.
    win::GLYPHMETRICS gm{};
    EXPECT_EQ(fonts::glyphOutline(*font, 0x141, win::GGO_NATIVE, &gm, 0, nullptr, &identity),
              win::GDI_ERROR);
    EXPECT_EQ(win::RemoveFontResourceExA(file.path(), win::FR_PRIVATE, nullptr), win::TRUE);
}
