// The mounting-template generator: golden documents for the screen and for tiled printing, the
// tiling arithmetic, what print and screen modes write, letter placement and the scale.
#include "Kembrel/Commons/number_text.h"
#include "model/markup/quorin_script.h"
#include "model/markup/tests/markup_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A: two points, one at (0, 0); V pulls the next letter back by 3; L by 4 unless the next letter
// has its own Disnext, and has a point at (0, 1).
const std::vector<LetterSpec> kLetters = {
    {'A', 20, 30, 2, 0, 0, 0, 0, {{5, 10}, {0, 0}}},
    {'V', 22, 30, 2, 0, 3},
    {'L', 18, 30, 1, 0, 0, 4, 0, {{0, 1}}},
    {'&', 15, 30, 1},
    {0xB3, 10, 30, 1}, // "ł" in code page 1250
    {0, 5, 30, 1},     // a letter whose code is 0
};

std::vector<std::string> ReadGolden(const std::string& name) {
    std::ifstream file(std::string(LETTORA_TEST_DATA) + "golden/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](auto& line) { return line.starts_with(prefix); }));
}

// The value of attribute `name` in a markup line.
std::string Attr(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const std::size_t start = line.find(key);
    if (start == std::string::npos) return "<none>";
    const std::size_t from = start + key.size();
    return line.substr(from, line.find('"', from) - from);
}

// A length written in mm, as a number.
double Mm(const std::string& length) {
    return std::stod(length.substr(0, length.size() - 2));
}

class QuorinScriptTest : public MarkupTest {
protected:
    void SetUp() override {
        MarkupTest::SetUp();
        face_ = AddFace("Test Sans", "Test & Sans", 30, kLetters);
        UseFace(face_);
        for (int i = 0; i < 8; ++i)
            project_.Lines->NewItemT();
        script_.Project = &project_;
    }

    void UseFace(TFontFace* face) { project_.FontFaceId.SetValue(face->Id.GetValue()); }
    TTextLine* Line(int index) { return project_.Lines->ItemT(index); }

    // "AVL" over "LA", the second line 10 mm lower.
    void TwoLines() {
        Type(Line(0), "AVL", 30);
        Type(Line(1), "LA", 30);
        Line(1)->LineSpacing.SetValue(10);
    }

    // One letter of the given box in a face of its own.
    void OneLetter(double width, double height) {
        UseFace(AddFace("Box", "Box", 30, {{'W', width, height, 0}}));
        Type(Line(0), "W", 30);
    }

    // A printer at 254 dpi whose printable area is width x height mm.
    void Printable(int widthMm, int heightMm) {
        printer_ = {2101, 2971, widthMm * 10, heightMm * 10, 254, 254};
    }

    std::vector<std::string> Make() {
        script_.Make(output_);
        return Lines(output_);
    }

    void ExpectGolden(const std::string& name) {
        const std::vector<std::string> expected = ReadGolden(name);
        ASSERT_FALSE(expected.empty()) << name;
        const std::vector<std::string> actual = Lines(output_);
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << name << " line " << i + 1;
        std::string bytes;
        for (const std::string& line : expected)
            bytes += line + "\r\n";
        EXPECT_EQ(Stored(output_), bytes);
    }

    TFontFace* face_ = nullptr;
    TScriptProject project_;
    TQuorinScript script_;
    vcl::TStringList output_;
};

TEST_F(QuorinScriptTest, ScreenDocumentOfTwoLines) {
    TwoLines();
    script_.PrintMode = false;
    script_.PrintCharacters = false;  // the screen shows the letters anyway
    script_.PrintSymmetryAxis = true; // but never the axis
    script_.SetPageWidth(60);         // the page is the printer's paper all the same
    script_.SetPageHeight(70);
    script_.SetMarginLeft(5);
    output_.Add("left over from before");
    Make();
    ExpectGolden("screen.txt");
}

TEST_F(QuorinScriptTest, TiledPrintOfTwoLinesOnTwoSheets) {
    TwoLines();
    project_.Outline.SetValue(true);
    script_.Tile = true;
    script_.PrintSymmetryAxis = true;
    Printable(40, 100);
    Make();
    ExpectGolden("tiled.txt");
    EXPECT_DOUBLE_EQ(script_.TileWidth, 40);
    EXPECT_DOUBLE_EQ(script_.TileHeight, 100);

    // The lengths do not take the user's decimal comma.
    kembrel::SetUserNumberFormat({",", "."});
    Make();
    kembrel::SetUserNumberFormat({".", ","});
    ExpectGolden("tiled.txt");
}

TEST_F(QuorinScriptTest, TiledPrintOfThreeRowsOnAFractionalPrintableArea) {
    // A descender placed by its baseline, centred lines, fixed spacing, and lines far enough
    // apart for three rows of A4 sheets whose printable area is no whole number of millimetres.
    UseFace(AddFace(
        "Rows", "Rows", 30,
        {{'A', 20, 30, 2, 0, 0, 0, 0, {{5, 10}}}, {'g', 15, 22, 1, 0, 0, 0, 15, {{0, 7.5}}}}));
    Type(Line(0), "Ag", 30);
    Type(Line(1), "A", 30);
    Type(Line(2), "gA", 30);
    Line(1)->LineSpacing.SetValue(250);
    Line(2)->LineSpacing.SetValue(250);
    project_.Alignment.SetValue(2);
    project_.FixedSpacingOn.SetValue(true);
    project_.FixedSpacing.SetValue(3);
    script_.Tile = true;
    script_.PrintSymmetryAxis = true;
    Make();
    ExpectGolden("tiled_rows.txt");
}

TEST_F(QuorinScriptTest, SheetFrameIsThePrintableArea) {
    // The renderer clips the frame's contents to its box less the box's last column and row: the
    // header from 25 mm on must lie inside it however narrow the inscription is, nothing
    // may reach past the printable area into the printer's margin however wide it is, and the
    // frame is one device pixel (0.1 mm at 254 dpi) larger than the printable area so that every
    // pixel of it prints. A printer that prints up to the paper's edges gets a frame of the
    // paper, whose page would not hold a larger one.
    struct Case {
        double width;
        int printableWidth, printableHeight;
        const char *frameWidth, *frameHeight;
    };
    const Case cases[] = {
        {20, 200, 280, "200.1mm", "280.1mm"},  {60, 200, 280, "200.1mm", "280.1mm"},
        {200, 200, 280, "200.1mm", "280.1mm"}, {350, 200, 280, "200.1mm", "280.1mm"},
        {350, 210, 297, "210mm", "297mm"},
    };
    script_.Tile = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " on " << c.printableWidth);
        Printable(c.printableWidth, c.printableHeight);
        Line(0)->Characters->Clear();
        OneLetter(c.width, 30);
        const std::vector<std::string> lines = Make();
        std::vector<std::string> frames;
        for (const std::string& line : lines)
            if (line.starts_with("<div ")) {
                frames.push_back(Attr(line, "width"));
                EXPECT_EQ(Attr(line, "height"), c.frameHeight);
            }
        const auto sheets = static_cast<std::size_t>(c.width > c.printableWidth ? 2 : 1);
        EXPECT_EQ(frames, std::vector<std::string>(sheets, c.frameWidth));
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                         [](auto& line) {
                                                             return line.starts_with("<text ") &&
                                                                    Attr(line, "left") == "25mm";
                                                         })),
                  sheets);
    }
}

TEST_F(QuorinScriptTest, ColumnsAndRowsCoverTheInscription) {
    struct Case {
        double width, height;
        int columns, rows;
    };
    const Case cases[] = {
        {350, 10, 2, 1},  {400, 10, 2, 1},  {400.01, 10, 3, 1}, {0.5, 10, 1, 1},  {100, 255, 1, 1},
        {100, 256, 1, 2}, {100, 535, 1, 2}, {100, 535.5, 1, 3}, {350, 256, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        Line(0)->Characters->Clear();
        OneLetter(c.width, c.height);
        script_.Tile = true;
        Printable(200, 280);
        const std::vector<std::string> lines = Make();
        EXPECT_EQ(CountStarting(lines, "<div "), static_cast<std::size_t>(c.columns * c.rows));
        EXPECT_EQ(CountStarting(lines, "<pagebreak/>"),
                  static_cast<std::size_t>(c.columns * c.rows - 1));
        // The header and the scale only on the sheets of the top row.
        const auto headers = std::count_if(lines.begin(), lines.end(), [](auto& line) {
            return line.starts_with("<text ") && Attr(line, "top") == "8mm";
        });
        EXPECT_EQ(headers, c.columns);
        // Every millimetre has its tick on some sheet of the top row.
        EXPECT_GE(CountStarting(lines, "<line position="),
                  static_cast<std::size_t>(std::ceil(c.width)));
        // The first sheet of each row holds the letter; a lower row starts 255 mm, then 280 mm
        // further into the inscription, at the sheet's top edge.
        std::vector<std::string> tops;
        for (const std::string& line : lines)
            if (line.starts_with("<glyph ") && Attr(line, "left") == "0mm")
                tops.push_back(Attr(line, "top"));
        const std::vector<std::string> expectedTops = {"25mm", "-255mm", "-535mm"};
        EXPECT_EQ(tops,
                  std::vector<std::string>(expectedTops.begin(), expectedTops.begin() + c.rows));
    }
}

TEST_F(QuorinScriptTest, SpaceAboveTheFirstLineIsTiledToo) {
    // The model's height (250) leaves out the first line's 10 mm, which would fit one row of
    // 255 mm and clip the letter's bottom at 260 mm.
    OneLetter(100, 250);
    Line(0)->LineSpacing.SetValue(10);
    EXPECT_DOUBLE_EQ(project_.Lines->GetHeight(), 250);
    script_.Tile = true;
    Printable(200, 280);
    const std::vector<std::string> lines = Make();
    EXPECT_EQ(CountStarting(lines, "<div "), 2u);
    const auto glyph = std::find_if(lines.begin(), lines.end(),
                                    [](auto& line) { return line.starts_with("<glyph "); });
    ASSERT_NE(glyph, lines.end());
    EXPECT_EQ(Attr(*glyph, "top"), "35mm");
}

TEST_F(QuorinScriptTest, EmptyTiledInscriptionWritesOnlyPageBreaks) {
    Printable(200, 280);
    script_.Tile = true;
    std::vector<std::string> lines = Make();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "</body></document>");

    // Letters without glyphs: width 0, but a tall line spacing asks for a second row.
    Type(Line(1), "ZZ", 30);
    Line(1)->LineSpacing.SetValue(300);
    lines = Make();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "<pagebreak/>");
}

TEST_F(QuorinScriptTest, WhatEachModeWrites) {
    struct Case {
        bool printMode, tile, printCharacters, axis;
        std::size_t glyphs, marks, axes, texts, ticks;
    };
    // "AVL" has two marks; the scale of 60 mm has 60 ticks and 6 labels, and the header is one
    // text.
    const Case cases[] = {
        {false, false, true, true, 3, 2, 0, 0, 0},  {false, false, false, false, 3, 2, 0, 0, 0},
        {true, false, true, false, 3, 2, 0, 7, 60}, {true, false, false, true, 0, 2, 1, 7, 60},
        {true, true, false, false, 0, 2, 0, 7, 60},
    };
    Type(Line(0), "AVL", 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.printMode << c.tile << c.printCharacters << c.axis);
        script_.PrintMode = c.printMode;
        script_.Tile = c.tile;
        script_.PrintCharacters = c.printCharacters;
        script_.PrintSymmetryAxis = c.axis;
        const std::vector<std::string> lines = Make();
        EXPECT_EQ(CountStarting(lines, "<glyph "), c.glyphs);
        EXPECT_EQ(CountStarting(lines, "<ellipse "), c.marks);
        EXPECT_EQ(CountStarting(lines, "<line pencolor="), c.axes);
        EXPECT_EQ(CountStarting(lines, "<text "), c.texts);
        EXPECT_EQ(CountStarting(lines, "<line position="), c.ticks);
        EXPECT_EQ(CountStarting(lines, "<div "), c.tile ? 1u : 0u);
    }
}

TEST_F(QuorinScriptTest, ScaleTicksAndLabels) {
    OneLetter(25.5, 30);
    const std::vector<std::string> lines = Make();
    std::vector<std::string> ticks, labels;
    for (const std::string& line : lines) {
        if (line.starts_with("<line position=")) ticks.push_back(Attr(line, "height"));
        if (line.starts_with("<text ") && Attr(line, "top") == "16mm")
            labels.push_back(Attr(line, "left") + " " +
                             line.substr(line.find('>') + 1, line.find("</") - line.find('>') - 1));
    }
    ASSERT_EQ(ticks.size(), 26u);
    for (std::size_t m = 0; m < ticks.size(); ++m)
        EXPECT_EQ(ticks[m], m % 10 == 0 ? "5mm" : "1.5mm") << m;
    EXPECT_EQ(labels, (std::vector<std::string>{"1mm 0", "11mm 10", "21mm 20"}));
}

TEST_F(QuorinScriptTest, LetterPlacement) {
    // g and j: descenders, placed by the distance from their top to their reference point;
    // Q overshoots the line by 1 mm (Dislb -1); V pulls the next letter back by 3 mm, past a
    // letter the face lacks too. The size reaches 30 mm above its line.
    TFontFace* descenders = AddFace("D", "D", 30,
                                    {{'A', 20, 30, 2},
                                     {'g', 15, 22, 1, 0, 0, 0, 15},
                                     {'Q', 21, 31, 2, -1},
                                     {'j', 8, 21, 1, 8, 0, 0, 5},
                                     {'V', 22, 30, 2, 0, 3}});
    struct Case {
        const char* text;
        int alignment;
        int fixedSpacing; // 0: off
        std::vector<std::string> lefts, tops;
    };
    // Line 2 holds "AAg", 20 + 22 + 16 = 58 mm wide, when the first line is aligned.
    const Case cases[] = {
        {"AgQj", 0, 0, {"0mm", "21mm", "38mm", "60mm"}, {"0mm", "15mm", "0mm", "17mm"}},
        {"VA", 0, 0, {"0mm", "21mm"}, {"0mm", "0mm"}},
        {"VzA", 0, 0, {"0mm", "21mm"}, {"0mm", "0mm"}},
        {"AA", 0, 5, {"0mm", "27mm"}, {"0mm", "0mm"}},
        {"AA", 1, 0, {"16mm", "38mm"}, {"0mm", "0mm"}}, // right
        {"AA", 2, 0, {"8mm", "30mm"}, {"0mm", "0mm"}},  // centre
    };
    UseFace(descenders);
    script_.PrintMode = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Line(0)->Characters->Clear();
        Line(1)->Characters->Clear();
        Type(Line(0), c.text, 30);
        if (c.alignment != 0) Type(Line(1), "AAg", 30);
        project_.Alignment.SetValue(static_cast<std::uint8_t>(c.alignment));
        project_.FixedSpacingOn.SetValue(c.fixedSpacing != 0);
        project_.FixedSpacing.SetValue(c.fixedSpacing);
        // The first line's glyphs come first.
        std::vector<std::string> lefts, tops;
        for (const std::string& line : Make()) {
            if (!line.starts_with("<glyph ") || lefts.size() == c.lefts.size()) continue;
            lefts.push_back(Attr(line, "left"));
            tops.push_back(Attr(line, "top"));
        }
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_EQ(tops, c.tops);
    }
}

// However the stored spacings and the face place a line's letters, the inscription's width (which
// sizes the view, the scale and the sheets) holds every letter drawn, no letter lies left of the
// template's start, the lines meet the alignment with their ink, and a letter the face lacks is
// as if it were not typed.
TEST_F(QuorinScriptTest, EveryLetterLiesWithinTheInscriptionAndLinesLineUp) {
    struct Spacing {
        int letter;
        double before, after;
    };
    struct Case {
        const char* name;
        const char* first; // the first line; the second holds "AAA"
        int fixedSpacing;  // 0: off
        std::vector<Spacing> spacings;
    };
    // 'z' is not in the face.
    const Case cases[] = {
        {"a letter the face lacks, with fixed spacing", "AzA", 20, {}},
        {"the first letter before the line's start", "AV", 0, {{0, -15, 0}}},
        {"a letter dragged back past the line's start", "AVL", 0, {{2, -50, 0}}},
        {"the last letter past the line's end", "AVL", 0, {{2, 0, -30}}},
        {"a letter pulled back over the one before", "AVL", 5, {{1, -30, -10}}},
        {"a letter the face lacks between moved ones", "AzL", 0, {{0, -5, 0}, {1, -40, 0}}},
        {"a letter the face lacks first", "zAV", 0, {}},
        {"letters the face lacks between pulling ones", "VzLzA", 0, {}},
        {"letters the face lacks first and between, with fixed spacing", "zAzV", 20, {}},
    };
    // The first line as typed, or with only the letters the face has (and their spacings).
    const auto typeFirstLine = [&](const Case& c, bool lackedLetters) {
        Line(0)->Characters->Clear();
        for (int i = 0; c.first[i] != '\0'; ++i) {
            if (c.first[i] == 'z' && !lackedLetters) continue;
            Type(Line(0), std::string(1, c.first[i]), 30);
            TCharacter* letter = Line(0)->Characters->ItemT(Line(0)->Characters->GetCount() - 1);
            for (const Spacing& spacing : c.spacings)
                if (spacing.letter == i) {
                    letter->SpaceBefore.SetValue(spacing.before);
                    letter->SpaceAfter.SetValue(spacing.after);
                }
        }
    };
    // Each line's glyphs by their tops: their lefts and rights, in mm.
    struct Ink {
        std::vector<double> lefts, rights;
        double Left() const { return *std::min_element(lefts.begin(), lefts.end()); }
        double Right() const { return *std::max_element(rights.begin(), rights.end()); }
    };
    const auto inkOfLines = [&] {
        std::map<std::string, Ink> lines;
        for (const std::string& line : Make()) {
            if (!line.starts_with("<glyph ")) continue;
            Ink& ink = lines[Attr(line, "top")];
            ink.lefts.push_back(Mm(Attr(line, "left")));
            ink.rights.push_back(ink.lefts.back() + Mm(Attr(line, "width")));
        }
        return lines;
    };
    script_.PrintMode = false;
    for (const int alignment : {0, 1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", alignment " + std::to_string(alignment));
            Line(1)->Characters->Clear();
            Type(Line(1), "AAA", 30);
            Line(1)->LineSpacing.SetValue(10);
            project_.Alignment.SetValue(static_cast<std::uint8_t>(alignment));
            project_.FixedSpacingOn.SetValue(c.fixedSpacing != 0);
            project_.FixedSpacing.SetValue(c.fixedSpacing);

            typeFirstLine(c, false);
            const std::map<std::string, Ink> unseen = inkOfLines();
            typeFirstLine(c, true);
            const std::map<std::string, Ink> lines = inkOfLines();
            const double width = project_.Lines->GetWidth();
            ASSERT_EQ(lines.size(), 2u);
            for (const auto& [top, ink] : lines) {
                SCOPED_TRACE(top);
                EXPECT_GE(ink.Left(), -1e-9);
                EXPECT_LE(ink.Right(), width + 1e-9);
                const double anchor = alignment == 0   ? ink.Left()
                                      : alignment == 1 ? width - ink.Right()
                                                       : (ink.Left() + ink.Right() - width) / 2;
                EXPECT_NEAR(anchor, 0.0, 1e-9);
            }
            // Every letter the face has is drawn, where it would be without the others.
            const std::string first = c.first;
            EXPECT_EQ(lines.begin()->second.lefts.size(),
                      first.size() - std::size_t(std::count(first.begin(), first.end(), 'z')));
            EXPECT_EQ(lines.begin()->second.lefts, unseen.begin()->second.lefts);
        }
}

TEST_F(QuorinScriptTest, LetterNamesAreSafeUtf8) {
    Type(Line(0), "&\xB3", 30);
    Type(Line(0), std::string(1, '\0'), 30);
    Type(Line(0), "Z", 30); // no glyph: nothing written
    script_.PrintMode = false;
    std::vector<std::string> chars;
    for (const std::string& line : Make())
        if (line.starts_with("<glyph ")) chars.push_back(Attr(line, "char"));
    EXPECT_EQ(chars, (std::vector<std::string>{"&amp;", "\xC5\x82", ""}));
    EXPECT_EQ(Stored(output_).find('\0'), std::string::npos);
}

TEST_F(QuorinScriptTest, FaceNamesInThePageAndTheHeader) {
    Type(Line(0), "A", 30);
    // A face name from a font file with markup characters in it.
    UseFace(AddFace("Sans \"Bold\" & <Co>", "Fancy \xC5\x82", 30, kLetters));
    std::vector<std::string> lines = Make();
    EXPECT_NE(lines[1].find("fontface=\"Sans &quot;Bold&quot; &amp; &lt;Co&gt;\""),
              std::string::npos);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "<text fontface=\"Arial\" position=\"absolute\" left=\"25mm\" top=\"8mm\" "
                        ">Font: Fancy \xC5\x82    Printed on: 12.12.2026 15:40:00</text>"),
              lines.end());

    // A face missing from the catalogue: Arial, no letters, no marks, no face text; the date
    // stands alone at 75 mm.
    project_.FontFaceId.SetValue(123456);
    lines = Make();
    EXPECT_EQ(Attr(lines[1], "fontface"), "Arial");
    EXPECT_EQ(CountStarting(lines, "<glyph "), 0u);
    EXPECT_EQ(CountStarting(lines, "<ellipse "), 0u);
    EXPECT_EQ(CountStarting(lines, "<text "), 1u);
    EXPECT_EQ(lines[2], "<text fontface=\"Arial\" position=\"absolute\" left=\"75mm\" top=\"8mm\" "
                        ">Printed on: 12.12.2026 15:40:00</text>");
}

// The sheets of a tiled print, each as the lines between its page breaks.
std::vector<std::vector<std::string>> Sheets(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> sheets(1);
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        if (lines[i] == "<pagebreak/>")
            sheets.emplace_back();
        else
            sheets.back().push_back(lines[i]);
    }
    return sheets;
}

TEST_F(QuorinScriptTest, EachSheetCarriesWhatShowsOnItAndNothingFarOff) {
    // Two 150 mm letters side by side, the second one crossing the first sheet's right edge, and
    // a third one two rows further down: 2 x 3 sheets of 200 x 280 mm.
    UseFace(AddFace("Box", "Box", 30, {{'W', 150, 30, 0, 0, 0, 0, 0, {{5, 5}}}}));
    Type(Line(0), "WW", 30);
    Type(Line(1), "W", 30);
    Line(1)->LineSpacing.SetValue(600);
    script_.Tile = true;
    Printable(200, 280);
    const auto sheets = Sheets(Make());
    ASSERT_EQ(sheets.size(), 6u);
    const double offsetX[] = {0, 200, 0, 200, 0, 200};
    // The second letter's mark lies left of the second sheet.
    const std::size_t glyphs[] = {2, 1, 0, 0, 1, 0};
    const std::size_t marks[] = {2, 0, 0, 0, 1, 0};
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        SCOPED_TRACE(s);
        std::size_t glyphCount = 0, markCount = 0;
        std::vector<double> ticks;
        for (const std::string& line : sheets[s]) {
            if (line.starts_with("<glyph ")) ++glyphCount;
            if (line.starts_with("<ellipse ")) ++markCount;
            if (line.starts_with("<line position=")) ticks.push_back(Mm(Attr(line, "left")));
        }
        EXPECT_EQ(glyphCount, glyphs[s]);
        EXPECT_EQ(markCount, marks[s]);
        if (s >= 2) {
            EXPECT_TRUE(ticks.empty());
            continue;
        }
        // Every millimetre of the inscription on the sheet has its tick, in order; ticks far
        // outside the sheet are not written.
        ASSERT_FALSE(ticks.empty());
        EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
        EXPECT_GE(ticks.front(), -25.0);
        EXPECT_LE(ticks.back(), 205.0);
        for (double mm = 0; mm < std::min(200.0, 300.0 - offsetX[s]); ++mm)
            EXPECT_TRUE(std::find(ticks.begin(), ticks.end(), mm) != ticks.end()) << mm;
    }
}

TEST_F(QuorinScriptTest, TemplatesBeyondWhatAPrintHoldsAreRefused) {
    // 10,001 sheets of 1 mm; a letter a million metres to the right.
    Printable(1, 280);
    script_.Tile = true;
    script_.PrintMode = false;
    OneLetter(10000.5, 30);
    EXPECT_THROW(Make(), vcl::EPrinter);

    Printable(200, 280);
    script_.PrintMode = true;
    Line(0)->Characters->ItemT(0)->SpaceBefore.SetValue(1e9);
    EXPECT_THROW(Make(), vcl::EPrinter);
}

TEST_F(QuorinScriptTest, PrinterErrorsReachTheCaller) {
    Type(Line(0), "A", 30);
    script_.Tile = true;
    printer_.HorzRes = 0;
    EXPECT_THROW(script_.Make(output_), vcl::EPrinter);
    SetPrinterMetricsSource([]() -> TPrinterMetrics { throw vcl::EPrinter("no printer"); });
    script_.Tile = false;
    EXPECT_THROW(script_.Make(output_), vcl::EPrinter);
}

TEST_F(QuorinScriptTest, WithoutProjectTheDocumentIsEmpty) {
    script_.Project = nullptr;
    script_.Tile = true;
    const std::vector<std::string> lines = Make();
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(Attr(lines[1], "fontface"), "Arial");
}

} // namespace
