// The script-font reader: what a file fills in, what it skips, what makes it add nothing, the
// letter codes, and the private registration of the faces' TrueType files.
#include "model/data.h"
#include "model/font_file.h"
#include "platform/codepage.h"
#include "platform/font_types.h"
#include "platform/fonts.h"
#include "platform/vcl_exception.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a new fixture, so `faces_` starts empty. `SetUp` puts the process in code page
// 1250 and `TearDown` sets it to 0, so no later test inherits a code page set here.
class FontFileTest : public ::testing::Test {
protected:
    // Code page 1250 is what the sample letters assume unless a test sets another. Under it, ł
    // reads as 0xB3.
    void SetUp() override { platform::setCodePageForTesting(1250); }
    void TearDown() override { platform::setCodePageForTesting(0); }

    // This uses `EXPECT_TRUE` rather than `ASSERT`, so a failed read does not stop the test. It
    // still answers null whenever the list does not hold exactly one face, and the caller's
    // `ASSERT_NE` stops there.
    TFontFace* readOne(const std::string& text) {
        EXPECT_TRUE(ReadFontText(faces_, text));
        return faces_.GetCount() == 1 ? faces_.ItemT(0) : nullptr;
    }

    TFontFacesList faces_;
};

// Each odd value in the sample tests one reader rule. The type is the largest 32-bit unsigned
// value. "1,5" loses its comma. "1493 u" and "20 mm" lose their trailing text. "4E1" is read in
// exponent form. The file also has a repeated A, an empty char, a `<glyph>` element, a size with
// no value and a size hidden inside `<comment>`.
const char* const kFace = R"(<?xml version="1.0" encoding="UTF-8"?>
<font name="Test Sans" alias="Test &amp; Co" type="4294967295" file="TestSans.ttf" default="1">
  <size value="30">
    <letter char="A" height="30" width="20.5" spacing="1,5" dimttf="1493 u" dislb="-0.25" disback="2" disnext="3" baseline="4E1">
      <point x="15" y="7.5" />
      <pin x="2" y="3" />
      <point x="9" />
      <hole><point x="1" y="1" /></hole>
    </letter>
    <letter char="B" height="30" />
    <letter char="A" height="31" width="1" />
    <letter char="&amp;" height="28" width="19" />
    <letter char="" height="1" width="1" />
    <glyph char="C" height="30" width="20" />
  </size>
  <size>
    <letter char="D" height="30" width="20" />
  </size>
  <comment><size value="99" /></comment>
  <size value="20 mm"></size>
</font>
)";

TEST_F(FontFileTest, FillsTheFaceAndSkipsWhatLacksRequiredAttributes) {
    TFontFace* face = readOne(kFace);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Name.GetAsUTF8(), "Test Sans");
    EXPECT_EQ(face->Alias.GetAsUTF8(), "Test & Co");
    EXPECT_EQ(face->File.GetAsUTF8(), "TestSans.ttf");
    // The largest 32-bit unsigned value comes through unchanged, so `Id` keeps the full unsigned
    // range.
    EXPECT_EQ(face->Id.GetValue(), 4294967295u);
    EXPECT_FALSE(face->Default.GetValue()); // never read from the file

    // The size without a value goes with its letter; the one inside <comment> is not seen.
    ASSERT_EQ(face->Sizes->GetCount(), 2);
    // The "20 mm" size is kept although it holds no letters. Its value stops at the first
    // character that is not part of a number.
    EXPECT_EQ(face->Sizes->ItemT(1)->Value.GetValue(), 20);
    TFontSize* size = face->Sizes->ItemT(0);
    EXPECT_EQ(size->Value.GetValue(), 30);

    // B lacks its width and <glyph> is not a letter; the second A stays behind the first.
    TGlyphsList* glyphs = size->Glyphs;
    // The four letters are the first A, the second A (height 31), & and the empty char. B and the
    // `<glyph>` element are dropped without failing the read.
    ASSERT_EQ(glyphs->GetCount(), 4);
    EXPECT_EQ(glyphs->ItemT(1)->Char.GetValue(), 'A');
    EXPECT_EQ(glyphs->ItemT(2)->Char.GetValue(), '&');
    // An empty char attribute gives code 0, as in the `LetterCodes` cases, rather than leaving the
    // letter out.
    EXPECT_EQ(glyphs->ItemT(3)->Char.GetValue(), 0);
    // `FindGlyph` answers the first match in list order, so the repeated A at index 1 is kept but
    // never found by lookup.
    EXPECT_EQ(FindGlyph(glyphs, 'A'), glyphs->ItemT(0));
    EXPECT_EQ(FindGlyph(glyphs, 'C'), nullptr);

    TGlyph* a = glyphs->ItemT(0);
    EXPECT_DOUBLE_EQ(a->Height.GetValue(), 30);
    EXPECT_DOUBLE_EQ(a->Width.GetValue(), 20.5);
    EXPECT_DOUBLE_EQ(a->Spacing.GetValue(), 15); // the comma is dropped, as every number reads
    // "1493 u" reads as 1493: the text after the number is ignored.
    EXPECT_EQ(a->Dimttf.GetValue(), 1493);
    EXPECT_DOUBLE_EQ(a->Dislb.GetValue(), -0.25);
    EXPECT_DOUBLE_EQ(a->Disback.GetValue(), 2);
    EXPECT_DOUBLE_EQ(a->Disnext.GetValue(), 3);
    // "4E1" is 4 × 10¹, so exponent notation is accepted.
    EXPECT_DOUBLE_EQ(a->Baseline.GetValue(), 40);
    // Points may have any element name; one without y is not a point, nor is a grandchild.
    ASSERT_EQ(a->MountingPoints->GetCount(), 2);
    // The points keep document order: `<point>` first, then `<pin>`.
    EXPECT_DOUBLE_EQ(a->MountingPoints->ItemT(0)->X.GetValue(), 15);
    EXPECT_DOUBLE_EQ(a->MountingPoints->ItemT(0)->Y.GetValue(), 7.5);
    EXPECT_DOUBLE_EQ(a->MountingPoints->ItemT(1)->X.GetValue(), 2);
    EXPECT_DOUBLE_EQ(a->MountingPoints->ItemT(1)->Y.GetValue(), 3);

    TGlyph* second = glyphs->ItemT(1);
    EXPECT_DOUBLE_EQ(second->Spacing.GetValue(), 0); // absent optional values are 0
    EXPECT_EQ(second->Dimttf.GetValue(), 0);
    EXPECT_EQ(second->MountingPoints->GetCount(), 0);
}

TEST_F(FontFileTest, LetterCodes) {
    struct Case {
        unsigned codePage;
        const char* value;
        int expected; // -1: the letter is left out
    };
    // Each value is UTF-8 text. The expected number is the byte that its first character has in
    // the given code page.
    const Case cases[] = {
        {1250, "A", 65},
        {1250, "", 0},
        {1250, "\xC5\x82", 0xB3}, // ł
        {1252, "\xC3\xA4", 0xE4}, // ä
        {1250, "\xC3\xA4", 0xE4},
        {1252, "\xE2\x82\xAC", 0x80}, // € takes three bytes
        {1252, "\xC5\x82", -1},       // ł has no byte in 1252
        {1250,
         "\xC5\x82"
         "abc",
         0xB3}, // only the first character counts
        {1250, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 'A'},
        {1250, "\xC5\x82\xC5\x82\xC5\x82\xC5\x82\xC5\x82", 0xB3}, // cut inside the fourth ł
        {1250, "\xF0\x9F\x98\x80", -1},                           // a character outside the BMP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case sets its own code page, and `TearDown` puts it back to 0 afterwards.
        platform::setCodePageForTesting(c.codePage);
        const auto code = ReadLetterCode(c.value);
        if (c.expected < 0)
            EXPECT_FALSE(code.has_value());
        else
            EXPECT_EQ(code, std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.expected)));
    }
}

TEST_F(FontFileTest, LettersTheCodePageCannotWriteAreLeftOut) {
    platform::setCodePageForTesting(1252);
    // The ł in this raw string is UTF-8 in the source. Code page 1252 has no byte for it, so that
    // letter is dropped while the read as a whole still succeeds, unlike the out-of-range numbers
    // in `BrokenFilesAddNothing`.
    TFontFace* face = readOne(R"(<font name="n" alias="a" type="1" file="f.ttf"><size value="30">
        <letter char="ł" height="30" width="9" /><letter char="?" height="30" width="12" />
        </size></font>)");
    ASSERT_NE(face, nullptr);
    TGlyphsList* glyphs = face->Sizes->ItemT(0)->Glyphs;
    ASSERT_EQ(glyphs->GetCount(), 1);
    EXPECT_DOUBLE_EQ(FindGlyph(glyphs, '?')->Width.GetValue(), 12);
}

TEST_F(FontFileTest, BrokenFilesAddNothing) {
    // Each text must fail on its own. The root element name is case-sensitive, and each of name,
    // alias, type and file is required while default is not. A width of -20 fails here although
    // the sample's dislb of -0.25 is read.
    const char* const texts[] = {
        "",
        "not a font file",
        R"(<font name="n" alias="a" type="1" file="f.ttf"><size value="30">)",
        R"(<face name="n" alias="a" type="1" file="f.ttf"></face>)",
        R"(<Font name="n" alias="a" type="1" file="f.ttf"></Font>)",
        R"(<font alias="a" type="1" file="f.ttf"></font>)",
        R"(<font name="n" type="1" file="f.ttf"></font>)",
        R"(<font name="n" alias="a" file="f.ttf"></font>)",
        R"(<font name="n" alias="a" type="1"></font>)",
        // The TrueType file must lie in the Fonts folder itself.
        R"(<font name="n" alias="a" type="1" file=""></font>)",
        R"(<font name="n" alias="a" type="1" file="../../etc/x.ttf"></font>)",
        R"(<font name="n" alias="a" type="1" file="/usr/share/x.ttf"></font>)",
        R"(<font name="n" alias="a" type="1" file="sub\x.ttf"></font>)",
        R"(<font name="n" alias="a" type="1" file=".."></font>)",
        // Numbers no letter can have.
        R"(<font name="n" alias="a" type="1" file="f.ttf"><size value="30">
           <letter char="A" height="1E999" width="20" /></size></font>)",
        R"(<font name="n" alias="a" type="1" file="f.ttf"><size value="30">
           <letter char="A" height="30" width="-20" /></size></font>)",
        R"(<font name="n" alias="a" type="1" file="f.ttf"><size value="30">
           <letter char="A" height="30" width="20" disback="20000" /></size></font>)",
        R"(<font name="n" alias="a" type="1" file="f.ttf"><size value="30">
           <letter char="A" height="30" width="20"><p x="5" y="-1E400"/></letter></size></font>)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadFontText(faces_, text));
    }
    // Both counts are checked so that no text, even one that failed partway, leaves a face or a
    // child behind.
    EXPECT_EQ(faces_.GetCount(), 0);
    EXPECT_EQ(faces_.GetChildCount(), 0);
}

TEST_F(FontFileTest, TextEndsAtTheFirstZeroByte) {
    // The `'\0'` is appended as a char, so it really lies inside the string. Everything after it,
    // including "<garbage", is not read.
    const std::string text =
        std::string(R"(<font name="n" alias="a" type="7" file="f.ttf"/>)") + '\0' + "<garbage";
    EXPECT_TRUE(ReadFontText(faces_, text));
    // The length 8 keeps the leading zero byte, which the plain `const char*` constructor would
    // stop at. The text then reads as empty and fails, and the count stays at the one face from
    // the first read.
    EXPECT_FALSE(ReadFontText(faces_, std::string("\0<font/>", 8)));
    EXPECT_EQ(faces_.GetCount(), 1);
}

TEST_F(FontFileTest, FaceWithoutSizesGivesNoGlyphs) {
    TFontCatalogue* catalogue = GetFontCatalogue();
    // The catalogue is global and other tests add faces to it, so the count is taken first and the
    // new face is found at index `before`.
    const int before = catalogue->Faces->GetCount();
    const ScratchFolder scratch;
    const fs::path path = scratch / "no-sizes.xml";
    // The temporary stream is closed at the end of the statement, so the file is written out
    // before `LoadFromFile` opens it.
    std::ofstream(path) << R"(<font name="Empty" alias="Empty" type="950" file="e.ttf"></font>)";
    EXPECT_TRUE(catalogue->LoadFromFile(path.string()));
    ASSERT_EQ(catalogue->Faces->GetCount(), before + 1);
    EXPECT_EQ(catalogue->Faces->ItemT(before)->Sizes->GetCount(), 0);

    TScriptProject project;
    project.FontFaceId.SetValue(950);
    TCharacter* c = project.Lines->NewItemT()->Characters->NewItemT();
    c->Code.SetValue('A');
    c->Size.SetValue(30);
    // The project finds the face by `Id` 950. That face has no size 30, so the lookup answers
    // null.
    EXPECT_EQ(c->GetGlyph(), nullptr);
}

TEST_F(FontFileTest, MissingFileThrowsTheOpenError) {
    TFontCatalogue catalogue;
    // A missing file throws `EFOpenError` instead of returning false, and no face is added.
    EXPECT_THROW(catalogue.LoadFromFile("/nonexistent/Fonts/none.xml"), vcl::EFOpenError);
    EXPECT_EQ(catalogue.Faces->GetCount(), 0);
}

TEST_F(FontFileTest, DefaultFaceIsTheFirstMarkedOne) {
    TFontCatalogue catalogue;
    // Ids 1 to 3 sit at indices 0 to 2.
    for (std::uint32_t id = 1; id <= 3; ++id) {
        auto* face = new TFontFace;
        face->Id.SetValue(id);
        catalogue.Faces->AddItem(face);
    }
    EXPECT_EQ(catalogue.GetDefaultFace(), nullptr);
    catalogue.Faces->ItemT(2)->Default.SetValue(true);
    EXPECT_EQ(catalogue.GetDefaultFace(), catalogue.Faces->ItemT(2));
    catalogue.Faces->ItemT(1)->Default.SetValue(true);
    // Item 1 is marked after item 2 yet wins, because the earlier marked face in list order is
    // answered.
    EXPECT_EQ(catalogue.GetDefaultFace(), catalogue.Faces->ItemT(1));
    // `FindById` goes by `Id`, not by index: id 3 is at index 2.
    EXPECT_EQ(catalogue.Faces->FindById(3), catalogue.Faces->ItemT(2));
    EXPECT_EQ(catalogue.Faces->FindById(4), nullptr);
}

TEST_F(FontFileTest, DefaultFaceIsTheLastFaceAdded) {
    const ScratchFolder scratch;
    const fs::path& directory = scratch.path();
    const std::pair<const char*, const char*> files[] = {
        {"one.xml", R"(<font name="n" alias="One" type="1" file="f.ttf"/>)"},
        {"two.xml", R"(<font name="n" alias="Two" type="2" file="f.ttf"/>)"},
        {"broken.xml", R"(<font name="n" alias="Three" file="f.ttf"/>)"},
    };
    TFontCatalogue catalogue;
    // With no faces there is nothing to mark, so the call answers false.
    EXPECT_FALSE(catalogue.MakeLastFaceDefault());
    EXPECT_EQ(catalogue.GetDefaultFace(), nullptr);
    // broken.xml lacks type, so loading it adds no face. `LoadFromFile`'s result is not checked
    // here.
    for (const auto& [name, text] : files) {
        std::ofstream(directory / name) << text;
        catalogue.LoadFromFile((directory / name).string());
    }
    EXPECT_TRUE(catalogue.MakeLastFaceDefault());
    ASSERT_NE(catalogue.GetDefaultFace(), nullptr);
    // "Two" is the last face that was actually added, because broken.xml added none.
    EXPECT_EQ(catalogue.GetDefaultFace()->Alias.GetAsUTF8(), "Two");
}

TEST_F(FontFileTest, RegistersEachFaceFileFromTheFontsFolder) {
    const fs::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The test needs the DejaVu Sans TrueType file on the host, and it stops here without it.
    ASSERT_TRUE(fs::exists(source));
    const ScratchFolder scratch;
    const fs::path& directory = scratch.path();
    fs::create_directories(directory / "Fonts");
    fs::copy_file(source, directory / "Fonts" / "DejaVuSans.ttf");
    // A second copy sits outside Fonts, so that a "../" path in a face has a real file to reach.
    fs::copy_file(source, directory / "Outside.ttf");

    TFontCatalogue catalogue;
    // The trailing slash is kept because the test itself builds the Fonts path as the directory
    // plus "/Fonts/".
    catalogue.ProgramDirectory = directory.string() + "/";
    // The three faces name a file that exists, a file that is missing and a path that climbs out
    // of Fonts.
    for (const char16_t* file : {u"DejaVuSans.ttf", u"Missing.ttf", u"../Outside.ttf"}) {
        auto* face = new TFontFace;
        face->File.SetAsText(file);
        catalogue.Faces->AddItem(face);
    }
    catalogue.RegisterFontFiles();

    // Dropping a registration succeeds only for a file that was registered.
    const std::string fonts = directory.string() + "/Fonts/";
    // Removing with `FR_PRIVATE` succeeds only for a file that was privately registered. True here
    // shows that the file inside Fonts was registered.
    EXPECT_TRUE(
        win::RemoveFontResourceExA((fonts + "DejaVuSans.ttf").c_str(), win::FR_PRIVATE, nullptr));
    // Both spellings of Outside.ttf fail, which shows that the "../" path was never registered.
    EXPECT_FALSE(
        win::RemoveFontResourceExA((fonts + "../Outside.ttf").c_str(), win::FR_PRIVATE, nullptr));
    EXPECT_FALSE(
        win::RemoveFontResourceExA((directory / "Outside.ttf").c_str(), win::FR_PRIVATE, nullptr));
}

} // namespace
