// Texts, text fields and glyphs: line pitch arithmetic with real font metrics, lines spread over
// pages, field texts, and outlines scaled into their boxes.
#include "renderer/contents.h"
#include "renderer/glyph_cache.h"
#include "renderer/glyphs.h"
#include "renderer/pages.h"
#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A document with one page whose canvas is a bitmap, for measuring items directly.
class ItemBench : public ::testing::Test {
protected:
    ItemBench() : canvas_(400, 400), document_(nullptr) {
        TDocument::Settings() = {};
        TDocument::Settings().canvas = canvas_.dc();
        TDocument::Settings().resolution = 96;
        page_ = document_.NewPage();
    }
    ~ItemBench() override { TDocument::Settings() = {}; }

    TText* NewText(const char* fontSize, const char* interln) {
        auto* text = page_->AppendChild(std::make_unique<TText>(page_));
        text->fontface->Parse("DejaVu Sans");
        text->fontsize->Parse(fontSize);
        text->interln->Parse(interln);
        return text;
    }

    DibCanvas canvas_;
    TDocument document_;
    TPage* page_;
};

// The pixel size of DejaVu Sans whose text height is 20, so the documented examples apply.
std::string SizeWithTextHeight20(TText* probe) {
    for (int px = 8; px < 40; ++px) {
        probe->fontsize->Parse(std::to_string(px) + "px");
        probe->Prepare();
        if (probe->GetTextHeight() == 20) return std::to_string(px) + "px";
    }
    return "";
}

TEST_F(ItemBench, InterlineExtraAndLinePitch) {
    TText* text = NewText("10px", "150%");
    std::string size = SizeWithTextHeight20(text);
    ASSERT_FALSE(size.empty());
    EXPECT_EQ(text->GetInterlineExtra(), 10);
    EXPECT_EQ(text->GetLineHeight(), 30);
    // Lines that fit: 25 rows hold one line of a 30 pitch with 10 extra, 15 rows none.
    text->height->SetValue(1000);
    text->top->SetValue(0);
    EXPECT_EQ(text->FitHeight(0, 24), 20);
    EXPECT_EQ(text->FitHeight(0, 14), 0);
    EXPECT_EQ(text->FitHeight(5, 4), 0);

    TText* close = NewText(size.c_str(), "80%");
    close->Prepare();
    EXPECT_EQ(close->GetInterlineExtra(), -4);
    EXPECT_EQ(close->GetLineHeight(), 16);
    close->SetText(u"one\r\ntwo\r\nthree");
    close->width->SetValue(300);
    EXPECT_EQ(close->Measure(), 52);

    TText* tight = NewText(size.c_str(), "50");
    tight->Prepare();
    EXPECT_EQ(tight->GetInterlineExtra(), -10);
    EXPECT_EQ(tight->GetLineHeight(), 10);
}

TEST_F(ItemBench, FontSelectionIsCounted) {
    TText* text = NewText("12px", "100%");
    win::HGDIOBJ before = win::GetCurrentObject(canvas_.dc(), win::OBJ_FONT);
    text->SelectFont();
    text->SelectFont();
    win::HGDIOBJ selected = win::GetCurrentObject(canvas_.dc(), win::OBJ_FONT);
    EXPECT_NE(selected, before);
    text->ReleaseFont();
    EXPECT_EQ(win::GetCurrentObject(canvas_.dc(), win::OBJ_FONT), selected);
    text->ReleaseFont();
    EXPECT_EQ(win::GetCurrentObject(canvas_.dc(), win::OBJ_FONT), before);
}

TEST_F(ItemBench, TextFieldTexts) {
    auto* field = page_->AppendChild(std::make_unique<TTextField>(page_));
    field->fillpattern->Parse("# of #");
    EXPECT_EQ(field->GetText(), u"0 of 0");
    field->filltype->Parse("date");
    field->fillpattern->Parse("");
    std::u16string date = field->GetText();
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], u'-');
    EXPECT_EQ(date[5], u'-');
    field->filltype->Parse("time");
    EXPECT_EQ(field->GetText().size(), 5u);

    TTextField detached(nullptr);
    EXPECT_EQ(detached.GetText(), u"XXX");
}

TEST(TextLines, SpreadOverPagesByWholeLines) {
    TDocument::Settings() = {};
    DibCanvas canvas(200, 300);
    // Measure the text height of the face first, then build a page around it: the text starts
    // 100 rows above the content bottom.
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += (i ? "\r\n" : "") + std::string("line ") + char('0' + i);
    auto markup = [&](int pageHeight) {
        return "<document><page width=\"200px\" height=\"" + std::to_string(pageHeight) +
               "px\" padding=\"0px\"/><body><div height=\"" + std::to_string(pageHeight - 100) +
               "px\" breakable=\"off\"/><text fontface=\"DejaVu Sans\" fontsize=\"14px\" "
               "interln=\"150%\">" +
               lines + "</text></body></document>";
    };
    Job job(markup(300));
    ASSERT_TRUE(job.built);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    job.params.bCountPages = 1;
    Folvane_Paginate(job.handle(), &job.params);
    auto* text = dynamic_cast<TText*>(folvane::FindNode(4));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->LineCount(), 10);
    int th = text->GetTextHeight(), extra = text->GetInterlineExtra(), pitch = th + extra;
    ASSERT_GT(th, 0);
    int firstPage = (extra + 100) / pitch;
    int perPage = (extra + 300) / pitch;
    int rest = 10 - firstPage;
    uint32_t expected = 1 + static_cast<uint32_t>((rest + perPage - 1) / perPage);
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), expected);

    // Drawn, the first page shows exactly its lines below the block (the page background
    // leaves out its right column and bottom row).
    job.params.bCountPages = 0;
    Folvane_Render(job.handle(), &job.params);
    int bottomOfLines = 200 + firstPage * th + (firstPage - 1) * extra;
    EXPECT_GT(canvas.InkIn(0, 200, 198, bottomOfLines - 1), 0);
    EXPECT_EQ(canvas.InkIn(0, bottomOfLines + extra, 198, 298), 0);
    EXPECT_EQ(canvas.InkIn(0, 0, 198, 199), 0);
}

DibCanvas* secondPage = nullptr;
uint8_t STDCALL ToSecondPage(PAGEBREAKPARAMS* params) {
    params->hCanvas = secondPage->dc();
    return 1;
}

// Page numbers are those of the page a field is drawn on; the page count while counting is the
// number of pages finished so far, and the whole count once it is known.
TEST(TextFields, PageNumberAndCountWhereTheyAreDrawn) {
    DibCanvas first(200, 100), second(200, 100);
    Job job("<document><page width=\"200px\" height=\"100px\" padding=\"0px\" "
            "fontface=\"DejaVu Sans\"/><body><textfield fillpattern=\"Page #\"/><pagebreak/>"
            "<textfield fillpattern=\"Page #\"/><textfield filltype=\"pagecount\"/>"
            "</body></document>");
    ASSERT_TRUE(job.built);
    job.params.hCanvas = first.dc();
    job.params.uResolution = 96;
    job.params.bCountPages = 1;
    Folvane_Paginate(job.handle(), &job.params);
    auto* onFirst = dynamic_cast<TTextField*>(folvane::FindNode(3));
    auto* onSecond = dynamic_cast<TTextField*>(folvane::FindNode(5));
    auto* count = dynamic_cast<TTextField*>(folvane::FindNode(6));
    ASSERT_TRUE(onFirst && onSecond && count);
    ASSERT_EQ(count->LineCount(), 1);
    EXPECT_EQ(count->Line(0), u"1");

    secondPage = &second;
    job.params.bCountPages = 0;
    job.params.lpPageBreakProc = &ToSecondPage;
    Folvane_Render(job.handle(), &job.params);
    secondPage = nullptr;
    ASSERT_EQ(onFirst->LineCount(), 1);
    EXPECT_EQ(onFirst->Line(0), u"Page 1");
    ASSERT_EQ(onSecond->LineCount(), 1);
    EXPECT_EQ(onSecond->Line(0), u"Page 2");
    EXPECT_EQ(count->Line(0), u"2");
    EXPECT_GT(second.InkIn(0, 0, 198, 98), 0);
}

// A text field breaks across pages as a plain text of the same content does: only the lines
// that fit the rest of a page are drawn there, the others go on, and the job ends.
TEST(TextFields, BreakAcrossPagesLikePlainTextOfTheSameContent) {
    struct Case {
        std::string pattern, text, width;
    } cases[] = {
        {"Page #", "Page 1", "190px"},
        {std::string(50, '#'), std::string(50, '1'), "30px"},
    };
    for (const Case& c : cases) {
        const std::string items[2] = {"<textfield width=\"" + c.width + "\" fillpattern=\"" +
                                          c.pattern + "\"/>",
                                      "<text width=\"" + c.width + "\">" + c.text + "</text>"};
        uint32_t pages[2] = {};
        int inkBelowBlock[2] = {};
        for (int k = 0; k < 2; ++k) {
            Job job("<document><page width=\"200px\" height=\"100px\" padding=\"0px\" "
                    "fontface=\"DejaVu Sans\" fontsize=\"14px\"/><body>"
                    "<div height=\"90px\" breakable=\"off\"/>" +
                    items[k] + "<div height=\"5px\" bcgcolor=\"red\"/></body></document>");
            ASSERT_TRUE(job.built);
            DibCanvas canvas(200, 100);
            pages[k] = job.CountPages(canvas.dc());
            job.params.bCountPages = 0;
            Folvane_Render(job.handle(), &job.params);
            inkBelowBlock[k] = canvas.InkIn(0, 90, 198, 98);
        }
        EXPECT_LE(pages[0], 10u) << c.text;
        EXPECT_EQ(pages[0], pages[1]) << c.text;
        EXPECT_EQ(inkBelowBlock[0], inkBelowBlock[1]) << c.text;
    }
}

// With close line spacing a text is measured as high as its lines are drawn, so a text that fits
// its page is not split, whatever the rounding of the interline extra.
TEST_F(ItemBench, CloseLineSpacingMeasuresTheHeightItDraws) {
    TText* text = NewText("10px", "80%");
    std::string size;
    for (int px = 8; px < 60 && size.empty(); ++px) {
        text->fontsize->Parse(std::to_string(px) + "px");
        text->Prepare();
        // A text height that is not a multiple of 5 makes 80 % an extra with a fraction.
        if (text->GetTextHeight() % 5 != 0) size = std::to_string(px) + "px";
    }
    ASSERT_FALSE(size.empty());
    text->SetText(u"one\r\ntwo\r\nthree");
    text->width->SetValue(300);
    EXPECT_EQ(text->Measure(), 3 * text->GetTextHeight() + 2 * text->GetInterlineExtra());

    Job job("<document><page width=\"300px\" height=\"300px\" padding=\"0px\"/><body>"
            "<text fontface=\"DejaVu Sans\" fontsize=\"" +
            size + "\" interln=\"80%\">one\r\ntwo\r\nthree</text></body></document>");
    ASSERT_TRUE(job.built);
    EXPECT_EQ(job.CountPages(canvas_.dc()), 1u);
}

// A stroke set 50 wide and 200 high (inclusive), one stroke along its bottom, one along its top.
void CacheBar(const char* face) {
    TStrokeCollection strokes;
    strokes.Add({0, {0, 0}, {49, 0}});
    strokes.Add({0, {49, 199}, {0, 199}});
    GlyphsBuffer().AddGlyph(face, 'X', strokes);
}

TEST(Glyphs, ProportionsAndTheUpwardOutline) {
    CacheBar("Bar Face");
    DibCanvas canvas(300, 300);
    Job job("<document><page width=\"300px\" height=\"300px\" padding=\"0px\"/><body>"
            "<div height=\"300px\"><glyph char=\"X\" fontface=\"Bar Face\" proportions=\"wtoh\" "
            "position=\"absolute\" left=\"10px\" top=\"50px\" height=\"100px\" width=\"7px\"/>"
            "<glyph char=\"X\" fontface=\"Bar Face\" position=\"absolute\" left=\"100px\" "
            "top=\"50px\" height=\"100px\" width=\"40px\" pencolor=\"red\"/></div>"
            "<glyph char=\"X\" fontface=\"Bar Face\" height=\"10px\"/></body></document>");
    ASSERT_TRUE(job.built);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    Folvane_Paginate(job.handle(), &job.params);
    auto* sized = dynamic_cast<TGlyph*>(folvane::FindNode(4));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->width->GetValue(), 25);
    EXPECT_EQ(sized->height->GetValue(), 100);
    // Measuring leaves a relative glyph not started, so counting lays it out.
    auto* relative = dynamic_cast<TGlyph*>(folvane::FindNode(6));
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->breakState, 0);

    Folvane_Render(job.handle(), &job.params);
    // The outline's lowest y lands at the box bottom edge (top + height), its highest at the top.
    EXPECT_EQ(canvas.Pixel(120, 150), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(120, 50), 0xFF0000u);
    EXPECT_EQ(canvas.InkIn(101, 52, 138, 148), 0);
}

// The side taken from the outline is worked out from the length as given, fractions included;
// only the result is cut to whole pixels.
TEST(Glyphs, ProportionsFromTheLengthAsGiven) {
    TStrokeCollection wide, tall;
    wide.Add({0, {0, 0}, {299, 0}});
    wide.Add({0, {299, 99}, {0, 99}});
    tall.Add({0, {0, 0}, {99, 0}});
    tall.Add({0, {99, 299}, {0, 299}});
    GlyphsBuffer().AddGlyph("Proportion Face", 'W', wide);
    GlyphsBuffer().AddGlyph("Proportion Face", 'T', tall);
    struct Case {
        const char* glyph;
        int width, height;
    } cases[] = {
        {"char=\"W\" proportions=\"wtoh\" height=\"100.5px\" width=\"7px\"", 301, 100},
        {"char=\"T\" proportions=\"htow\" width=\"100.5px\" height=\"7px\"", 100, 301},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(400, 200);
        Job job(std::string("<document><page width=\"400px\" height=\"200px\" padding=\"0px\"/>"
                            "<body><glyph fontface=\"Proportion Face\" ") +
                c.glyph + "/></body></document>");
        ASSERT_TRUE(job.built);
        job.params.hCanvas = canvas.dc();
        job.params.uResolution = 96;
        Folvane_Paginate(job.handle(), &job.params);
        auto* glyph = dynamic_cast<TGlyph*>(folvane::FindNode(3));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->width->GetValue(), c.width) << c.glyph;
        EXPECT_EQ(glyph->height->GetValue(), c.height) << c.glyph;
    }
}

// Once drawn, a text or glyph in the flow keeps its top relative to its parent, as absolutely
// placed items do, so node queries after layout read every item in its parent's coordinates.
TEST(Glyphs, FlowItemsDrawnKeepTheirTopRelativeToTheParent) {
    CacheBar("Bar Face");
    DibCanvas canvas(200, 200);
    Job job("<document><page width=\"200px\" height=\"200px\" padding=\"0px\"/><body>"
            "<div margin-top=\"10px\" padding-top=\"20px\"><glyph char=\"X\" "
            "fontface=\"Bar Face\" height=\"30px\" width=\"20px\"/>"
            "<text fontface=\"DejaVu Sans\" fontsize=\"10px\">a</text></div></body></document>");
    ASSERT_TRUE(job.built);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    Folvane_Paginate(job.handle(), &job.params);
    Folvane_Render(job.handle(), &job.params);
    auto* div = dynamic_cast<TRenderableItem*>(folvane::FindNode(3));
    auto* glyph = dynamic_cast<TGlyph*>(folvane::FindNode(4));
    auto* text = dynamic_cast<TText*>(folvane::FindNode(5));
    ASSERT_TRUE(div && glyph && text);
    // The block in the flow is placed on the page below its top margin; the glyph was drawn at
    // its padding, the text below the glyph.
    EXPECT_EQ(div->top->GetValue(), 10);
    EXPECT_EQ(glyph->top->GetValue(), 20);
    EXPECT_EQ(text->top->GetValue(), 50);
    EXPECT_GT(canvas.InkIn(0, 30, 199, 59), 0);
}

// A filled letter fills its contours by winding: the counter of an O stays paper, its ring is
// ink, and the ring touches all four sides of the box.
TEST(Glyphs, FilledLetterKeepsItsCounterOpen) {
    DibCanvas canvas(200, 200);
    Job job("<document><page width=\"200px\" height=\"200px\" padding=\"0px\"/><body>"
            "<div height=\"200px\"><glyph char=\"O\" fontface=\"DejaVu Sans\" outline=\"off\" "
            "fontcolor=\"blue\" position=\"absolute\" left=\"50px\" top=\"40px\" "
            "width=\"100px\" height=\"120px\"/></div></body></document>");
    ASSERT_TRUE(job.built);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    Folvane_Paginate(job.handle(), &job.params);
    Folvane_Render(job.handle(), &job.params);
    EXPECT_EQ(canvas.Pixel(100, 100), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(52, 100), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(147, 100), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(100, 42), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(100, 158), 0x0000FFu);
    // Above and left of the box only paper (the page background leaves out its last row and
    // column).
    EXPECT_EQ(canvas.InkIn(0, 0, 198, 38), 0);
    EXPECT_EQ(canvas.InkIn(0, 0, 48, 198), 0);
}

// Absolutely placed glyphs far taller than the page still move the flow position, which stays
// within its range however many there are.
TEST(Glyphs, HugeGlyphsEnd) {
    CacheBar("Bar Face");
    std::string glyphs;
    for (int i = 0; i < 9; ++i)
        glyphs += "<glyph char=\"X\" fontface=\"Bar Face\" position=\"absolute\" "
                  "height=\"999999999999px\" width=\"10px\"/>";
    Job job("<document><page width=\"100px\" height=\"100px\" padding=\"0px\"/><body>"
            "<div height=\"100px\">" +
            glyphs + "</div></body></document>");
    ASSERT_TRUE(job.built);
    DibCanvas canvas(100, 100);
    ASSERT_EQ(job.CountPages(canvas.dc()), 1u);
    job.params.bCountPages = 0;
    EXPECT_TRUE(Folvane_Render(job.handle(), &job.params));
}

TEST(Glyphs, LettersBeyondAsciiHaveTheirOwnOutline) {
    DibCanvas canvas(100, 100);
    TDocument::Settings() = {};
    TDocument::Settings().canvas = canvas.dc();
    TDocument::Settings().resolution = 96;
    TDocument document(nullptr);
    TPage* page = document.NewPage();
    auto* stroke = page->AppendChild(std::make_unique<TGlyph>(page));
    stroke->fontface->Parse("DejaVu Sans");
    stroke->character->Parse("\xC5\x81"); // L with stroke
    auto* plain = page->AppendChild(std::make_unique<TGlyph>(page));
    plain->fontface->Parse("DejaVu Sans");
    plain->character->Parse("L");
    stroke->PlaceHorizontally();
    plain->PlaceHorizontally();
    ASSERT_NE(stroke->Strokes(), nullptr);
    ASSERT_NE(plain->Strokes(), nullptr);
    EXPECT_NE(stroke->Strokes()->Count(), plain->Strokes()->Count());
    // An empty character loads nothing and draws nothing.
    auto* empty = page->AppendChild(std::make_unique<TGlyph>(page));
    empty->PlaceHorizontally();
    EXPECT_EQ(empty->Strokes(), nullptr);
    TDocument::Settings() = {};
}

} // namespace
