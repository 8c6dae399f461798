#include "renderer/glyph_cache.h"

#include "platform/font_types.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Native outline records built by hand, in whole units.
class Records {
public:
    Records& polygon(int x, int y, win::DWORD type = win::TT_POLYGON_TYPE) {
        headerAt_ = bytes_.size();
        win::TTPOLYGONHEADER header{16, type, {fixed(x), fixed(y)}};
        append(&header, sizeof header);
        return *this;
    }
    Records& curve(win::WORD type, std::vector<std::pair<int, int>> points) {
        const win::WORD count = win::WORD(points.size());
        append(&type, 2);
        append(&count, 2);
        for (auto [x, y] : points) {
            win::POINTFX p{fixed(x), fixed(y)};
            append(&p, sizeof p);
        }
        const win::DWORD cb = win::DWORD(bytes_.size() - headerAt_);
        std::memcpy(bytes_.data() + headerAt_, &cb, 4);
        return *this;
    }
    std::vector<uint8_t> bytes() const { return bytes_; }

private:
    static win::FIXED fixed(int value) { return {0, int16_t(value)}; }
    void append(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    std::vector<uint8_t> bytes_;
    std::size_t headerAt_ = 0;
};

TFontStroke stroke(int32_t number, int x1, int y1, int x2, int y2) {
    TFontStroke s;
    s.GlyphNumber = number;
    s.Pt1 = {x1, y1};
    s.Pt2 = {x2, y2};
    return s;
}

std::vector<TFontStroke> all(const TStrokeCollection& strokes) {
    std::vector<TFontStroke> out;
    for (int i = 0; i < strokes.Count(); ++i)
        out.push_back(strokes.GetFontStroke(i));
    return out;
}

std::unique_ptr<TStrokeCollection> convert(const std::vector<uint8_t>& bytes, int32_t precision) {
    // An exact-size heap copy, so that the sanitizer sees any read past the records.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    return OutlineToStrokes(exact.get(), bytes.size(), precision);
}

// Lines go point to point, the contour is closed back to its start, and strokes whose ends
// coincide (a repeated point, a closing point equal to the start) are dropped.
TEST(OutlineStrokes, LinesCloseTheContourAndDropZeroLengthStrokes) {
    const auto strokes = convert(Records()
                                     .polygon(0, 0)
                                     .curve(win::TT_PRIM_LINE, {{10, 0}, {10, 0}, {10, 20}})
                                     .curve(win::TT_PRIM_LINE, {{0, 20}})
                                     .polygon(3, 3)
                                     .curve(win::TT_PRIM_LINE, {{6, 3}, {3, 6}, {3, 3}})
                                     .bytes(),
                                 8);
    ASSERT_TRUE(strokes);
    const std::vector<TFontStroke> expected = {stroke(0, 0, 0, 10, 0),   stroke(0, 10, 0, 10, 20),
                                               stroke(0, 10, 20, 0, 20), stroke(0, 0, 20, 0, 0),
                                               stroke(1, 3, 3, 6, 3),    stroke(1, 6, 3, 3, 6),
                                               stroke(1, 3, 6, 3, 3)};
    EXPECT_EQ(all(*strokes), expected);
    EXPECT_EQ(strokes->NumGlyphs(), 2);
    EXPECT_EQ(strokes->StartOfGlyph(1), 4);
    EXPECT_EQ(strokes->GlyphNumStrokes(0), 4);
    EXPECT_EQ(strokes->GlyphNumStrokes(1), 3);
    const win::RECT bounds = strokes->GetBounds();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 10);
    EXPECT_EQ(bounds.bottom, 20);
}

// Two control points make two pieces: the first ends halfway between the controls, the last on
// the record's final point. With precision 2 each piece is two strokes, and the ends at x = 0.5
// and 3.5 round to the even neighbours 0 and 4.
TEST(OutlineStrokes, SplinePiecesEndAtMidpointsAndRoundTiesToEven) {
    const auto strokes = convert(
        Records().polygon(0, 0).curve(win::TT_PRIM_QSPLINE, {{0, 4}, {4, 4}, {4, 0}}).bytes(), 2);
    ASSERT_TRUE(strokes);
    const std::vector<TFontStroke> expected = {stroke(0, 0, 0, 0, 3), stroke(0, 0, 3, 2, 4),
                                               stroke(0, 2, 4, 4, 3), stroke(0, 4, 3, 4, 0),
                                               stroke(0, 4, 0, 0, 0)};
    EXPECT_EQ(all(*strokes), expected);
}

// Each piece becomes exactly `precision` strokes when none of them is degenerate, and the last
// one ends exactly on the piece's end point.
TEST(OutlineStrokes, PrecisionIsTheNumberOfStepsPerPiece) {
    const auto bytes =
        Records().polygon(0, 0).curve(win::TT_PRIM_QSPLINE, {{500, 1000}, {1000, 0}}).bytes();
    for (int32_t precision : {1, 3, 8, 100}) {
        const auto strokes = convert(bytes, precision);
        ASSERT_TRUE(strokes);
        EXPECT_EQ(strokes->Count(), precision + 1) << precision;
        EXPECT_EQ(strokes->GetFontStroke(precision - 1).Pt2.x, 1000) << precision;
        EXPECT_EQ(strokes->GetFontStroke(precision - 1).Pt2.y, 0) << precision;
    }
}

TEST(OutlineStrokes, MalformedRecords) {
    // Not a polygon first: no outline.
    EXPECT_FALSE(
        convert(Records().polygon(0, 0, 25).curve(win::TT_PRIM_LINE, {{1, 1}}).bytes(), 8));
    EXPECT_FALSE(convert(std::vector<uint8_t>(8, 0), 8));

    // Records of other kinds add nothing; the contour still closes.
    auto strokes = convert(Records()
                               .polygon(0, 0)
                               .curve(win::TT_PRIM_CSPLINE, {{5, 5}, {6, 6}, {7, 7}})
                               .curve(win::TT_PRIM_LINE, {{2, 0}})
                               .bytes(),
                           8);
    ASSERT_TRUE(strokes);
    EXPECT_EQ(all(*strokes),
              (std::vector<TFontStroke>{stroke(0, 0, 0, 2, 0), stroke(0, 2, 0, 0, 0)}));

    // A polygon claiming more bytes than there are, and a curve whose points run past its
    // polygon, end the walk without reading past the buffer.
    auto bytes = Records().polygon(0, 0).curve(win::TT_PRIM_LINE, {{2, 0}, {2, 2}}).bytes();
    auto tooLong = bytes;
    const win::DWORD huge = 0x7FFFFFF0;
    std::memcpy(tooLong.data(), &huge, 4);
    strokes = convert(tooLong, 8);
    ASSERT_TRUE(strokes);
    EXPECT_EQ(strokes->Count(), 0);

    auto manyPoints = bytes;
    const win::WORD count = 500;
    std::memcpy(manyPoints.data() + 18, &count, 2);
    strokes = convert(manyPoints, 8);
    ASSERT_TRUE(strokes);
    EXPECT_EQ(strokes->Count(), 0);

    auto truncated = bytes;
    truncated.resize(bytes.size() - 3);
    strokes = convert(truncated, 8);
    ASSERT_TRUE(strokes);
    EXPECT_EQ(strokes->Count(), 0);
}

TEST(StrokeCollection, ContourQueries) {
    TStrokeCollection empty;
    EXPECT_EQ(empty.NumGlyphs(), 0);
    EXPECT_EQ(empty.StartOfGlyph(0), -1);
    EXPECT_EQ(empty.GlyphNumStrokes(0), -1);
    const win::RECT none = empty.GetBounds();
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);

    // Contour 1 lost all its strokes: it starts "at the end" and has none.
    TStrokeCollection strokes;
    strokes.Add(stroke(0, -5, 1, 2, 3));
    strokes.Add(stroke(0, 2, 3, 7, -9));
    strokes.Add(stroke(2, 0, 0, 1, 1));
    struct Case {
        int32_t number;
        int start, count;
    };
    for (const Case& c :
         {Case{-1, -1, -1}, Case{0, 0, 2}, Case{1, 3, 0}, Case{2, 2, 1}, Case{3, -1, -1}}) {
        EXPECT_EQ(strokes.StartOfGlyph(c.number), c.start) << c.number;
        EXPECT_EQ(strokes.GlyphNumStrokes(c.number), c.count) << c.number;
    }
    EXPECT_EQ(strokes.NumGlyphs(), 3);
    const win::RECT b = strokes.GetBounds();
    EXPECT_EQ(b.left, -5);
    EXPECT_EQ(b.top, -9);
    EXPECT_EQ(b.right, 7);
    EXPECT_EQ(b.bottom, 3);

    std::vector<int> seen;
    strokes.EnumStrokes([&](int index, const TFontStroke&) {
        seen.push_back(index);
        return index < 1;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    strokes.EnumStrokes(nullptr);

    for (int index : {-1, 3}) {
        try {
            strokes.GetFontStroke(index);
            ADD_FAILURE() << index;
        } catch (const EListError& error) {
            EXPECT_STREQ(error.what(), "List   out   of   bounds.");
        }
    }
    strokes.FreeStrokes();
    EXPECT_EQ(strokes.Count(), 0);
}

// Walking the contours gives what asking for each number in turn gives, whether the contours
// were added in order or not.
TEST(StrokeCollection, ContourWalkMatchesQueries) {
    using Contours = std::vector<std::pair<int, int>>;
    struct Case {
        std::vector<int32_t> numbers;
        Contours expected;
    };
    for (const Case& c : {Case{{}, {}}, Case{{0, 0, 2}, {{0, 2}, {2, 1}}},
                          Case{{-1, 0, 1, 1}, {{1, 1}, {2, 2}}}, Case{{1, 0, 1, 0}, {{1, 1}}},
                          Case{{0, 2, 1, 2}, {{0, 1}, {2, 1}, {1, 1}}}, Case{{2, 3, -1}, {}}}) {
        TStrokeCollection strokes;
        for (int32_t number : c.numbers)
            strokes.Add(stroke(number, 0, 0, 1, 1));
        Contours walked, asked;
        strokes.ForEachContour([&](int start, int count) { walked.emplace_back(start, count); });
        for (int32_t number = 0; number < strokes.NumGlyphs(); ++number)
            if (strokes.GlyphNumStrokes(number) > 0)
                asked.emplace_back(strokes.StartOfGlyph(number), strokes.GlyphNumStrokes(number));
        EXPECT_EQ(walked, c.expected) << c.numbers.size();
        EXPECT_EQ(walked, asked) << c.numbers.size();
    }
}

// Every stroke starts where the previous one of its contour ended, and the last one returns to
// the contour's first point.
void expectClosedContours(const TStrokeCollection& strokes) {
    for (int32_t glyph = 0; glyph < strokes.NumGlyphs(); ++glyph) {
        const int start = strokes.StartOfGlyph(glyph);
        const int count = strokes.GlyphNumStrokes(glyph);
        ASSERT_GT(count, 2);
        for (int i = start; i < start + count; ++i) {
            const TFontStroke s = strokes.GetFontStroke(i);
            EXPECT_EQ(s.GlyphNumber, glyph);
            const TFontStroke next = strokes.GetFontStroke(i + 1 < start + count ? i + 1 : start);
            EXPECT_EQ(s.Pt2.x, next.Pt1.x) << i;
            EXPECT_EQ(s.Pt2.y, next.Pt1.y) << i;
        }
    }
}

std::unique_ptr<TStrokeCollection> dejaVu(win::UINT code, int32_t precision, bool bold = false) {
    TOutlineStrokeConverter converter;
    TOutlineFont font;
    font.Name = "DejaVu Sans";
    font.Bold = bold;
    converter.SetFont(font);
    converter.SetPrecision(precision);
    return converter.GetCharacterGlyphs(code);
}

// At an em of 1024 pixels, y up: 'O' is two closed contours standing on the baseline (its
// overshoot dips just below), 'l' one rectangle of four strokes.
TEST(OutlineStrokeConverter, LettersOfARealFace) {
    for (int32_t precision : {8, 100}) {
        SCOPED_TRACE(precision);
        const auto o = dejaVu('O', precision);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->NumGlyphs(), 2);
        EXPECT_EQ(o->StartOfGlyph(1), o->GlyphNumStrokes(0));
        EXPECT_EQ(o->GlyphNumStrokes(0) + o->GlyphNumStrokes(1), o->Count());
        expectClosedContours(*o);
        const win::RECT ob = o->GetBounds();
        EXPECT_LT(ob.top, 0);
        EXPECT_GT(ob.top, -30);
        EXPECT_GT(ob.bottom, 700);
        EXPECT_LT(ob.bottom, 800);
        EXPECT_GT(ob.left, 0);
        EXPECT_GT(ob.right - ob.left, 500);

        const auto l = dejaVu('l', precision);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->NumGlyphs(), 1);
        EXPECT_EQ(l->Count(), 4);
        expectClosedContours(*l);
        const win::RECT lb = l->GetBounds();
        EXPECT_EQ(lb.top, 0);
        EXPECT_GT(lb.bottom, 700);
    }
    // Finer splines, more strokes on the same contours.
    EXPECT_GT(dejaVu('O', 100)->Count(), 4 * dejaVu('O', 8)->Count());
}

TEST(OutlineStrokeConverter, NoOutlineGivesNull) {
    EXPECT_FALSE(dejaVu(' ', 8));
    EXPECT_FALSE(dejaVu(0x0378, 8)); // unassigned: the face has no glyph for it
}

TEST(OutlineStrokeConverter, PropertiesAndStyle) {
    TOutlineStrokeConverter converter;
    EXPECT_EQ(converter.Font().Name, "Arial");
    EXPECT_EQ(converter.Font().Size, 28);
    EXPECT_EQ(converter.Precision(), 8);
    EXPECT_FALSE(converter.IsUnicode());
    converter.SetPrecision(50);
    for (int32_t bad : {0, 101, -3})
        converter.SetPrecision(bad);
    EXPECT_EQ(converter.Precision(), 50);
    converter.SetPrecision(1);
    EXPECT_EQ(converter.Precision(), 1);

    const win::RECT regular = dejaVu('l', 8)->GetBounds();
    const win::RECT bold = dejaVu('l', 8, true)->GetBounds();
    EXPECT_GT(bold.right - bold.left, regular.right - regular.left);
}

TEST(OutlineStrokeConverter, RegionOfALetter) {
    TOutlineStrokeConverter converter;
    TOutlineFont font;
    font.Name = "DejaVu Sans";
    converter.SetFont(font);
    win::HRGN region = converter.GetCharacterRegion('O', 100, 200, 10, 20);
    ASSERT_NE(region, nullptr);
    win::RECT box{};
    win::GetRgnBox(region, &box);
    EXPECT_NEAR(box.left, 10, 1);
    EXPECT_NEAR(box.top, 20, 1);
    EXPECT_NEAR(box.right, 110, 2);
    EXPECT_NEAR(box.bottom, 220, 2);
    // The ring is inside, the counter is not.
    EXPECT_TRUE(win::PtInRegion(region, 13, 120));
    EXPECT_FALSE(win::PtInRegion(region, 60, 120));
    win::DeleteObject(region);
    EXPECT_EQ(converter.GetCharacterRegion(' ', 100, 200, 0, 0), nullptr);
}

TEST(GlyphsBuffer, CopiesInSharesOut) {
    TGlyphsBuffer cache;
    EXPECT_FALSE(cache.FindGlyph("DejaVu Sans", 'O'));

    auto regular = dejaVu('O', 8);
    ASSERT_TRUE(regular);
    const std::vector<TFontStroke> regularStrokes = all(*regular);
    cache.AddGlyph("DejaVu Sans", 'O', *regular);
    regular->FreeStrokes(); // the cache kept its own copy

    // A bold outline of the same face and character does not replace the cached one.
    cache.AddGlyph("DejaVu Sans", 'O', *dejaVu('O', 8, true));
    EXPECT_EQ(cache.Count(), 1);

    auto first = cache.FindGlyph("DejaVu Sans", 'O');
    auto second = cache.FindGlyph("DejaVu Sans", 'O');
    ASSERT_TRUE(first && second);
    // Handed out shared: both hold the cache's one copy, which outlives either.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(all(*first), regularStrokes);
    first.reset();
    EXPECT_EQ(all(*second), regularStrokes);
    EXPECT_EQ(all(*cache.FindGlyph("DejaVu Sans", 'O')), regularStrokes);

    // Names are compared exactly, characters by their whole code.
    EXPECT_FALSE(cache.FindGlyph("dejavu sans", 'O'));
    EXPECT_FALSE(cache.FindGlyph("DejaVu Sans", 'O' + 0x100));
    EXPECT_FALSE(cache.FindGlyph("DejaVu Sans", 'o'));
    EXPECT_EQ(&GlyphsBuffer(), &GlyphsBuffer());
}

} // namespace
