/*
 * Parses documents given as text and checks the status, the element tree as rendered by treeText,
 * the header declaration and outer comments, and the nesting limit. Each table case pairs a text
 * with its status and tree. In these cases, texts with an element and a leading declaration give 0
 * and those without a declaration give 1. Status 2 marks an element, CDATA section or document
 * type that has no end. Every parse is followed by CheckIntegrity, including the failed ones.
 */
#include "xml/tests/tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// This is the declaration a document gets when no text supplies one.
const std::string kDefaultDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
const std::string kBom = "\xEF\xBB\xBF";

struct ParseCase {
    const char* what;
    std::string text;
    int status;
    // Going by the cases, a tree shows the name, [attribute=value], {position:text},
    // <!position:comment>, <[position:CDATA]> and children in parentheses. "root" stands for the
    // default root.
    std::string tree;
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, BuildsTreeAndStatus) {
    const ParseCase& c = GetParam();
    // The 1 makes the first argument the text itself; the file and swap tests pass 0 with a path.
    XML doc(c.text.c_str(), 1);
    EXPECT_EQ(doc.ParseStatus(), c.status);
    // A root exists in every case, even when no element was parsed.
    ASSERT_NE(doc.GetRoot(), nullptr);
    EXPECT_EQ(treeText(*doc.GetRoot()), c.tree);
    EXPECT_TRUE(doc.CheckIntegrity());
}

// The shortest declaration; it is kept as it stands in the header.
const std::string kDecl = "<?xml version=\"1.0\"?>";

// In the "'/' outside quotes" case the walk takes <b x/y> as empty, so </b> closes a and the final
// </a> has no partner. The status is 2, yet a remains the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    testing::Values(
        ParseCase{"no declaration", "<a>x</a>", 1, "a{0:x}"},
        ParseCase{"pretty-printed", "<a>\r\n\t<b/>\r\n</a>", 1, "a{0:\\r\\n}{1:\\r\\n}(b)"},
        ParseCase{"only tabs trimmed", kDecl + "<a>\t x \r\t</a>", 0, "a{0: x \\r}"},
        ParseCase{"content positions", kDecl + "<a>1<b/>2<c>3</c>4</a>", 0,
                  "a{0:1}{1:2}{2:4}(b,c{0:3})"},
        ParseCase{"end-tag names not compared", kDecl + "<a><b></c></a>", 0, "a(b)"},
        ParseCase{"attributes as they stand", kDecl + "<a x=\"1&amp;2\" y=\"\"/>", 0,
                  "a[x=1&amp;2][y=]"},
        ParseCase{"single quotes do not delimit", kDecl + "<a x='1' y=\"2\"/>", 0, "a[x='1' y=]"},
        ParseCase{"blanks before = belong to the name", kDecl + "<a x =\"1\" z/>", 0, "a[x =1]"},
        ParseCase{"unquoted value runs to the next quote", kDecl + "<a x=1 y=\"2\"/>", 0,
                  "a[x=1 y=]"},
        ParseCase{"'>' in a value ends the tag", kDecl + "<a x=\"1>2\">t</a>", 0, "a{0:2\">t}"},
        ParseCase{"name stored encoded", kDecl + "<<a&b/>", 0, "a&amp;b"},
        ParseCase{"comments and CDATA by position", kDecl + "<a><!--c--><b/><![CDATA[<x>]]></a>", 0,
                  "a<!0:c><[1:<x>]>(b)"},
        ParseCase{"short comment tags are empty", kDecl + "<a><?x?><!----><?></a>", 0,
                  "a<!0:><!0:><!0:>"},
        ParseCase{"processing instruction inside root", "<a><?pi x?></a>", 1, "a<!0: >"},
        ParseCase{"CDATA outside the root is skipped", kDecl + "<![CDATA[x]]><a/>", 0, "a"},
        ParseCase{"unterminated CDATA stops", kDecl + "<a>x<![CDATA[y</a>", 2, "root"},
        ParseCase{"element without end tag", kDecl + "<a><b>x</a>", 2, "root"},
        ParseCase{"root without end tag", kDecl + "<a><b/>", 2, "root"},
        ParseCase{"document type never ends", "<!DOCTYPE x><a/>", 2, "root"},
        ParseCase{"'/' outside quotes makes the walk see an empty tag",
                  kDecl + "<a><b x/y>t</b></a>", 2, "a"},
        ParseCase{"'/' inside quotes does not", kDecl + "<a><b x=\"1/2\">t</b></a>", 0,
                  "a(b[x=1/2]{0:t})"},
        ParseCase{"only an end tag", "</a>", 1, "root"},
        ParseCase{"only a comment", kDecl + "<!-- c -->", 1, "root"},
        ParseCase{"no '<' at all", "plain text", 1, "root"},
        ParseCase{"second top-level element replaces the first", kDecl + "<a>1</a><b>2</b>", 0,
                  "b{0:2}"},
        ParseCase{"empty element after the root is dropped", kDecl + "<a></a><b/>", 0, "a"},
        ParseCase{"unterminated end tag", kDecl + "<a>x</a", 2, "root"},
        ParseCase{"lone '<'", kDecl + "<", 1, "root"}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        // Names come from the index because `what` holds blanks and quotes, which test names
        // cannot.
        return "case" + std::to_string(info.index);
    });

TEST(ParseHeader, DeclarationOnlyAtTheStart) {
    // A byte order mark, a blank and a line break in front of the declaration all stay part of it.
    XML withBom((kBom + " \r\n" + kDecl + "<a/>").c_str(), 1);
    EXPECT_EQ(withBom.ParseStatus(), 0);
    EXPECT_EQ(withBom.GetHeader()->GetDeclaration(), kBom + " \r\n" + kDecl);

    // Without a leading declaration a later "?>" must not swallow the text before it.
    XML late("<a>x<?pi?></a>", 1);
    EXPECT_EQ(late.ParseStatus(), 1);
    // A parsed text without its own declaration gets the byte order mark before the default
    // declaration. The empty and missing sources below get the default without the mark.
    EXPECT_EQ(late.GetHeader()->GetDeclaration(), kBom + kDefaultDeclaration);
    EXPECT_EQ(treeText(*late.GetRoot()), "a{0:x}<!0:>");
}

TEST(ParseHeader, OuterCommentsBeforeAndAfterRoot) {
    XML doc((kDecl + "<!--one--><a/><!--two-->").c_str(), 1);
    XMLHeader& header = *doc.GetHeader();
    ASSERT_EQ(header.GetCommentCount(), 2);
    EXPECT_STREQ(header.GetComments()[0]->GetText(), "one");
    EXPECT_EQ(header.GetComments()[0]->GetPosition(), 0);
    EXPECT_STREQ(header.GetComments()[1]->GetText(), "two");
    EXPECT_EQ(header.GetComments()[1]->GetPosition(), 1);
    EXPECT_EQ(header.GetComments()[1]->GetParent(), nullptr);
}

TEST(ParseHeader, EmptyAndMissingSourcesGiveDefaults) {
    // An empty string and a null pointer both give status 0 and the defaults.
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        XML doc(text, 1);
        EXPECT_EQ(doc.ParseStatus(), 0);
        EXPECT_EQ(doc.GetHeader()->GetDeclaration(), kDefaultDeclaration);
        EXPECT_EQ(treeText(*doc.GetRoot()), "root");
    }
    // A file that cannot be opened is not an error: the status is 0 and the defaults apply.
    XML missing("/no/such/dir/file.xml", 0);
    EXPECT_EQ(missing.ParseStatus(), 0);
    EXPECT_EQ(missing.GetHeader()->GetDeclaration(), kDefaultDeclaration);
    EXPECT_EQ(treeText(*missing.GetRoot()), "root");
}

std::string nested(int depth) {
    std::string text = kDecl;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

TEST(ParseDepth, ThousandLevelsParseAndOneMoreFails) {
    // Exactly kMaxDepth nested levels still parse. The levels are counted by following each lone
    // child down.
    XML deepest(nested(XML::kMaxDepth).c_str(), 1);
    EXPECT_EQ(deepest.ParseStatus(), 0);
    const XMLElement* e = deepest.GetRoot();
    int levels = 1;
    while (e->GetChildElementCount() == 1)
        e = e->GetChildElements()[0], ++levels;
    EXPECT_EQ(levels, XML::kMaxDepth);

    // One more level raises the status to 2 and still leaves a consistent tree.
    XML tooDeep(nested(XML::kMaxDepth + 1).c_str(), 1);
    EXPECT_EQ(tooDeep.ParseStatus(), 2);
    EXPECT_TRUE(tooDeep.CheckIntegrity());

    // Unterminated nesting far beyond the limit ends without exhausting the stack.
    std::string open = kDecl;
    for (int i = 0; i < 200000; ++i)
        open += "<e>";
    XML unterminated(open.c_str(), 1);
    EXPECT_EQ(unterminated.ParseStatus(), 2);
}

TEST(ParseDepth, SelfClosingElementsCountAsALevel) {
    std::string text = nested(XML::kMaxDepth);
    // Placing <f/> inside the innermost e adds a level, reaching kMaxDepth + 1.
    text.insert(text.find("</e>"), "<f/>");
    XML doc(text.c_str(), 1);
    EXPECT_EQ(doc.ParseStatus(), 2);
}

} // namespace
