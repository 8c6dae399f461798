// The single pass must build exactly the tree, status and header comments that the end-tag index
// gives, also on the texts where it has to hand over to the index.
#include "xml/tests/tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SinglePass, BuildsWhatTheIndexBuilds) {
    std::string tooDeep;
    for (int i = 0; i <= XML::kMaxDepth; ++i)
        tooDeep += "<e>";
    for (int i = 0; i <= XML::kMaxDepth; ++i)
        tooDeep += "</e>";
    const std::string texts[] = {
        "<r><a b=\"1\">x<c/>y</a>\r\n<!--n--><![CDATA[<d>]]></r>",
        "<!--before--><r>t</r><!--after-->",
        "<r><a href=x/y>t</a></r>",       // a '/' outside quotes ends the tag for the walk
        "<r><a t=\"x<y\">z</a></r>",      // a '<' inside a tag
        "<r><a><b></a></r>",              // b never ends
        "<r><a></b></a></r>",             // end-tag names are not compared
        "<r><a><![CDATA[</a>]]></a></r>", // an end tag inside CDATA
        "<r><!-- <b> --></r>",            // a tag inside a comment
        "<r><a b=\"/>\"></a><c/ ></r>",   // slashes inside and outside quotes
        "<r>x",                           // no end tag
        "<r><a>",                         // nothing closes
        "<a/><b>y</b></c><d>z</d>",       // several top-level elements
        "</x><r>1</r></r></r>",           // stray end tags at the top
        "<r><a>< /a></r>",                // '<' then blank
        "<r><</r>",                       // a lone '<'
        "<r><![CDATA[open</r>",           // CDATA without end
        "<r><a",                          // tag without '>'
        "<r><?pi?><p/></r>",
        "<r><>x</></r>",
        "<r><a \"/\">q</a></r>",
        tooDeep,
    };
    for (const std::string& text : texts) {
        const ParsedText single = parseText(text, xml::EndTagSearch::SinglePass);
        const ParsedText indexed = parseText(text, xml::EndTagSearch::Index);
        EXPECT_EQ(single.status, indexed.status) << visible(text);
        EXPECT_EQ(single.tree, indexed.tree) << visible(text);
        EXPECT_EQ(single.outer, indexed.outer) << visible(text);
    }
}

} // namespace
