/*
 * Tests the path string of an element, which lists the child indices from the root, each followed
 * by '-'. It also tests the swap files named by that path plus a child index and ".xmltmp". Names
 * are relative to the current directory, which TempDirTest makes a fresh directory for each test.
 * A reload reads a file into an empty slot, sets the parent and deletes the file, while a broken
 * file stays. Removing all elements and exporting also act on the swap files of empty slots.
 */
#include "xml/tests/test_files.h"
#include "xml/tests/tree_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(PathString, ChildIndicesFromTheRoot) {
    XML doc("<?xml?><r><a/><b/><c><x/></c></r>", 1);
    XMLElement& root = *doc.GetRoot();
    XMLElement& x = *root.GetChildElements()[2]->GetChildElements()[0];
    char buffer[16];
    // x is child 0 of child 2 of the root, so its path is "2-0-". That is four characters, the
    // terminator is not counted, and a null buffer answers only the length.
    EXPECT_EQ(x.GetPathString(nullptr), 4u);
    EXPECT_EQ(x.GetPathString(buffer), 4u);
    EXPECT_STREQ(buffer, "2-0-");
    EXPECT_EQ(root.GetPathString(buffer), 0u);
    EXPECT_STREQ(buffer, "");

    // Paths longer than depth x 4 + 10 are answered whole.
    XMLElement deep(nullptr, "<d>", 0);
    XMLElement* e = &deep;
    // Six levels, each the last of 12345 children, give six times "12344-". That is 36 characters,
    // against 34 for that bound.
    for (int level = 0; level < 6; ++level) {
        for (int i = 0; i < 12345; ++i)
            e->AddElement(new XMLElement(nullptr, "<s/>", 0));
        e = e->GetChildElements()[12344];
    }
    std::string path(e->GetPathString(nullptr), '\0');
    e->GetPathString(path.data());
    EXPECT_EQ(path, "12344-12344-12344-12344-12344-12344-");
}

class Swap : public TempDirTest {
protected:
    // r with children b and an empty slot; b with an empty slot of its own.
    void SetUp() override {
        TempDirTest::SetUp();
        // The elements are built from start-tag texts, and AddElement(nullptr) appends an empty
        // slot.
        root = std::make_unique<XMLElement>(nullptr, "<r>", 0);
        root->AddElement(new XMLElement(nullptr, "<b>", 0));
        root->AddElement(nullptr);
        root->GetChildElements()[0]->AddElement(nullptr);
    }
    std::unique_ptr<XMLElement> root;
};

TEST_F(Swap, ReloadTakesTheFileIntoTheSlot) {
    // Slot 1 of r reads "1.xmltmp", and slot 0 of b, which is child 0, reads "0-0.xmltmp".
    writeFile("1.xmltmp", "<?xml?><s>x</s>");
    writeFile("0-0.xmltmp", "<?xml?><t/>");
    EXPECT_EQ(root->ReloadElement(1), 1);
    // An occupied slot answers 1 without looking for a file.
    EXPECT_EQ(root->ReloadElement(0), 1); // already there
    EXPECT_EQ(root->GetChildElements()[0]->ReloadElement(0), 1);
    EXPECT_EQ(treeText(*root), "r(b(t),s{0:x})");
    EXPECT_EQ(root->GetChildElements()[1]->GetParent(), root.get());
    EXPECT_FALSE(std::filesystem::exists("1.xmltmp"));
    EXPECT_FALSE(std::filesystem::exists("0-0.xmltmp"));
}

TEST_F(Swap, UnreadableOrBrokenFilesLeaveTheSlotEmpty) {
    EXPECT_EQ(root->ReloadElement(1), 0);
    // Index 2 and index -1 lie outside the two slots.
    EXPECT_EQ(root->ReloadElement(2), 0);
    EXPECT_EQ(root->ReloadElement(-1), 0);
    writeFile("1.xmltmp", "<?xml?><s>x");
    // The file has no end tag and parses with status 2, so the slot stays empty and the file is
    // kept.
    EXPECT_EQ(root->ReloadElement(1), 0);
    EXPECT_TRUE(std::filesystem::exists("1.xmltmp"));
    EXPECT_EQ(treeText(*root), "r(b(-),-)");
}

TEST_F(Swap, RemovingDeletesSwapFilesOfEmptySlots) {
    writeFile("1.xmltmp", "<?xml?><s/>");
    writeFile("0-0.xmltmp", "<?xml?><t/>");
    EXPECT_TRUE(root->DeleteTempFile(1));
    EXPECT_FALSE(root->DeleteTempFile(1));
    writeFile("1.xmltmp", "<?xml?><s/>");
    // Both remaining files are gone afterwards, including the one for b's slot a level down.
    root->RemoveAllElements();
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(Swap, ExportReloadsFirst) {
    writeFile("1.xmltmp", "<?xml?><s/>");
    writeFile("0-0.xmltmp", "<?xml?><t/>");
    std::string out;
    XMLOutput output(&out);
    EXPECT_TRUE(root->Export(output, true, false, 1, nullptr, nullptr));
    EXPECT_EQ(out, "<r>\r\n\t<b>\r\n\t\t<t/>\r\n\t</b>\r\n\t<s/>\r\n</r>\r\n");
}

// A parsed element's lone child is held without slots; an empty slot appended behind it must
// stay a slot, not read as an empty array, and take its file like any other.
TEST_F(Swap, EmptySlotBehindAParsedLoneChild) {
    XML doc("<?xml?><r><b/></r>", 1);
    XMLElement& r = *doc.GetRoot();
    // AddElement answers the new child count.
    EXPECT_EQ(r.AddElement(nullptr), 2);
    EXPECT_EQ(treeText(r), "r(b,-)");
    writeFile("1.xmltmp", "<?xml?><s/>");
    EXPECT_EQ(r.ReloadElement(1), 1);
    EXPECT_EQ(treeText(r), "r(b,s)");
    EXPECT_TRUE(doc.CheckIntegrity());
}

} // namespace
