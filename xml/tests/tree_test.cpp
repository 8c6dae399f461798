/*
 * Checks the XML tree API through gtest cases: parsing text (mode 1) or files (mode 0) into an XML
 * document, reading names and values in stored or decoded form, building and removing nodes by
 * hand, moving roots between documents, and the integrity check. Most cases read a tree back
 * through treeText, which renders a whole element in its stored form so one string comparison
 * covers a tree. The file cases use the TempDirTest fixture, whose writeFile and path helpers put
 * each input in a temporary directory before the document is built from that path.
 */
#include "xml/tests/test_files.h"
#include "xml/tests/tree_text.h"
#include "xml/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";

// Uses the two-call pattern: a null buffer answers the length, then a string of that length is
// filled. The check that both calls answer the same length catches a size query that disagrees
// with what is written. The zero the getter writes after the text lands on the string's own
// terminator.
std::string value(const XMLVariable& v, bool raw) {
    std::string out(v.GetValue(nullptr, raw), '\0');
    EXPECT_EQ(v.GetValue(out.data(), raw), out.size());
    return out;
}

// An attribute value and the element's text decode on request. The name behaves as if it were
// stored encoded once more.
TEST(Tree, GettersAnswerStoredOrDecodedForm) {
    XML doc((kDecl + "<a&amp;b x=\"1&amp;2\">t&lt;u</a>").c_str(), 1);
    XMLElement& root = *doc.GetRoot();
    const XMLVariable& x = *root.GetVariables()[0];
    EXPECT_EQ(value(x, false), "1&2");
    EXPECT_EQ(value(x, true), "1&amp;2");
    // The length answer counts the form asked for: the decoded "1&2" is 3 characters, against 7
    // for the stored "1&amp;2".
    EXPECT_EQ(x.GetValue(nullptr, false), 3u);

    char name[32];
    // The parsed name is stored encoded, so its decoded form is the text of the document.
    EXPECT_EQ(root.GetElementName(name, false), 7u);
    EXPECT_STREQ(name, "a&amp;b");
    // 11 is the 7 of "a&amp;b" plus the 4 of the second "amp;".
    EXPECT_EQ(root.GetElementName(name, true), 11u);
    EXPECT_STREQ(name, "a&amp;amp;b");
    char text[32];
    // The content is stored as "t&lt;u" (6 characters) and comes back decoded as 3.
    EXPECT_EQ(root.GetContents()[0]->GetValue(text, false), 3u);
    EXPECT_STREQ(text, "t<u");
}

TEST(Tree, SettersEncodeUnlessRaw) {
    // With raw false the input is encoded on the way in, so the stored form gains "amp;".
    XMLVariable v("n<", "a&b", false);
    EXPECT_EQ(value(v, true), "a&amp;b");
    // With raw true the text is stored as given, so decoding turns "&amp;" back into "&".
    v.SetValue("a&amp;b", true);
    EXPECT_EQ(value(v, false), "a&b");
    // The arguments are parent, position, text and raw flag. Here raw is false, so the angle
    // brackets are stored encoded.
    XMLContent c(nullptr, 0, "<x>", false);
    char text[32];
    c.GetValue(text, true);
    EXPECT_STREQ(text, "&lt;x&gt;");
    // With a third argument of 1 the whole text becomes the name: the attribute-like part is not
    // split off, so no variable is made.
    XMLElement named(nullptr, "a b=\"c\"", 1);
    EXPECT_EQ(named.GetVariableCount(), 0);
    named.GetElementName(text, true);
    EXPECT_STREQ(text, "a b=\"c\"");
}

TEST(Tree, VariableLookupAndCreation) {
    XML doc((kDecl + "<a x&amp;y=\"1\" k=\"2\" k=\"3\"/>").c_str(), 1);
    XMLElement& root = *doc.GetRoot();
    // Lookup compares against the decoded name. The stored "x&amp;y" is found as "x&y" but not
    // under its stored spelling.
    EXPECT_EQ(root.FindVariable("x&y"), 0);
    EXPECT_EQ(root.FindVariable("x&amp;y"), -1);
    EXPECT_EQ(root.FindVariable("K"), -1); // case-sensitive
    // Of duplicate names the first wins: "2", not "3".
    EXPECT_EQ(value(*root.GetVariable("k", false, nullptr), false), "2");
    // Without the create flag a missing name answers null and the default is ignored.
    EXPECT_EQ(root.GetVariable("new", false, "d"), nullptr);

    // With the create flag a variable is appended and owned by the element. Its default is encoded
    // like setter input.
    XMLVariable* created = root.GetVariable("n&m", true, "<d>");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetOwnerElement(), &root);
    EXPECT_EQ(value(*created, true), "&lt;d&gt;");
    EXPECT_EQ(root.GetVariableCount(), 4);
    // A second create call finds the existing variable: same pointer, count still 4 (x&y, k, k,
    // n&m), and the new default is ignored.
    EXPECT_EQ(root.GetVariable("n&m", true, "other"), created);
    EXPECT_EQ(root.GetVariableCount(), 4);
}

TEST(Tree, BuildingAndRemoving) {
    XMLElement root(nullptr, "<r>", 0);
    auto* child = new XMLElement(nullptr, "<c>", 0);
    // The heap nodes are never deleted in this test, so root frees its subtree. AddElement also
    // sets the child's parent.
    EXPECT_EQ(root.AddElement(child), 1);
    EXPECT_EQ(child->GetParent(), &root);
    auto* grandChild = new XMLElement(nullptr, "<g/>", 0);
    child->AddElement(grandChild);
    // Depth counts parent links from an element without a parent: root 0, child 1, grandchild 2.
    EXPECT_EQ(grandChild->GetDepth(), 2);
    EXPECT_EQ(root.FindElement(child), 0);
    // FindElement searches direct children only, so the grandchild answers -1.
    EXPECT_EQ(root.FindElement(grandChild), -1);

    // The position passed to AddContent replaces the 9 given to the constructor, as the next
    // checks show.
    EXPECT_EQ(root.AddContent(new XMLContent(nullptr, 9, "t", false), 1), 1);
    EXPECT_EQ(root.GetContents()[0]->GetParent(), &root);
    EXPECT_EQ(root.GetContents()[0]->GetPosition(), 1);
    EXPECT_EQ(root.AddComment(new XMLComment(nullptr, 0, "c"), 0), 1);
    EXPECT_EQ(root.AddCData(new XMLCData(nullptr, 0, "d"), 1), 1);
    EXPECT_EQ(root.AddVariable(new XMLVariable("v", "1", false)), 1);
    // A null variable still answers 1, but treeText shows only [v=1], so nothing is stored for it.
    EXPECT_EQ(root.AddVariable(nullptr), 1);
    EXPECT_EQ(treeText(root), "r[v=1]{1:t}<!0:c><[1:d]>(c(g))");

    // Each removal empties one kind; after all five only the name is left.
    root.RemoveAllContents();
    root.RemoveAllComments();
    root.RemoveAllCDatas();
    root.RemoveAllVariables();
    root.RemoveAllElements();
    EXPECT_EQ(treeText(root), "r");

    // Renaming clears attributes, children and comments, but keeps contents.
    root.AddElement(new XMLElement(nullptr, "<c>", 0));
    root.AddContent(new XMLContent(nullptr, 0, "t", false), 0);
    root.SetElementName("<s a=\"1\">", 0);
    // The attribute a=1 comes from parsing the new tag text. The content t at position 0 survives,
    // and the child c is gone.
    EXPECT_EQ(treeText(root), "s[a=1]{0:t}");
}

TEST(Tree, DetachRootHandsOverOwnership) {
    XML doc((kDecl + "<a><b/></a>").c_str(), 1);
    // The document gets a fresh element named "root" and still passes the check. The caller now
    // owns the detached tree and must delete it.
    XMLElement* old = doc.DetachRoot();
    EXPECT_EQ(treeText(*old), "a(b)");
    EXPECT_EQ(treeText(*doc.GetRoot()), "root");
    EXPECT_TRUE(doc.CheckIntegrity());
    delete old;
}

// Parsed trees hold their nodes apart from those a caller builds; both kinds mix in one tree and
// each is freed its own way (the sanitizers see a leak or a double free).
TEST(Tree, ParsedTreesTakeNodesBuiltByHandAndSettersOnParsedNodes) {
    const std::string text = kDecl + "<a x=\"1\"><b y=\"2\">t<!--c--><![CDATA[d]]></b><e/></a>";
    // Round 0 edits parsed nodes only, round 1 adds hand-built nodes, and round 2 also grafts a
    // root taken from another document. Each round uses a fresh document, so each mix of owners is
    // freed on its own.
    for (int round = 0; round < 3; ++round) {
        XML doc(text.c_str(), 1);
        XMLElement& b = *doc.GetRoot()->GetChildElements()[0];
        // A new owner leaves the attribute's texts where they live.
        EXPECT_EQ(b.GetVariables()[0]->SetOwnerElement(&b), &b);
        EXPECT_EQ(b.GetVariables()[0]->GetOwnerElement(), &b);
        // The value is long enough to need its own allocation, which the tree must free with its
        // parsed texts.
        b.GetVariables()[0]->SetValue("a long value & more, beyond any short-string buffer", false);
        b.GetContents()[0]->SetValue("a long content text that needs memory of its own", true);
        if (round >= 1) {
            b.GetVariable("z", true, "a long default value, beyond any short-string buffer");
            b.AddElement(new XMLElement(nullptr, "<hand made=\"yes\">", 0));
            b.AddContent(new XMLContent(nullptr, 0, "another long content built by hand", true), 1);
            b.AddComment(new XMLComment(nullptr, 1, "a comment built by hand, long enough"), 1);
            b.AddCData(new XMLCData(nullptr, 1, "a CDATA section built by hand, long too"), 1);
        }
        if (round == 2) {
            XML other((kDecl + "<o p=\"a value long enough to need memory\"><q/></o>").c_str(), 1);
            // The document other is destroyed at the end of the round, while its former root lives
            // on in doc as child index 2 (after b and e).
            doc.GetRoot()->AddElement(other.DetachRoot());
            // Removing the grafted root's attributes frees nodes that came from the other
            // document's parse.
            doc.GetRoot()->GetChildElements()[2]->RemoveAllVariables();
        }
        EXPECT_TRUE(doc.CheckIntegrity());
        std::string written;
        // The arguments are a string target, writing of children, mode 1 for memory, no coder, and
        // stored rather than raw text.
        ASSERT_EQ(doc.Save(&written, true, 1, nullptr, false), 1);
        const std::string expected[] = {
            "a[x=1](b[y=a long value &amp; more, beyond any short-string buffer]{0:a long content "
            "text that needs memory of its own}<!0:c><[0:d]>,e)",
            "a[x=1](b[y=a long value &amp; more, beyond any short-string buffer][z=a long default "
            "value, beyond any short-string buffer]{0:a long content text that needs memory of its "
            "own}{1:another long content built by hand}<!0:c><!1:a comment built by hand, long "
            "enough><[0:d]><[1:a CDATA section built by hand, long too]>(hand[made=yes]),e)",
            "a[x=1](b[y=a long value &amp; more, beyond any short-string buffer][z=a long default "
            "value, beyond any short-string buffer]{0:a long content text that needs memory of its "
            "own}{1:another long content built by hand}<!0:c><!1:a comment built by hand, long "
            "enough><[0:d]><[1:a CDATA section built by hand, long too]>(hand[made=yes]),e,o(q))",
        };
        EXPECT_EQ(treeText(*doc.GetRoot()), expected[round]) << round;
        // Reparsing the saved text shows that every mix of nodes writes out as parseable text.
        XML reparsed(written.c_str(), 1);
        EXPECT_EQ(reparsed.ParseStatus(), 0);
    }
}

// A parsed node whose owner was taken away still belongs to the tree that holds it: a text set
// on it afterwards goes with the tree (the leak check of the sanitizer build sees it).
TEST(Tree, TextsSetOnParsedNodesWithoutOwnerGoWithTheTree) {
    XML doc((kDecl + "<a x=\"1\">t</a>").c_str(), 1);
    XMLElement& a = *doc.GetRoot();
    XMLVariable& x = *a.GetVariables()[0];
    XMLContent& t = *a.GetContents()[0];
    // SetOwnerElement answers the previous owner, here a.
    EXPECT_EQ(x.SetOwnerElement(nullptr), &a);
    t.SetParent(nullptr, 0);
    x.SetValue("a value long enough to need memory of its own", true);
    t.SetValue("a content long enough to need memory of its own", true);
    EXPECT_EQ(value(x, true), "a value long enough to need memory of its own");
    // With owner and parent cleared, the nodes no longer point back at a, so the structural check
    // fails. The texts set on them are still freed with the tree.
    EXPECT_FALSE(doc.CheckIntegrity());
}

TEST(Tree, IntegrityCheckIsStructural) {
    XML doc((kDecl + "<a x=\"1\"><b/><!--c-->t<![CDATA[d]]></a>").c_str(), 1);
    ASSERT_TRUE(doc.CheckIntegrity());
    XMLElement& root = *doc.GetRoot();
    XMLElement stranger(nullptr, "s", 1);

    // Each check below breaks one back-pointer, to a parent or an owner, and then restores it.
    root.GetChildElements()[0]->SetParent(&stranger);
    EXPECT_FALSE(doc.CheckIntegrity());
    root.GetChildElements()[0]->SetParent(&root);
    root.GetVariables()[0]->SetOwnerElement(&stranger);
    EXPECT_FALSE(doc.CheckIntegrity());
    root.GetVariables()[0]->SetOwnerElement(&root);
    root.GetContents()[0]->SetParent(&stranger, 0);
    EXPECT_FALSE(doc.CheckIntegrity());
    // Position 1 is where t stood after child b, so this puts the tree back as it was parsed.
    root.GetContents()[0]->SetParent(&root, 1);
    EXPECT_TRUE(doc.CheckIntegrity());

    root.AddElement(nullptr); // a swapped-out child is not in the tree
    EXPECT_FALSE(doc.CheckIntegrity());

    XML cleared("<a/>", 1);
    // Clearing the header empties its declaration, which the check counts against the document.
    cleared.GetHeader()->Clear();
    EXPECT_FALSE(cleared.CheckIntegrity());
}

TEST(Tree, HeaderEncoding) {
    XMLHeader header("<?xml?>");
    // Setting an encoding rewrites the whole declaration in a fixed form, with version, encoding
    // and standalone, whatever the original text held.
    header.SetEncoding("ISO-8859-2");
    EXPECT_STREQ(header.GetDeclaration(),
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-2\" standalone=\"yes\" ?>");
    // The position passed to AddComment (1) replaces the 3 given to the constructor.
    header.AddComment(new XMLComment(nullptr, 3, "c"), 1);
    EXPECT_EQ(header.GetComments()[0]->GetPosition(), 1);
    // Clear empties both the declaration and the header's comments.
    header.Clear();
    EXPECT_STREQ(header.GetDeclaration(), "");
    EXPECT_EQ(header.GetCommentCount(), 0);
}

class Files : public TempDirTest {};

TEST_F(Files, Utf16FileParsesLikeItsUtf8Form) {
    // The text holds a byte order mark, a two-byte character in the attribute, and a four-byte
    // character followed by CR LF and a tab before the child.
    const std::string utf8 =
        "\xEF\xBB\xBF" + kDecl + "<a x=\"\xC4\x85\">\xF0\x9F\x98\x80\r\n\t<b/></a>";
    writeFile("utf8.xml", utf8);
    // A zero unit and trailing bytes follow the text. Reading stops at the zero unit, so "tail"
    // never reaches the parser.
    writeFile("utf16.xml", xml::utf8ToUtf16le(utf8) + std::string(2, '\0') + "tail");
    XML fromUtf8(path("utf8.xml").c_str(), 0);
    XML fromUtf16(path("utf16.xml").c_str(), 0);
    EXPECT_EQ(fromUtf16.ParseStatus(), 0);
    // The file is converted to UTF-8 before parsing, so the declaration keeps the byte order mark
    // in its UTF-8 form.
    EXPECT_STREQ(fromUtf16.GetHeader()->GetDeclaration(), ("\xEF\xBB\xBF" + kDecl).c_str());
    EXPECT_EQ(treeText(*fromUtf16.GetRoot()), treeText(*fromUtf8.GetRoot()));
    EXPECT_EQ(treeText(*fromUtf16.GetRoot()), "a[x=\xC4\x85]{0:\xF0\x9F\x98\x80\\r\\n}(b)");
}

TEST_F(Files, MissingFileAndOddUtf16Length) {
    // A missing file answers an empty optional rather than an empty string.
    EXPECT_FALSE(XMLReadFile(path("missing").c_str(), nullptr).has_value());
    // The five bytes hold two whole units, FF FE (U+FEFF) and 61 00 ('a'). The lone 62 is dropped,
    // so the result is the UTF-8 byte order mark followed by "a".
    writeFile("odd.bin", std::string("\xFF\xFE"
                                     "a\0b",
                                     5)); // odd length: last byte ignored
    EXPECT_EQ(XMLReadFile(path("odd.bin").c_str(), nullptr), "\xEF\xBB\xBF"
                                                             "a");
}

TEST_F(Files, CoderDecodesFileBytes) {
    const std::string text = kDecl + "<a>x</a>";
    std::string scrambled = text;
    // Each byte is XORed with 0x5A. The parse result below shows that the test coder undoes this
    // on read.
    for (char& c : scrambled)
        c = static_cast<char>(c ^ 0x5A);
    writeFile("coded.xml", scrambled);
    XorCoder coder;
    // The third argument is the coder that decodes the file bytes before parsing.
    XML doc(path("coded.xml").c_str(), 0, &coder);
    EXPECT_EQ(doc.ParseStatus(), 0);
    EXPECT_EQ(treeText(*doc.GetRoot()), "a{0:x}");
    // A coder that claims more than it was given room for cannot make the reader over-read.
    coder.overclaim = true;
    XML overclaimed(path("coded.xml").c_str(), 0, &coder);
    EXPECT_EQ(treeText(*overclaimed.GetRoot()), "a{0:x}");
}

TEST_F(Files, EmptyFileIsATextWithoutDeclarationAndElement) {
    writeFile("empty.xml", "");
    XML doc(path("empty.xml").c_str(), 0);
    // Status 1 marks the failed parse. The document falls back to a default UTF-8 declaration with
    // byte order mark and an element named "root".
    EXPECT_EQ(doc.ParseStatus(), 1);
    EXPECT_STREQ(doc.GetHeader()->GetDeclaration(),
                 "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
    EXPECT_EQ(treeText(*doc.GetRoot()), "root");

    // An unknown mode fails the same way and gets the same default root.
    XML unknownMode("<a/>", 7);
    EXPECT_EQ(unknownMode.ParseStatus(), 1);
    EXPECT_EQ(treeText(*unknownMode.GetRoot()), "root");
}

TEST_F(Files, TextEndsAtFirstZeroByte) {
    writeFile("zero.xml", kDecl + "<a>x</a>" + std::string(1, '\0') + "<b/>");
    XML doc(path("zero.xml").c_str(), 0);
    // The zero byte ends the text, so <b/> is never seen and the document keeps the single root a.
    EXPECT_EQ(treeText(*doc.GetRoot()), "a{0:x}");
}

} // namespace
