// The exported interface: handles, building trees from markup, node queries and the page-break
// procedure as callers see them.
#include "renderer/document.h"
#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Doc(const std::string& body, const std::string& head = "",
                const std::string& page = "<page/>") {
    return "<document><head>" + head + "</head>" + page + "<body>" + body + "</body></document>";
}

std::string PropertyValue(uint32_t handle, uint32_t node, const char* name) {
    int32_t index = Folvane_FindPropertyIndex(handle, node, name);
    if (index < 0) return "(none)";
    char buffer[256];
    Folvane_GetPropertyValue(handle, node, static_cast<uint32_t>(index), buffer, sizeof buffer);
    return buffer;
}

uint32_t Child(uint32_t handle, uint32_t node, uint32_t index) {
    return Folvane_GetChildNodes(handle, node, index);
}

TEST(Handles, AreIndexesNeverReused) {
    uint32_t first = Folvane_CreateObject();
    uint32_t second = Folvane_CreateObject();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Folvane_FreeObject(first), 1u);
    uint32_t third = Folvane_CreateObject();
    EXPECT_EQ(third, second + 1);
    FOLVANE params{};
    char text[8] = "x";
    char16_t title[4] = u"x";
    for (uint32_t empty : {first, third + 1}) {
        EXPECT_EQ(Folvane_FreeObject(empty), 0u);
        EXPECT_EQ(Folvane_LoadXML(empty, &params), 0);
        EXPECT_EQ(Folvane_BuildTree(empty, &params), 0);
        EXPECT_EQ(Folvane_Paginate(empty, &params), 0);
        EXPECT_EQ(Folvane_Render(empty, &params), 0);
        EXPECT_EQ(Folvane_RenderRange(empty, &params), 0);
        EXPECT_EQ(Folvane_Reset(empty), 0u);
        EXPECT_EQ(Folvane_GetPageCount(empty), 0u);
        EXPECT_EQ(Folvane_GetSavedPagesFiles(empty, 0, text, 8), 0);
        EXPECT_EQ(Folvane_GetDocTitle(empty, title, 4), 0);
        EXPECT_EQ(Folvane_GetNodeType(empty, 1), 0u);
        EXPECT_EQ(Folvane_FindPropertyIndex(empty, 1, "width"), -1);
        Folvane_GetPropertyName(empty, 2, 0, text, 8);
        EXPECT_EQ(text[0], 0);
    }
    Folvane_FreeObject(second);
    Folvane_FreeObject(third);
}

TEST(Handles, LiveHandleWithoutDocumentPaginatesAndDraws) {
    uint32_t handle = Folvane_CreateObject();
    FOLVANE params{};
    EXPECT_EQ(Folvane_Paginate(handle, &params), 1);
    EXPECT_EQ(Folvane_Render(handle, &params), 1);
    EXPECT_EQ(Folvane_GetPageCount(handle), 0u);
    // A null markup buffer with a size is refused instead of read.
    params.nXMLBufferSize = 10;
    EXPECT_EQ(Folvane_LoadXML(handle, &params), 0);
    Folvane_FreeObject(handle);
}

TEST(BuildTree, DocumentFrame) {
    Job notDocument("<paper><body/></paper>");
    EXPECT_TRUE(notDocument.loaded);
    EXPECT_FALSE(notDocument.built);
    Job noBody("<document><head/></document>");
    EXPECT_FALSE(noBody.built);

    // The last body wins; a document without page still has one template.
    Job twoBodies("<document><body><p/></body><body><div/><div/></body></document>");
    ASSERT_TRUE(twoBodies.built);
    uint32_t h = twoBodies.handle();
    EXPECT_EQ(Folvane_GetNodeType(h, 1), 1u);
    EXPECT_EQ(Folvane_GetChildNodeCount(h, 1), 1u);
    uint32_t page = Child(h, 1, 0);
    EXPECT_EQ(page, 2u);
    EXPECT_EQ(Folvane_GetNodeType(h, page), 5u);
    EXPECT_EQ(Folvane_GetChildNodeCount(h, page), 2u);
    EXPECT_EQ(Folvane_GetNodeType(h, Child(h, page, 0)), 8u);
    EXPECT_EQ(Child(h, page, 2), 0u);
    EXPECT_EQ(PropertyValue(h, page, "width"), "21cm");
}

TEST(BuildTree, RejectedMarkupKeepsTheTreeBuiltBefore) {
    Job job(Doc("<p>one</p>"));
    ASSERT_TRUE(job.built);
    std::string broken = "<document><body><p>";
    FOLVANE params{};
    params.lpXMLBuffer = broken.data();
    params.nXMLBufferSize = static_cast<uint32_t>(broken.size());
    EXPECT_EQ(Folvane_LoadXML(job.handle(), &params), 0);
    EXPECT_EQ(Folvane_BuildTree(job.handle(), &params), 1);
    std::string noBody = "<document/>";
    params.lpXMLBuffer = noBody.data();
    params.nXMLBufferSize = static_cast<uint32_t>(noBody.size());
    EXPECT_EQ(Folvane_LoadXML(job.handle(), &params), 1);
    EXPECT_EQ(Folvane_BuildTree(job.handle(), &params), 0);
    EXPECT_EQ(Folvane_GetNodeType(job.handle(), 3), 7u); // the p of the first markup
}

TEST(BuildTree, ItemsFromElements) {
    Job job(Doc("<p>alpha</p><p>t<x/>t</p><table>text</table><div><columns><col/></columns></div>"
                "<Page/><trow/><div><page/><tcell/><text>inner</text></div>",
                "<title>a &amp; \xC5\x81\xC3\xB3"
                "d\xC5\xBA</title>",
                "<page><pageend/><pagebegin/><p/></page>"));
    ASSERT_TRUE(job.built);
    uint32_t h = job.handle();
    uint32_t page = Child(h, 1, 0);
    // Delimiters first, in markup order; the p of the page element is not one of them.
    EXPECT_EQ(Folvane_GetNodeType(h, Child(h, page, 0)), 16u);
    EXPECT_EQ(Folvane_GetNodeType(h, Child(h, page, 1)), 15u);
    uint32_t para = Child(h, page, 2);
    ASSERT_EQ(Folvane_GetNodeType(h, para), 7u);
    ASSERT_EQ(Folvane_GetChildNodeCount(h, para), 1u);
    EXPECT_EQ(Folvane_GetNodeType(h, Child(h, para, 0)), 18u);
    uint32_t mixed = Child(h, page, 3);
    EXPECT_EQ(Folvane_GetChildNodeCount(h, mixed), 0u);
    // A table holds no text. Columns outside a table, a capitalised tag, a row outside a
    // table, a page inside the flow and a cell outside a row are skipped.
    uint32_t table = Child(h, page, 4);
    EXPECT_EQ(Folvane_GetNodeType(h, table), 10u);
    EXPECT_EQ(Folvane_GetChildNodeCount(h, table), 0u);
    uint32_t div = Child(h, page, 5);
    EXPECT_EQ(Folvane_GetNodeType(h, div), 8u);
    EXPECT_EQ(Folvane_GetChildNodeCount(h, div), 0u);
    uint32_t last = Child(h, page, 6);
    EXPECT_EQ(Folvane_GetNodeType(h, last), 8u);
    ASSERT_EQ(Folvane_GetChildNodeCount(h, last), 1u);
    EXPECT_EQ(Folvane_GetNodeType(h, Child(h, last, 0)), 18u);
    EXPECT_EQ(Child(h, page, 7), 0u);

    char16_t title[16];
    EXPECT_EQ(Folvane_GetDocTitle(h, title, 16), 1);
    EXPECT_EQ(std::u16string(title), u"a & \u0141\u00F3d\u017A");
    EXPECT_EQ(Folvane_GetDocTitle(h, title, 1), 1);
    EXPECT_EQ(title[0], u'\0');
}

TEST(NodeQueries, PropertyCountsNamesAndValues) {
    Job job(Doc("<p/><text/><textfield/><glyph/><line/><rect/><ellipse/><pagebreak/>"));
    ASSERT_TRUE(job.built);
    uint32_t h = job.handle();
    uint32_t page = Child(h, 1, 0);
    EXPECT_EQ(Folvane_GetPropertyCount(h, 1), 0u);
    EXPECT_EQ(Folvane_GetPropertyCount(h, page), 53u);
    const uint32_t counts[] = {51, 25, 27, 28, 29, 31, 31, 51};
    for (uint32_t i = 0; i < 8; ++i) {
        uint32_t node = Child(h, page, i);
        EXPECT_EQ(Folvane_GetPropertyCount(h, node), counts[i]) << i;
        EXPECT_EQ(Folvane_FindPropertyIndex(h, node, "WIDTH"), 11);
        EXPECT_EQ(Folvane_FindPropertyIndex(h, node, "nothing"), -1);
    }
    EXPECT_EQ(Folvane_FindPropertyIndex(h, page, nullptr), -1);
    EXPECT_EQ(Folvane_FindPropertyIndex(h, 1, "width"), -1);

    uint32_t para = Child(h, page, 0);
    char name[6];
    Folvane_GetPropertyName(h, para, 25, name, sizeof name); // "margin" cut to fit
    EXPECT_STREQ(name, "margi");
    Folvane_GetPropertyName(h, para, 51, name, sizeof name);
    EXPECT_STREQ(name, "");
    Folvane_GetPropertyName(h, para, 25, nullptr, 6); // no buffer, no output
    Folvane_GetPropertyValue(h, para, 25, nullptr, 6);
    EXPECT_EQ(PropertyValue(h, para, "margin-bottom"), "0.5ln");
    EXPECT_EQ(PropertyValue(h, para, "position"), "REL");
    EXPECT_EQ(PropertyValue(h, para, "fontcolor"), "#000000");
}

TEST(NodeQueries, IdsBelongToTheDocumentBuiltLast) {
    Job first(Doc("<p/>"));
    ASSERT_TRUE(first.built);
    Job second(Doc("<div/><div/>"));
    ASSERT_TRUE(second.built);
    // The first handle's ids now name the second document's items.
    uint32_t page = Child(first.handle(), 1, 0);
    EXPECT_EQ(Folvane_GetChildNodeCount(first.handle(), page), 2u);
    EXPECT_EQ(Folvane_GetNodeType(first.handle(), Child(first.handle(), page, 0)), 8u);
    Folvane_Reset(first.handle());
    EXPECT_EQ(Folvane_GetNodeType(second.handle(), 1), 0u);
}

TEST(NodeQueries, RegistryGrowsInThousands) {
    std::string body;
    for (int i = 0; i < 1497; ++i)
        body += "<div/>";
    Job job(Doc(body));
    ASSERT_TRUE(job.built);
    EXPECT_EQ(folvane::NodeRegistryLength(), 2000u);
    EXPECT_NE(Folvane_GetNodeType(job.handle(), 1499), 0u);
    EXPECT_EQ(Folvane_GetNodeType(job.handle(), 1500), 0u);
    EXPECT_EQ(Folvane_GetNodeType(job.handle(), 1999), 0u);
    EXPECT_EQ(Folvane_GetNodeType(job.handle(), 2000), 0u);
}

TEST(StyleClasses, ElementOverClassOverParent) {
    Job job(Doc("<div fontcolor=\"blue\"><p class=\"x\" fontsize=\"12pt\" fontcolor=\"red\">"
                "<text>t</text></p><p class=\"none\"/><p class=\"twice\"/></div>",
                "<style><class name=\"x\" fontsize=\"9\" fontbold=\"on\"/>"
                "<class name=\"twice\" fontitalic=\"on\"/><class name=\"twice\" "
                "fontunderline=\"on\"/><class name=\"p\" margin=\"3mm\"/></style>"));
    ASSERT_TRUE(job.built);
    uint32_t h = job.handle();
    // Style classes take ids before the template but are not reached by the walk.
    uint32_t page = Child(h, 1, 0);
    EXPECT_GT(page, 2u);
    uint32_t div = Child(h, page, 0);
    uint32_t styled = Child(h, div, 0);
    EXPECT_EQ(PropertyValue(h, styled, "fontsize"), "12pt");
    EXPECT_EQ(PropertyValue(h, styled, "fontbold"), "ON");
    EXPECT_EQ(PropertyValue(h, styled, "fontcolor"), "#FF0000");
    EXPECT_EQ(PropertyValue(h, Child(h, styled, 0), "fontcolor"), "#FF0000");
    uint32_t unknown = Child(h, div, 1);
    EXPECT_EQ(PropertyValue(h, unknown, "fontbold"), "OFF");
    EXPECT_EQ(PropertyValue(h, unknown, "fontcolor"), "#0000FF");
    // The preset class "p" applies only to a p that names no class of its own.
    EXPECT_EQ(PropertyValue(h, unknown, "margin-top"), "0px");
    uint32_t twice = Child(h, div, 2);
    EXPECT_EQ(PropertyValue(h, twice, "fontitalic"), "ON");
    EXPECT_EQ(PropertyValue(h, twice, "fontunderline"), "OFF");
}

TEST(StyleClasses, PresetClassAppliesToItsKind) {
    Job job(Doc("<p/>", "<style><class name=\"p\" margin=\"3mm\" width=\"50\"/></style>"));
    ASSERT_TRUE(job.built);
    uint32_t para = Child(job.handle(), Child(job.handle(), 1, 0), 0);
    EXPECT_EQ(PropertyValue(job.handle(), para, "margin-left"), "3mm");
    EXPECT_EQ(PropertyValue(job.handle(), para, "width"), "50pt");
}

// A procedure that tries to pull the tree away while it is being drawn.
uint32_t victim = 0;
uint8_t STDCALL FreeingProcedure(PAGEBREAKPARAMS* params) {
    EXPECT_EQ(params->uRendObj, victim);
    EXPECT_STREQ(params->lpPageSaveDir, "");
    EXPECT_EQ(Folvane_FreeObject(victim), 0u);
    EXPECT_EQ(Folvane_Reset(victim), 0u);
    EXPECT_EQ(Folvane_BuildTree(victim, nullptr), 0);
    params->lpPageSaveDir = nullptr; // keeps the directory there was
    return 1;
}

TEST(PageBreakProcedure, CannotFreeTheRendererThatCallsIt) {
    Job job(Doc("<p/><pagebreak/><p/>"));
    ASSERT_TRUE(job.built);
    DibCanvas canvas(100, 100);
    victim = job.handle();
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 10;
    job.params.bCountPages = 1;
    job.params.lpPageBreakProc = &FreeingProcedure;
    EXPECT_EQ(Folvane_Paginate(job.handle(), &job.params), 1);
    EXPECT_EQ(Folvane_Render(job.handle(), &job.params), 1);
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 2u);
}

TEST(Scale, ZeroOrNegativeIsIgnored) {
    Job job(Doc("", "", "<page width=\"1in\"/>"));
    ASSERT_TRUE(job.built);
    job.params.uResolution = 100;
    Folvane_SetScale(job.handle(), 0.5);
    Folvane_SetScale(job.handle(), 0);
    Folvane_SetScale(job.handle(), -2);
    Folvane_Paginate(job.handle(), &job.params);
    EXPECT_EQ(PropertyValue(job.handle(), 2, "width"), "50px");
}

TEST(BuildTree, NestingBelowTheBodyIsCapped) {
    std::string open, close;
    for (int i = 0; i < 400; ++i) {
        open += "<div>";
        close += "</div>";
    }
    Job job(Doc(open + close));
    ASSERT_TRUE(job.built);
    uint32_t node = Child(job.handle(), 1, 0);
    int depth = 0;
    while (Folvane_GetChildNodeCount(job.handle(), node) > 0) {
        node = Child(job.handle(), node, 0);
        ++depth;
    }
    EXPECT_EQ(depth, 256);
}

TEST(Paginate, CountingAgainFollowsANewPaperSize) {
    std::string body;
    for (int i = 0; i < 6; ++i)
        body += "<div height=\"300px\" breakable=\"off\"/>";
    Job job(Doc(body, "", "<page autodimensions=\"on\" padding=\"0px\"/>"));
    ASSERT_TRUE(job.built);
    job.params.uResolution = 96;
    job.params.uPhysicalWidth = 800;
    job.params.uPhysicalHeight = 1000;
    job.params.bCountPages = 1;
    Folvane_Paginate(job.handle(), &job.params);
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 2u);
    // The same tree counted again on shorter paper holds two blocks a page.
    job.params.uPhysicalHeight = 700;
    Folvane_Paginate(job.handle(), &job.params);
    EXPECT_EQ(Folvane_GetPageCount(job.handle()), 3u);
}

} // namespace
