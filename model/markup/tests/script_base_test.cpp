// The generator base: derived metrics, the printer's paper, the head and page lines, text made
// safe for the markup, colours, and the token replacement helper.
#include "appcommons/wexmoor.h"
#include "model/markup/script_base.h"
#include "model/markup/tests/markup_fixture.h"
#include "platform/codepage.h"
#include "platform/printing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The base with a body of nothing, and its derived fields in view.
class PlainScript : public TFolvaneerScriptBase {
public:
    void Make(vcl::TStringList& output) override {
        output.Clear();
        FOutput = &output;
        SetMetrics();
        GenerateHeader();
        GenerateFooter();
    }
    std::uint32_t Big() const { return FBigFontSize; }
    std::uint32_t Small() const { return FSmallFontSize; }
    double LineOverflow() const { return FLineOverflow; }
    double CellPadding() const { return FCellPadding; }
    double FullLineHeight() const { return FFullLineHeight; }
};

using ScriptBaseTest = MarkupTest;

TEST_F(ScriptBaseTest, SetMetricsDerivesFontSizesAndLineFigures) {
    struct Case {
        std::uint32_t base, big, small;
    };
    for (const Case& c : {Case{8, 10, 6}, Case{12, 16, 10}, Case{5, 7, 4}, Case{0, 0, 0}}) {
        PlainScript script;
        script.SetBaseFontSize(c.base);
        script.SetMetrics();
        EXPECT_EQ(script.Big(), c.big) << c.base;
        EXPECT_EQ(script.Small(), c.small) << c.base;
    }

    struct LineCase {
        std::uint32_t interline, written;
        double overflow, padding, full;
    };
    const LineCase lineCases[] = {
        {90, 100, 0.0, 0.1, 1.0},   {100, 100, 0.0, 0.1, 1.0},    {115, 115, 0.15, 0.15, 1.15},
        {140, 140, 0.4, 0.25, 1.4}, {125, 125, 0.25, 0.25, 1.25},
    };
    for (const LineCase& c : lineCases) {
        PlainScript script;
        script.SetInterline(c.interline);
        script.SetMetrics();
        EXPECT_EQ(script.Interline(), c.written) << c.interline;
        EXPECT_DOUBLE_EQ(script.LineOverflow(), c.overflow) << c.interline;
        EXPECT_DOUBLE_EQ(script.CellPadding(), c.padding) << c.interline;
        EXPECT_DOUBLE_EQ(script.FullLineHeight(), c.full) << c.interline;
    }
}

TEST_F(ScriptBaseTest, PaperSizeIsFlooredAfterDividingByTheResolution) {
    struct Case {
        int physicalWidth, physicalHeight, dpi;
        double width, height;
    };
    const Case cases[] = {
        {4961, 7016, 600, 210, 297},
        {4960, 7015, 600, 209, 296},
        // 2100 / 254 * 25.4 falls just below 210 in binary arithmetic.
        {2100, 2970, 254, 209, 297},
    };
    for (const Case& c : cases) {
        printer_ = {c.physicalWidth, c.physicalHeight, 100, 100, c.dpi, c.dpi};
        double width = 0, height = 0;
        GetPrintablePageDimensionsMm(width, height);
        EXPECT_EQ(width, c.width) << c.physicalWidth;
        EXPECT_EQ(height, c.height) << c.physicalHeight;

        PlainScript script;
        script.SetPageWidth(500);
        script.SetPageHeight(500);
        script.SetMetrics();
        EXPECT_EQ(script.PageWidth(), c.width);
        EXPECT_EQ(script.PageHeight(), c.height);
    }

    printer_ = kA4At600;
    std::uint32_t px = 0, py = 0;
    GetPrintablePageDimensionsPx(px, py);
    EXPECT_EQ(px, 4961u);
    EXPECT_EQ(py, 7016u);
    double inches = 0, inchesHigh = 0, cm = 0, cmHigh = 0;
    GetPrintablePageDimensionsIn(inches, inchesHigh);
    GetPrintablePageDimensionsCm(cm, cmHigh);
    EXPECT_EQ(inches, 8);
    EXPECT_EQ(inchesHigh, 11);
    EXPECT_EQ(cm, 21);
    EXPECT_EQ(cmHigh, 29);
}

TEST_F(ScriptBaseTest, PaperClasses) {
    struct Case {
        int widthPx, heightPx; // at 254 dpi: tenths of a millimetre
        bool a4, a5;
    };
    const Case cases[] = {
        {2101, 2971, true, true},   // A4
        {2971, 2101, true, true},   // landscape
        {2081, 2951, true, true},   // 208 x 295 just
        {2071, 2951, false, true},  // 207 wide
        {2159, 2794, false, true},  // Letter: 279 mm long
        {1481, 2101, false, true},  // A5
        {1451, 2101, false, false}, // 145 wide
        {1001, 1001, true, true},   // square, however small
    };
    for (const Case& c : cases) {
        printer_ = {c.widthPx, c.heightPx, 100, 100, 254, 254};
        EXPECT_EQ(IsPaperA4(), c.a4) << c.widthPx << " x " << c.heightPx;
        EXPECT_EQ(IsPaperA5(), c.a5) << c.widthPx << " x " << c.heightPx;
    }
}

// Without a GUI application object the current printer is the PDF printer: A4 at 600 dpi, whose
// 4960 or 4961 pixels make 209 or 210 whole millimetres. Ends the process without running static
// destructors, with 0 when the figures are sound.
[[noreturn]] void CheckPlatformPrinterAndExit() {
    SetPrinterMetricsSource({});
    const TPrinterMetrics metrics = CurrentPrinterMetrics();
    double width = 0;
    double height = 0;
    GetPrintablePageDimensionsMm(width, height);
    const bool sound = metrics.LogPixelsX == 600 && metrics.LogPixelsY == 600 &&
                       metrics.HorzRes > 0 && metrics.HorzRes <= metrics.PhysicalWidth &&
                       metrics.VertRes > 0 && metrics.VertRes <= metrics.PhysicalHeight &&
                       (width == 209 || width == 210) && (height == 296 || height == 297);
    std::_Exit(sound ? 0 : 1);
}

TEST_F(ScriptBaseTest, DefaultMetricsComeFromThePlatformsCurrentPrinter) {
    // The process-wide printer is made in a child process: this one keeps no printer behind.
    EXPECT_EXIT(CheckPlatformPrinterAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptBaseTest, NoResolutionIsAPrinterError) {
    printer_.LogPixelsY = 0;
    double width = 0, height = 0;
    EXPECT_THROW(GetPrintablePageDimensionsMm(width, height), vcl::EPrinter);

    SetPrinterMetricsSource([]() -> TPrinterMetrics { throw vcl::EPrinter("no printer"); });
    PlainScript script;
    vcl::TStringList output;
    EXPECT_THROW(script.Make(output), vcl::EPrinter);
}

TEST_F(ScriptBaseTest, DefaultDocumentLines) {
    PlainScript script;
    vcl::TStringList output;
    script.Make(output);
    const std::vector<std::string> expected = {
        "<document><head><title></title>",
        "</head><page autodimensions=\"off\" adjustpadding=\"off\" width=\"210mm\" "
        "height=\"297mm\" padding-left=\"25mm\" padding-top=\"25mm\" padding-right=\"25mm\" "
        "padding-bottom=\"25mm\" interln=\"100%\" fontface=\"Times New Roman\" fontsize=\"12\" "
        "fontcolor=\"#000000\" fontbold=\"off\" fontitalic=\"off\" fontunderline=\"off\"/><body>",
        "</body></document>",
    };
    EXPECT_EQ(Lines(output), expected);
    EXPECT_EQ(Stored(output), expected[0] + "\r\n" + expected[1] + "\r\n" + expected[2] + "\r\n");
}

TEST_F(ScriptBaseTest, ConfiguredHeadWithStylesTitleAndEscapedFace) {
    PlainScript script;
    script.SetTitle(u"Tom & \"Jerry\" <ł>");
    script.Styles().Add("p { fontsize: 10 }");
    script.Styles().Add("h1 & co");
    script.SetPageAutoDimensions(true);
    script.SetPageAdjustPadding(true);
    script.SetMarginLeft(1);
    script.SetMarginTop(2);
    script.SetMarginRight(3);
    script.SetMarginBottom(4);
    script.SetInterline(90);
    // A face name from a font file must not end its attribute.
    script.SetFontName("Evil\" /><img src=\"x");
    script.SetBaseFontSize(9);
    script.SetFontColor(0x0080FF);
    script.SetFontStyles(fsBold | fsUnderline | fsStrikeOut);
    vcl::TStringList output;
    script.Make(output);
    const std::vector<std::string> expected = {
        "<document><head><title>Tom &amp; &quot;Jerry&quot; &lt;\xC5\x82&gt;</title>",
        "<style>",
        "p { fontsize: 10 }",
        "h1 & co",
        "</style>",
        "</head><page autodimensions=\"on\" adjustpadding=\"on\" width=\"210mm\" "
        "height=\"297mm\" padding-left=\"1mm\" padding-top=\"2mm\" padding-right=\"3mm\" "
        "padding-bottom=\"4mm\" interln=\"100%\" fontface=\"Evil&quot; /&gt;&lt;img "
        "src=&quot;x\" fontsize=\"9\" fontcolor=\"#ff8000\" fontbold=\"on\" fontitalic=\"off\" "
        "fontunderline=\"on\"/><body>",
        "</body></document>",
    };
    EXPECT_EQ(Lines(output), expected);

    // A second run starts from an empty list.
    script.Styles().Clear();
    script.Make(output);
    EXPECT_EQ(output.Count(), 3);
}

TEST_F(ScriptBaseTest, MarkupColoursAndFontAttributes) {
    struct Case {
        TColor color;
        const char* text;
    };
    const Case cases[] = {
        {0x0080FF, "#ff8000"},
        {0x000000, "#000000"},
        {0xFFFFFF, "#ffffff"},
        {0x0A0B0C, "#0c0b0a"},
        {static_cast<TColor>(0x80000005), "#050000"}, // a system colour is not resolved
    };
    for (const Case& c : cases)
        EXPECT_EQ(VCLColorToHTMLColorStr(c.color), c.text);

    PlainScript script;
    EXPECT_EQ(script.MakeFontStr(0x0080FF, fsItalic | fsStrikeOut),
              "fontcolor=\"#ff8000\" fontbold=\"off\" fontitalic=\"on\" fontunderline=\"off\"");
}

TEST_F(ScriptBaseTest, TextsForTheMarkup) {
    EXPECT_EQ(StrForRenderW(u"a\"b&c<d>e'f \u0142\u20AC"),
              "a&quot;b&amp;c&lt;d&gt;e&apos;f \xC5\x82\xE2\x82\xAC");
    EXPECT_EQ(StrForRenderW(u""), "");
    // 8-bit text is code page 1250: 0xB3 is "ł", 0x80 the euro sign.
    EXPECT_EQ(StrForRenderA("x&\xB3\x80"), "x&amp;\xC5\x82\xE2\x82\xAC");
    platform::setCodePageForTesting(1252);
    EXPECT_EQ(StrForRenderA("\xB3"), "\xC2\xB3"); // superscript three
}

TEST_F(ScriptBaseTest, DefaultServicesUseTheBoundTextConversionLibrary) {
    SetMarkupTextServices({});
    InitWexmoor(std::string(LETTORA_APP_DIR) + WexmoorFileName);
    EXPECT_EQ(StrForRenderW(u"<\u0142 & '>"), "&lt;\xC5\x82 &amp; &apos;&gt;");
    EXPECT_EQ(StrForRenderA("\"\xB3\""), "&quot;\xC5\x82&quot;");
    FreeWexmoor();
    EXPECT_FALSE(DefaultDateTimeText().empty());
}

TEST_F(ScriptBaseTest, FilterInsertsEndsOnEveryInput) {
    struct Case {
        const char* text;
        const char* token;
        const char* value;
        const char* result;
    };
    const Case cases[] = {
        {"Page #n# of #n#", "#n#", "3", "Page 3 of 3"},
        {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},
        {"aaa", "a", "", ""},
        {"a-a", "a", "aa", "aa-aa"}, // the value holds the token
        {"xx", "x", "x", "xx"},
        {"", "a", "b", ""},
        // Each search starts again at the text's beginning, so an insert can meet the text
        // before it.
        {"%%%", "%%", "%", "%"},
        {"aabb", "ab", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterInserts(c.text, c.token, c.value), c.result) << c.text << " " << c.token;
}

TEST_F(ScriptBaseTest, MarkupKeepsItsUtf8BytesInEveryCodePage) {
    // "Ł" and "Ę" end in bytes that code page 1250 does not assign, "Ð" in one 1252 lacks.
    const std::string title = "\xC5\x81\xC4\x98\xC3\x90";
    for (unsigned codePage : {1250u, 1251u, 1252u, 1253u, 1257u}) {
        platform::setCodePageForTesting(codePage);
        PlainScript script;
        script.SetTitle(u"\u0141\u0118\u00D0");
        vcl::TStringList output;
        script.Make(output);
        EXPECT_TRUE(Stored(output).starts_with("<document><head><title>" + title + "</title>\r\n"))
            << codePage;
    }
}

} // namespace
