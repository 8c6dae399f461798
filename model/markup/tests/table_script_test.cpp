// The table scripts in their three forms and the picture script.
#include "model/markup/print_image_script.h"
#include "model/markup/table_script.h"
#include "model/markup/tests/markup_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TableScriptTest : public MarkupTest {
protected:
    void SetUp() override {
        MarkupTest::SetUp();
        InitTableScriptParams(params_);
        params_.Output = &output_;
    }

    void Fields(std::initializer_list<const char*> fields, std::uint32_t columns) {
        params_.Fields.Clear();
        for (const char* field : fields)
            params_.Fields.Add(field);
        params_.ColCount = columns;
    }

    std::vector<std::string> LinesStarting(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(output_))
            if (line.starts_with(prefix)) lines.push_back(line);
        return lines;
    }

    TTableScriptParams params_;
    vcl::TStringList output_;
};

TEST_F(TableScriptTest, Defaults) {
    printer_ = {2101, 2969, 100, 100, 254, 254}; // 210.1 x 296.9 mm
    TTableScriptParams params;
    params.Title = "kept";
    InitTableScriptParams(params);
    EXPECT_TRUE(params.HasHeadingRow);
    EXPECT_FALSE(params.HasSummary);
    EXPECT_EQ(params.FontName, "Arial");
    EXPECT_EQ(params.FontSize, 10);
    EXPECT_EQ(params.PageWidth, 210);
    EXPECT_EQ(params.PageHeight, 296);
    EXPECT_DOUBLE_EQ(params.BorderWidth, 0.1);
    EXPECT_EQ(params.PageMargins.left, 20);
    EXPECT_EQ(params.PageMargins.bottom, 20);
    EXPECT_EQ(params.HeaderTop, 10);
    EXPECT_EQ(params.HeaderAlign, 1u);
    EXPECT_EQ(params.FooterTop, -10);
    EXPECT_EQ(params.FooterAlign, 1u);
    EXPECT_EQ(params.Title, "kept");
}

TEST_F(TableScriptTest, FieldsThatDoNotFillRowsWriteNothing) {
    output_.Add("before");
    Fields({"1", "2", "3", "4", "5", "6"}, 4);
    EXPECT_FALSE(MakeTableScript(params_));
    Fields({"1", "2"}, 0);
    EXPECT_FALSE(MakeTableScript(params_));
    EXPECT_EQ(output_.Count(), 1);
    // The lines are appended to what the list holds.
    Fields({"1", "2"}, 2);
    EXPECT_TRUE(MakeTableScript(params_));
    EXPECT_EQ(output_.Get(0), "before");
}

TEST_F(TableScriptTest, RendererMarkupTable) {
    Fields({"Name", "Q&A", "Tom", "<1>", "Sum", "3"}, 2);
    params_.OutputForm = tsFolvane;
    params_.Title = "Tab\xB3";
    params_.ColWidths = {1, 3};
    params_.ColAligns = {2};
    params_.HasSummary = true;
    params_.BorderWidth = 0.125;
    params_.Header = u"#date#";
    params_.Footer = u"Page #pagenum#";
    ASSERT_TRUE(MakeTableScript(params_));
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<document>",
        "<head><title>Tab\xC5\x82</title></head>",
        "<page autodimensions=\"off\" adjustpadding=\"on\" fontface=\"Arial\" fontsize=\"10pt\" "
        "width=\"210mm\" height=\"297mm\" padding-left=\"20mm\" padding-top=\"20mm\" "
        "padding-right=\"20mm\" padding-bottom=\"20mm\"/><body>",
        "<textfield position=\"absolute\" left=\"0mm\" top=\"10mm\" textalign=\"center\" "
        "filltype=\"date\" />",
        "<text position=\"absolute\" left=\"0mm\" top=\"-10mm\" textalign=\"center\">Page "
        "#pagenum#</text>",
        "<p fontbold=\"on\" textalign=\"center\">Tab\xC5\x82</p>",
        "<table transparent=\"on\" cellpadding=\"2pt\" border-right=\"0.13mm\" "
        "border-top=\"0.13mm\" cellborder-bottom=\"0.13mm\" cellborder-left=\"0.13mm\">",
        "<columns>",
        "<col width=\"100%\" textalign=\"left\" />",
        "<col width=\"300%\" textalign=\"left\" />",
        "</columns>",
        "<trow>",
        "<tcell fontbold=\"on\">Name</tcell>",
        "<tcell fontbold=\"on\">Q&amp;A</tcell>",
        "</trow>",
        "<trow>",
        "<tcell>Tom</tcell>",
        "<tcell>&lt;1&gt;</tcell>",
        "</trow>",
        "<trow>",
        "<tcell fontbold=\"on\">Sum</tcell>",
        "<tcell fontbold=\"on\">3</tcell>",
        "</trow>",
        "</table>",
        "</body></document>",
    };
    EXPECT_EQ(Lines(output_), expected);
    // The caller's fields are not escaped in place.
    EXPECT_EQ(params_.Fields.Get(1), "Q&A");
}

TEST_F(TableScriptTest, HeaderAndFooterItems) {
    struct Case {
        const char16_t* text;
        const char* line; // "" : none
    };
    const Case cases[] = {
        {u"#pagenum#", "<textfield position=\"absolute\" left=\"3mm\" top=\"4mm\" "
                       "textalign=\"right\" filltype=\"pagenum\" />"},
        {u"#pagecount#", "<textfield position=\"absolute\" left=\"3mm\" top=\"4mm\" "
                         "textalign=\"right\" filltype=\"pagecount\" />"},
        {u"#time#", "<textfield position=\"absolute\" left=\"3mm\" top=\"4mm\" "
                    "textalign=\"right\" filltype=\"time\" />"},
        {u"#datetime#", "<textfield position=\"absolute\" left=\"3mm\" top=\"4mm\" "
                        "textalign=\"right\" filltype=\"datetime\" />"},
        {u"#DATE#", "<text position=\"absolute\" left=\"3mm\" top=\"4mm\" "
                    "textalign=\"right\">#DATE#</text>"},
        {u"\"x\"", "<text position=\"absolute\" left=\"3mm\" top=\"4mm\" "
                   "textalign=\"right\">&quot;x&quot;</text>"},
        {u"", ""},
    };
    Fields({"a"}, 1);
    params_.OutputForm = tsPDF;
    params_.HeaderLeft = 3;
    params_.HeaderTop = 4;
    params_.HeaderAlign = 2;
    for (const Case& c : cases) {
        output_.Clear();
        params_.Header = c.text;
        ASSERT_TRUE(MakeTableScript(params_));
        const std::vector<std::string> lines = Lines(output_);
        EXPECT_EQ(lines[4], *c.line ? c.line
                                    : "<table transparent=\"on\" cellpadding=\"2pt\" "
                                      "border-right=\"0.10mm\" border-top=\"0.10mm\" "
                                      "cellborder-bottom=\"0.10mm\" "
                                      "cellborder-left=\"0.10mm\">");
    }
}

TEST_F(TableScriptTest, HtmlPage) {
    Fields({"A", "B", "c&", "d"}, 2);
    params_.OutputForm = tsHTML;
    params_.Title = "T";
    params_.ColWidths = {1, 3};
    params_.ColAligns = {1, 2};
    ASSERT_TRUE(MakeTableScript(params_));
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"pl\" lang=\"pl\">",
        "<head>",
        "<meta http-equiv=\"Content-type\" content=\"text/html; charset=utf-8\" />",
        "<title>T</title>",
        "</head>",
        "<body>",
        "<span style=\"font-face:Arial;font-size:10pt\">",
        "<p style=\"font-weight:bold;text-align:center\">T</p>",
        "<table width=\"100%\" border=\"1\" cellspacing=\"1\" cellpadding=\"1\">",
        "<tr style=\"vertical-align:top\">",
        "<td style=\"font-weight:bold;text-align:center;width:25%\">A</td>",
        "<td style=\"font-weight:bold;text-align:right;width:75%\">B</td>",
        "</tr>",
        "<tr style=\"vertical-align:top\">",
        "<td style=\";text-align:center;\">c&amp;</td>",
        "<td style=\";text-align:right;\">d</td>",
        "</tr>",
        "</table>",
        "</span></body></html>",
    };
    EXPECT_EQ(Lines(output_), expected);

    // Missing or non-positive widths count as 1.
    output_.Clear();
    params_.ColWidths = {0, -2};
    ASSERT_TRUE(MakeTableScript(params_));
    EXPECT_EQ(LinesStarting("<td style=\"font-weight:bold;text-align:center;width:50%\">").size(),
              1u);
}

TEST_F(TableScriptTest, Spreadsheet) {
    Fields({"When", "Flag", "Count", "Name", "2026-12-12T15:40:00", "1", "7", "x<y"}, 4);
    params_.OutputForm = tsXLS;
    params_.Title = "Sales: 2026/Q4 [draft] * final? \\ more than thirty";
    params_.ColTypes = {7, 1, 3}; // the fourth column has no type
    ASSERT_TRUE(MakeTableScript(params_));
    const std::vector<std::string> lines = Lines(output_);
    const std::vector<std::string> expectedHead = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"",
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"",
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"",
        " xmlns:html=\"http://www.w3.org/TR/REC-html40\">",
        "<Styles>",
        "<Style ss:ID=\"hdr\" ss:Name=\"Header\"><Font ss:Bold=\"1\"/></Style>",
        "<Style ss:ID=\"LongDateStr\"><NumberFormat ss:Format=\"Long Date\"/></Style>",
        "<Style ss:ID=\"LongTimeStr\"><NumberFormat ss:Format=\"Long Time\"/></Style>",
        "<Style ss:ID=\"GeneralDateStr\"><NumberFormat ss:Format=\"General Date\"/></Style>",
        "</Styles>",
        "<Worksheet ss:Name=\"Sales_ 2026_Q4 _draft_ _ final\">",
        "<Table>",
        "<Column ss:Index=\"2\" ss:AutoFitWidth=\"0\" ss:Width=\"110\"/>",
    };
    ASSERT_GE(lines.size(), expectedHead.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expectedHead.size()),
              expectedHead);
    const std::vector<std::string> rows(lines.end() - 13, lines.end());
    const std::vector<std::string> expectedRows = {
        "<Row ss:StyleID=\"hdr\">",
        "<Cell><Data ss:Type=\"String\">When</Data></Cell>",
        "<Cell><Data ss:Type=\"String\">Flag</Data></Cell>",
        "<Cell><Data ss:Type=\"String\">Count</Data></Cell>",
        "<Cell><Data ss:Type=\"String\">Name</Data></Cell>",
        "</Row>",
        "<Row>",
        "<Cell ss:StyleID=\"GeneralDateStr\"><Data "
        "ss:Type=\"DateTime\">2026-12-12T15:40:00</Data></Cell>",
        "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell>",
        "<Cell><Data ss:Type=\"Number\">7</Data></Cell>",
        "<Cell><Data ss:Type=\"String\">x&lt;y</Data></Cell>",
        "</Row>",
        "</Table></Worksheet></Workbook>",
    };
    EXPECT_EQ(rows, expectedRows);
    EXPECT_EQ(LinesStarting("<Column ").size(), 4u);
}

TEST_F(TableScriptTest, PictureDocument) {
    struct Case {
        std::uint32_t horz, vert;
        const char* align;
        const char* valign;
    };
    const Case cases[] = {{0, 0, "left", "top"},
                          {1, 4, "center", "middle"},
                          {2, 8, "right", "bottom"},
                          {3, 2, "", ""}};
    for (const Case& c : cases) {
        TPrintImageScript script;
        script.SetPath("/tmp/a&b \xC5\x82.png");
        script.SetHorzAlign(c.horz);
        script.SetVertAlign(c.vert);
        vcl::TStringList output;
        script.Make(output);
        const std::vector<std::string> lines = Lines(output);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_NE(
            lines[1].find(" padding-left=\"10mm\" padding-top=\"10mm\" padding-right=\"10mm\" "
                          "padding-bottom=\"10mm\" interln=\"100%\" fontface=\"Arial\" "
                          "fontsize=\"12\" "),
            std::string::npos);
        EXPECT_EQ(lines[2], std::string("<img scaling=\"quality\" proportions=\"fittoparent\" "
                                        "align=\"") +
                                c.align + "\" valign=\"" + c.valign +
                                "\" src=\"/tmp/a&amp;b \xC5\x82.png\" />");
        EXPECT_EQ(lines[3], "</body></document>");
    }
}

} // namespace
