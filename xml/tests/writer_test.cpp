/*
 * Checks how trees are written back: element layout, encoding of stored text, indentation,
 * placement of nodes by position, saving to memory or to UTF-8 and UTF-16 files, coders and
 * failures. Save takes a target, a write-children flag, a mode, a coder and a raw flag. Mode 1
 * fills a string, mode 0 writes a file, mode 3 writes a UTF-16 file, and mode 2 fails.
 */
#include "xml/tests/test_files.h"
#include "xml/tests/tree_text.h"
#include "xml/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";
// Header comments stand before and after the root. Inside a, content, child, comment, CDATA and
// content alternate.
const std::string kSample =
    kDecl + "<!--h--><a k=\"v&amp;w\">x<b/><!--c--><![CDATA[d]]>y</a><!--t-->";
// Every line ends in CR LF, and inner lines indent one tab per level, the default layout.
const std::string kSampleBody = "<!--h-->\r\n"
                                "<a k=\"v&amp;w\">\r\n"
                                "\tx\r\n"
                                "\t<b/>\r\n"
                                "\t<!--c-->\r\n"
                                "\t<![CDATA[d]]>\r\n"
                                "\ty\r\n"
                                "</a>\r\n"
                                "<!--t-->\r\n";
// The declaration a file save writes in place of the parsed one.
const std::string kUtf8Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

// Starting from "old" shows that Save replaces the target string rather than appending to it.
std::string saved(XML& doc, bool raw = false) {
    std::string out = "old";
    EXPECT_EQ(doc.Save(&out, true, 1, nullptr, raw), 1);
    return out;
}

TEST(Writer, WritesHeaderPartsAndInterleavesByPosition) {
    XML doc(kSample.c_str(), 1);
    // A memory save keeps the parsed declaration as it was.
    EXPECT_EQ(saved(doc), kDecl + "\r\n" + kSampleBody);
}

// An element with no inner nodes closes itself. Otherwise each inner node takes its own line, one
// tab deeper per level.
TEST(Writer, ElementLayouts) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"<a x=\"1\" y=\"2\"/>", "<a x=\"1\" y=\"2\"/>\r\n"},
        {"<a><b/>z</a>", "<a>\r\n\t<b/>\r\n\tz\r\n</a>\r\n"},
        {"<a>z<b><c/></b></a>", "<a>\r\n\tz\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</a>\r\n"},
    };
    for (const Case& c : cases) {
        XML doc((kDecl + c.text).c_str(), 1);
        EXPECT_EQ(saved(doc), kDecl + "\r\n" + c.written) << c.text;
    }
}

// Text is written in its stored form, so the raw flag changes nothing. The added value's quotes,
// ampersand and angle brackets were encoded when it was set, which keeps the output parseable.
TEST(Writer, StoredFormKeepsOutputWellFormed) {
    XML doc((kDecl + "<a&b x=\"&quot;q&quot;\">&lt;</a>").c_str(), 1);
    doc.GetRoot()->GetVariable("y", true, "say \"hi\" & <go>");
    const std::string expected = kDecl + "\r\n<a&amp;b x=\"&quot;q&quot;\" y=\"say &quot;hi&quot; "
                                         "&amp; &lt;go&gt;\">\r\n\t&lt;\r\n</a&amp;b>\r\n";
    EXPECT_EQ(saved(doc, false), expected);
    EXPECT_EQ(saved(doc, true), expected);

    // Reparsing and decoding gives back the exact value that was set.
    XML again(expected.c_str(), 1);
    EXPECT_EQ(again.ParseStatus(), 0);
    std::string value(again.GetRoot()->GetVariables()[1]->GetValue(nullptr, false), '\0');
    again.GetRoot()->GetVariables()[1]->GetValue(value.data(), false);
    EXPECT_EQ(value, "say \"hi\" & <go>");
}

TEST(Writer, IndentationSetting) {
    // Each element indents its own lines with its own unit.
    XML doc((kDecl + "<a>z<b>t</b></a>").c_str(), 1);
    // Each element indents with its own unit. a (2 blanks) puts z at 2 blanks × depth 1, while b
    // keeps the default tab: one for its tags and two for t.
    doc.GetRoot()->SetIndentation(true, 2);
    EXPECT_EQ(saved(doc), kDecl + "\r\n<a>\r\n  z\r\n\t<b>\r\n\t\tt\r\n\t</b>\r\n</a>\r\n");
    // A parsed inner element keeps its setting beside a comment added later.
    XMLElement& b = *doc.GetRoot()->GetChildElements()[0];
    // At 1 blank per level, b's tags sit at depth 1 (one blank) and its inner lines at depth 2
    // (two blanks).
    b.SetIndentation(true, 1);
    // With no children, the final group writes comments before contents, so the comment precedes
    // t.
    b.AddComment(new XMLComment(nullptr, 0, "c"), 0);
    EXPECT_EQ(saved(doc),
              kDecl + "\r\n<a>\r\n  z\r\n <b>\r\n  <!--c-->\r\n  t\r\n </b>\r\n</a>\r\n");
}

TEST(Writer, WithoutChildren) {
    XML doc((kDecl + "<a><b/></a>").c_str(), 1);
    std::string out;
    // With the children flag false, b is left out, and a closes itself because it has no other
    // inner node.
    EXPECT_EQ(doc.Save(&out, false, 1, nullptr, false), 1);
    EXPECT_EQ(out, kDecl + "\r\n<a/>\r\n");
}

TEST(Writer, NodesGoBeforeTheFirstChildTheirPositionReachesInTheirOrder) {
    // Built by hand: positions out of order, below zero and beyond the children.
    XMLElement a(nullptr, "<a>", 0);
    a.AddElement(new XMLElement(nullptr, "<b0/>", 0));
    a.AddElement(new XMLElement(nullptr, "<b1/>", 0));
    // With two children, the groups are: position at most 0 goes before b0, 1 goes before b1, and
    // 2 or more goes after b1. Within a group the order is comments, contents, CDATA; after the
    // last child it is comments, CDATA, contents.
    const std::pair<const char*, int> contents[] = {
        {"c5", 5}, {"c1", 1}, {"cm", -3}, {"c0", 0}, {"c1b", 1}};
    for (const auto& [text, position] : contents)
        a.AddContent(new XMLContent(nullptr, 0, text, true), position);
    for (const auto& [text, position] : {std::pair{"m1", 1}, {"m0", 0}, {"m9", 9}})
        a.AddComment(new XMLComment(nullptr, 0, text), position);
    for (const auto& [text, position] : {std::pair{"d2", 2}, {"d0", 0}})
        a.AddCData(new XMLCData(nullptr, 0, text), position);

    std::string withChildren;
    XMLOutput all(&withChildren);
    ASSERT_TRUE(a.Export(all, true, false, 1, nullptr, nullptr));
    EXPECT_EQ(withChildren, "<a>\r\n\t<!--m0-->\r\n\tcm\r\n\tc0\r\n\t<![CDATA[d0]]>\r\n\t<b0/>\r\n"
                            "\t<!--m1-->\r\n\tc1\r\n\tc1b\r\n\t<b1/>\r\n"
                            "\t<!--m9-->\r\n\t<![CDATA[d2]]>\r\n\tc5\r\n</a>\r\n");
    std::string withoutChildren;
    XMLOutput own(&withoutChildren);
    // Without children every node falls into the final group and keeps insertion order within its
    // kind: comments, then CDATA, then contents.
    ASSERT_TRUE(a.Export(own, false, false, 1, nullptr, nullptr));
    EXPECT_EQ(withoutChildren, "<a>\r\n\t<!--m1-->\r\n\t<!--m0-->\r\n\t<!--m9-->\r\n"
                               "\t<![CDATA[d2]]>\r\n\t<![CDATA[d0]]>\r\n"
                               "\tc5\r\n\tc1\r\n\tcm\r\n\tc0\r\n\tc1b\r\n</a>\r\n");
}

TEST(Writer, MemorySizeEstimateCoversTheExport) {
    XML doc(kSample.c_str(), 1);
    // Export sizes the coder's buffer from this estimate, so it must cover the written text.
    EXPECT_GE(doc.GetRoot()->GetMemorySize() + doc.GetHeader()->GetMemorySize(), saved(doc).size());
}

class SaveFiles : public TempDirTest {};

TEST_F(SaveFiles, Utf8FileSetsEncoding) {
    XML doc(kSample.c_str(), 1);
    // A file save replaces the declaration with the UTF-8 one.
    EXPECT_EQ(doc.Save(path("out.xml").c_str(), true, 0, nullptr, false), 1);
    EXPECT_EQ(readFile(path("out.xml")), kUtf8Declaration + "\r\n" + kSampleBody);
}

TEST_F(SaveFiles, Utf16FileRoundTrips) {
    XML doc((kDecl + "<a x=\"\xC4\x85\">\xF0\x9F\x98\x80</a>").c_str(), 1);
    // Mode 3 writes FF FE and then UTF-16LE text, declaring UTF-16.
    EXPECT_EQ(doc.Save(path("out16.xml").c_str(), true, 3, nullptr, false), 1);
    const std::string bytes = readFile(path("out16.xml"));
    const std::string declaration =
        "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>";
    EXPECT_EQ(bytes, "\xFF\xFE" + xml::utf8ToUtf16le(declaration + "\r\n<a x=\"\xC4\x85\">\r\n\t"
                                                                   "\xF0\x9F\x98\x80\r\n</a>\r\n"));
    XML reloaded(path("out16.xml").c_str(), 0);
    EXPECT_EQ(reloaded.ParseStatus(), 0);
    // The line breaks and tab the writer put around the text come back as part of the content.
    EXPECT_EQ(treeText(*reloaded.GetRoot()), "a[x=\xC4\x85]{0:\\r\\n\\t\xF0\x9F\x98\x80\\r\\n}");
}

TEST(Utf16Output, BytesThatAreNoCharacterBecomeReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    };
    // A rejected sequence yields one U+FFFD per byte, because the converter moves on by one byte.
    // For example, F8 starts nothing, and each of its four continuation bytes then fails as a
    // lead, giving five replacements.
    const Case cases[] = {
        {"a\xC4\x85\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u0105\u20AC\U0001F600"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"}, // no five-byte forms
        {"\xFFx", u"\uFFFDx"},
        {"\xC0\x80x", u"\uFFFD\uFFFDx"},         // an overlong zero is no end of text
        {"\xE0\x81\x81", u"\uFFFD\uFFFD\uFFFD"}, // overlong 'A'
        {"\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xC4", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (char16_t unit : c.expected)
            expected += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        EXPECT_EQ(xml::utf8ToUtf16le(c.utf8), expected) << visible(c.utf8);
    }
}

TEST_F(SaveFiles, FailuresAnswerZeroAndWriteNothing) {
    XML fromMemory(kSample.c_str(), 1);
    EXPECT_EQ(fromMemory.Save(nullptr, true, 0, nullptr, false), 0); // no file name
    EXPECT_EQ(fromMemory.Save(path("registry").c_str(), true, 2, nullptr, false), 0);
    EXPECT_EQ(fromMemory.Save(nullptr, true, 1, nullptr, false), 0); // no memory target
    EXPECT_EQ(fromMemory.Save(path("no/such/dir/x.xml").c_str(), true, 0, nullptr, false), 0);
    // The empty directory shows that no failure left even a partial file.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));

    XML fromFile(path("missing.xml").c_str(), 0); // missing file: defaults, name kept
    // The missing file's name is kept, so a save without a target writes there with the default
    // root.
    EXPECT_EQ(fromFile.Save(nullptr, true, 0, nullptr, false), 1);
    EXPECT_EQ(readFile(path("missing.xml")), kUtf8Declaration + "\r\n<root/>\r\n");
}

TEST_F(SaveFiles, CoderRoundTrip) {
    XML doc(kSample.c_str(), 1);
    XorCoder coder;
    EXPECT_EQ(doc.Save(path("coded.xml").c_str(), true, 0, &coder, false), 1);
    XML reloaded(path("coded.xml").c_str(), 0, &coder);
    EXPECT_EQ(reloaded.ParseStatus(), 0);
    XML plain(saved(doc).c_str(), 1);
    EXPECT_EQ(treeText(*reloaded.GetRoot()), treeText(*plain.GetRoot()));
    // The coder's file name is dropped, so saving without a target has nowhere to go.
    EXPECT_EQ(reloaded.Save(nullptr, true, 0, nullptr, false), 0);

    std::string memory;
    // A coder turns a memory save into the file form, with the UTF-8 declaration, as the XOR below
    // reveals.
    EXPECT_EQ(doc.Save(&memory, true, 1, &coder, false), 1);
    for (char& c : memory)
        c = static_cast<char>(c ^ 0x5A);
    EXPECT_EQ(memory, kUtf8Declaration + "\r\n" + kSampleBody);

    coder.overclaim = true;
    // An encoder that answers more bytes than the buffer holds makes Export fail.
    EXPECT_EQ(doc.Save(&memory, true, 1, &coder, false), 0);
    // Mode 3 with a coder fails whatever the coder does.
    EXPECT_EQ(doc.Save(path("utf16.xml").c_str(), true, 3, &coder, false), 0);
}

TEST_F(SaveFiles, SaveOnClearWritesTheFileBack) {
    writeFile("doc.xml", kDecl + "<a/>");
    {
        XML doc(path("doc.xml").c_str(), 0);
        doc.SetSaveOnClear(true);
        // Leaving the scope destroys doc, which writes the file back with the new attribute.
        doc.GetRoot()->GetVariable("k", true, "v");
    }
    EXPECT_EQ(readFile(path("doc.xml")), kUtf8Declaration + "\r\n<a k=\"v\"/>\r\n");
}

} // namespace
