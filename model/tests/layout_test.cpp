// The inscription model: glyph lookup and its cache, line widths and heights, the bottoms of
// lines, the factory and the stream order, over a small face built in the global catalogue.
#include "Kembrel/Commons/data_object_hooks.h"
#include "model/data.h"
#include "model/tests/glyph_fixture.h"
#include "platform/vcl_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Face ids are unique per test: the catalogue is global and a character's cached glyph stays
// valid as long as the catalogue keeps its faces.
TFontFace* addFace(std::uint32_t id) {
    TFontFace* face = GetFontCatalogue()->Faces->NewItemT();
    face->Id.SetValue(id);
    return face;
}

// Size 30: A plain, V pulls the next letter back by 3, L by 4 unless the next letter has its own
// Disnext (T does), g descends 7 below the line, Q overshoots it by 1.
// Size 20 holds only descenders, so its tallest reach comes from the Height - Baseline rule.
const std::vector<LetterSpec> kSize30 = {
    {'A', 20, 30, 2},          {'V', 22, 30, 2, 0, 3},        {'L', 18, 30, 1, 0, 0, 4},
    {'T', 20, 30, 1, 0, 0, 2}, {'g', 15, 22, 1, 0, 0, 0, 15}, {'Q', 21, 31, 2, -1},
};
const std::vector<LetterSpec> kSize20 = {
    {'g', 10, 22, 1, 0, 0, 0, 15}, // reach 22 - 15 = 7, depth 7
    {'j', 8, 21, 1, 8, 0, 0, 5},   // reach 21 - 5 + (8 - 5) = 19, depth 21 - 8 - 5 = 8
};

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        faceId_ = nextFaceId_++;
        TFontFace* face = addFace(faceId_);
        addFontSize(face, 30, kSize30);
        addFontSize(face, 20, kSize20);
        project_.FontFaceId.SetValue(faceId_);
        for (int i = 0; i < 8; ++i)
            project_.Lines->NewItemT();
    }

    TTextLine* line(int index) { return project_.Lines->ItemT(index); }

    TCharacter* type(TTextLine* target, const std::string& text, std::uint32_t size = 30) {
        TCharacter* last = nullptr;
        for (char c : text) {
            last = target->Characters->NewItemT();
            last->Code.SetValue(static_cast<std::uint8_t>(c));
            last->Size.SetValue(size);
        }
        return last;
    }

    static inline std::uint32_t nextFaceId_ = 900;
    std::uint32_t faceId_ = 0;
    TScriptProject project_;
};

TEST_F(LayoutTest, LineWidthFollowsSpacingPullBackAndFixedSpacing) {
    struct Case {
        const char* text;
        bool fixedOn;
        int fixed;
        double expected;
    };
    const Case cases[] = {
        {"A", false, 0, 20},
        {"AVL", false, 0, 60}, // 20 | +22 +2 | +18 -3 +1
        {"VA", false, 0, 41},  // 22 | +20 -3 +2
        {"LA", false, 0, 36},  // 18 | +20 -4 +2: A has no Disnext, so L's applies
        {"LT", false, 0, 39},  // 18 | +20 +1: T has its own Disnext, so L's does not
        // Z has no glyph: the layout does not see it.
        {"VZA", false, 0, 41}, // as "VA": V's pull-back reaches past Z
        {"ZA", false, 0, 20},  // no letter drawn before A, so no spacing before it
        {"ZAZA", true, 5, 47}, // one fixed space, between the two letters drawn
        {"AVL", true, 5, 70},  // two fixed spaces for three letters
        {"A", true, 5, 20},    // none for one
        {"AVL", false, 5, 60}, // the value alone does nothing
        {"", true, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        project_.FixedSpacingOn.SetValue(c.fixedOn);
        project_.FixedSpacing.SetValue(c.fixed);
        line(0)->Characters->Clear();
        type(line(0), c.text);
        EXPECT_DOUBLE_EQ(line(0)->GetWidth(), c.expected);
    }
}

TEST_F(LayoutTest, ExtraSpaceMovesLettersAndWidthIsTheFarthestReach) {
    TCharacter* a = type(line(0), "A");
    a->SpaceBefore.SetValue(1.5);
    a->SpaceAfter.SetValue(2.5);
    EXPECT_DOUBLE_EQ(line(0)->GetWidth(), 24);

    // A letter dragged back past the line's start: the line starts where that letter starts
    // (24 - 40 + 2) and ends where its neighbour's spacing after ends.
    TCharacter* v = type(line(0), "V");
    v->SpaceBefore.SetValue(-40);
    EXPECT_DOUBLE_EQ(line(0)->GetWidth(), 38);
    EXPECT_TRUE(line(0)->HasExtraSpacing());
    EXPECT_TRUE(project_.Lines->HasExtraSpacing());

    project_.Lines->ClearExtraSpacing();
    EXPECT_FALSE(project_.Lines->HasExtraSpacing());
    EXPECT_DOUBLE_EQ(line(0)->GetWidth(), 44);
}

TEST_F(LayoutTest, LettersWithoutGlyphTakeNoRoom) {
    // Z is not in the face, and A is not in size 20: neither is drawn, so neither their spacing
    // nor the fixed spacing makes the line any wider.
    type(line(0), "Z")->SpaceBefore.SetValue(1);
    line(0)->Characters->ItemT(0)->SpaceAfter.SetValue(2);
    type(line(0), "A", 20)->SpaceBefore.SetValue(3);
    EXPECT_DOUBLE_EQ(line(0)->GetWidth(), 0);
    project_.FixedSpacingOn.SetValue(true);
    project_.FixedSpacing.SetValue(5);
    EXPECT_DOUBLE_EQ(line(0)->GetWidth(), 0);
    EXPECT_DOUBLE_EQ(line(0)->GetSizeMaxHeight(), 0);
    EXPECT_DOUBLE_EQ(line(0)->GetGlyphsHeight(), 0);
    EXPECT_DOUBLE_EQ(project_.Lines->GetHeight(), 0);
    // A fixed spacing comes between drawn letters only, and so does the glyph's spacing: the
    // only letter drawn takes its width alone.
    type(line(0), "A");
    type(line(0), "Z");
    EXPECT_DOUBLE_EQ(line(0)->GetWidth(), 20);
}

TEST_F(LayoutTest, GlyphLookupMatchesTheLowByteAndFollowsCodeSizeAndFace) {
    TCharacter* c = type(line(0), "A");
    c->Code.SetValue(0x141); // above 255: its low byte is 'A'
    ASSERT_NE(c->GetGlyph(), nullptr);
    EXPECT_DOUBLE_EQ(c->GetWidth(), 20);

    c->Code.SetValue('V');
    EXPECT_DOUBLE_EQ(c->GetWidth(), 22);
    c->Code.SetValue('g');
    c->Size.SetValue(20);
    EXPECT_DOUBLE_EQ(c->GetWidth(), 10);

    TFontFace* other = addFace(nextFaceId_++);
    addFontSize(other, 20, {{'g', 12, 20, 0}});
    project_.FontFaceId.SetValue(other->Id.GetValue());
    EXPECT_DOUBLE_EQ(c->GetWidth(), 12);

    // A letter that was missing is looked up again once its face has it.
    c->Code.SetValue('b');
    EXPECT_EQ(c->GetGlyph(), nullptr);
    other->Sizes->ItemT(0)->Glyphs->NewItemT()->Char.SetValue('b');
    EXPECT_NE(c->GetGlyph(), nullptr);

    // An unknown face or size finds nothing.
    project_.FontFaceId.SetValue(1);
    EXPECT_EQ(c->GetGlyph(), nullptr);
    project_.FontFaceId.SetValue(faceId_);
    c->Size.SetValue(25);
    EXPECT_EQ(c->GetGlyph(), nullptr);

    // Outside a project there is no face to look in.
    TCharacter loose;
    loose.Code.SetValue('A');
    loose.Size.SetValue(30);
    EXPECT_EQ(loose.GetGlyph(), nullptr);
    EXPECT_DOUBLE_EQ(loose.GetWidth(), 0);
}

// One letter per size, so that each branch of the reach and depth rules decides alone.
TEST(GlyphMeasuresTest, ReachAboveAndDepthBelowTheReferenceLine) {
    struct Case {
        double height, dislb, baseline;
        double reach; // the size's maximum height with only this letter
        double depth; // the letter's baseline offset
    };
    const Case cases[] = {
        {30, 0, 0, 30, 0},
        {30, 4, 0, 34, 0},  // sits above the line: it reaches higher, nothing below
        {31, -1, 0, 30, 1}, // sits below the line
        {22, 0, 15, 7, 7},  // a descender: Height - Baseline, whatever its depth
        {21, 8, 5, 19, 8},  // Dislb beyond Baseline adds their difference
        {21, 2, 5, 16, 14}, // Dislb short of Baseline adds nothing
        {10, -3, 4, 6, 9},  // nor does a negative Dislb with a Baseline
        {5, 0, 12, 0, -7},  // a reach below 0 leaves the maximum at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.dislb << " " << c.baseline);
        TFontSize size;
        TGlyph* glyph = size.Glyphs->NewItemT();
        glyph->Height.SetValue(c.height);
        glyph->Dislb.SetValue(c.dislb);
        glyph->Baseline.SetValue(c.baseline);
        EXPECT_DOUBLE_EQ(glyph->GetBaselineOffset(), c.depth);
        EXPECT_DOUBLE_EQ(size.Glyphs->GetMaxGlyphHeight(), c.reach);
        EXPECT_DOUBLE_EQ(size.Glyphs->GetMaxGlyphDepth(), std::max(c.depth, 0.0));
    }
}

TEST_F(LayoutTest, SizeMaximaUseTheReachRuleAndStayZeroForFlatLists) {
    TFontFace* face = GetFontCatalogue()->Faces->FindById(static_cast<std::int32_t>(faceId_));
    ASSERT_NE(face, nullptr);
    TGlyphsList* size30 = FindFontSize(face->Sizes, 30)->Glyphs;
    TGlyphsList* size20 = FindFontSize(face->Sizes, 20)->Glyphs;
    EXPECT_EQ(size30->ItemT(0)->GetFontSize(), FindFontSize(face->Sizes, 30));
    EXPECT_EQ(TGlyph().GetFontSize(), nullptr);
    EXPECT_DOUBLE_EQ(size30->GetMaxGlyphHeight(), 30); // Q: 31 - 1 does not beat A's 30
    EXPECT_DOUBLE_EQ(size30->GetMaxGlyphDepth(), 7);
    EXPECT_DOUBLE_EQ(size20->GetMaxGlyphHeight(), 19);
    EXPECT_DOUBLE_EQ(size20->GetMaxGlyphDepth(), 8);

    // Every letter at or below 0: the maximum is 0 and is worked out again on the next call.
    TGlyphsList* flat = addFontSize(face, 5, {{'-', 4, 1, 0, -2}});
    EXPECT_DOUBLE_EQ(flat->GetMaxGlyphHeight(), 0);
    flat->NewItemT()->Height.SetValue(3);
    EXPECT_DOUBLE_EQ(flat->GetMaxGlyphHeight(), 3);
}

TEST_F(LayoutTest, LineHeightsAndBottomsWorkedByHand) {
    line(0)->LineSpacing.SetValue(50); // the first line's spacing is not part of its bottom
    type(line(0), "AVL");
    line(1)->LineSpacing.SetValue(10);
    type(line(1), "LA");
    line(2)->LineSpacing.SetValue(5);
    type(line(2), "AQ");
    line(5)->LineSpacing.SetValue(2); // empty, but its spacing still adds to the height

    EXPECT_DOUBLE_EQ(line(0)->GetSizeMaxHeight(), 30);
    EXPECT_DOUBLE_EQ(line(0)->GetSizeMaxDepth(), 7);
    EXPECT_DOUBLE_EQ(line(0)->GetMaxBaselineOffset(), 0);
    EXPECT_DOUBLE_EQ(line(2)->GetMaxBaselineOffset(), 1);
    EXPECT_DOUBLE_EQ(line(2)->GetGlyphsHeight(), 30); // max(30 - 0, 31 - 1)

    EXPECT_FALSE(line(1)->IsLastNonEmpty());
    EXPECT_TRUE(line(2)->IsLastNonEmpty());
    EXPECT_DOUBLE_EQ(line(0)->GetBottom(), 37);  // 30 + 7
    EXPECT_DOUBLE_EQ(line(1)->GetBottom(), 84);  // 37 + 30 + 7 + 10
    EXPECT_DOUBLE_EQ(line(2)->GetBottom(), 120); // 84 + 30 + 1 (its own depth) + 5
    EXPECT_DOUBLE_EQ(project_.Lines->GetHeight(), 122);
    EXPECT_DOUBLE_EQ(project_.Lines->GetWidth(), 60);
    EXPECT_DOUBLE_EQ(project_.Lines->GetHeightInches(), 122 * 0.039370078740157482516);
    EXPECT_DOUBLE_EQ(project_.Lines->GetWidthInches(), 60 * 0.039370078740157482516);

    // A letter further down: line 2 now leaves room for the deepest letter of its size.
    type(line(4), "g");
    EXPECT_FALSE(line(2)->IsLastNonEmpty());
    EXPECT_DOUBLE_EQ(line(2)->GetBottom(), 126);
    EXPECT_DOUBLE_EQ(line(4)->GetGlyphsHeight(), 15); // 22 - 7
    EXPECT_DOUBLE_EQ(project_.Lines->GetHeight(), 126 + 30 + 7 + 2);

    TTextLine outside;
    EXPECT_DOUBLE_EQ(outside.GetBottom(), 0);
    EXPECT_FALSE(outside.IsLastNonEmpty());
}

TEST_F(LayoutTest, NeighboursAndText) {
    type(line(0), "AVL");
    TCharactersList* chars = line(0)->Characters;
    chars->ItemT(2)->Code.SetValue(0x14C); // written by its low byte
    EXPECT_EQ(line(0)->GetText(), "AVL");
    EXPECT_EQ(chars->ItemT(0)->GetPrevious(), nullptr);
    EXPECT_EQ(chars->ItemT(1)->GetPrevious(), chars->ItemT(0));
    EXPECT_EQ(chars->ItemT(1)->GetNext(), chars->ItemT(2));
    EXPECT_EQ(chars->ItemT(2)->GetNext(), nullptr);
    TCharacter loose;
    EXPECT_EQ(loose.GetNext(), nullptr);
    EXPECT_EQ(chars->ItemT(0)->GetProject(), &project_);
}

TEST(ModelFactoryTest, BuildsEveryModelTypeAndNothingElse) {
    GetFontCatalogue(); // hands the factory to the framework
    for (std::uint16_t id = 11; id <= 18; ++id) {
        SCOPED_TRACE(id);
        for (bool withoutChildren : {false, true}) {
            kembrel::TBasicDataObject* object = kembrel::CreateDataObject(id, withoutChildren);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->TypeId, id);
            EXPECT_EQ(object->Parent, nullptr);
            const bool hasList = id != 11 && id != 14;
            EXPECT_EQ(object->GetChildCount(), hasList && !withoutChildren ? 1 : 0);
            delete object;
        }
    }
    EXPECT_EQ(CreateDataObject(10, false), nullptr);
    EXPECT_EQ(CreateDataObject(19, false), nullptr);
    std::unique_ptr<kembrel::TBasicDataObject> project(kembrel::CreateDataObject(13, false));
    EXPECT_NE(dynamic_cast<TScriptProject*>(project.get()), nullptr);
    EXPECT_TRUE(kembrel::IsPropertyInFileVersion("Anything", "LTR000"));
}

TEST(ModelStreamTest, CharacterPropertiesAreStreamedInOrder) {
    TCharacter c;
    c.Code.SetValue(0x0141);
    c.Size.SetValue(30);
    c.Flag.SetValue(true);
    c.SpaceBefore.SetValue(1.0);
    c.SpaceAfter.SetValue(-2.0);
    vcl::TMemoryStream stream;
    ASSERT_TRUE(c.SaveToStream(stream));
    const std::vector<std::uint8_t> expected = {
        0,    0,    0, 0,                    // object id
        0x41, 0x01,                          // Code
        30,   0,    0, 0,                    // Size
        1,                                   // Flag
        0,    0,    0, 0, 0, 0, 0xF0, 0x3F,  // SpaceBefore 1.0
        0,    0,    0, 0, 0, 0, 0x00, 0xC0}; // SpaceAfter -2.0
    EXPECT_EQ(stream.Bytes(), expected);
}

// Little-endian bytes of streamed values, to spell out an expected stream field by field.
class StreamBytes {
public:
    template <typename T> StreamBytes& add(T value) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof value);
        return *this;
    }
    StreamBytes& text(const std::string& value) {
        add(static_cast<std::uint8_t>(value.size()));
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A round trip cannot tell a byte from a word or a double from an integer: the exact bytes can.
TEST(ModelStreamTest, PropertyTypesAndOrderOfEveryClass) {
    TScriptProject project;
    project.FontFaceId.SetValue(0x01020304);
    project.Alignment.SetValue(2);
    project.Outline.SetValue(true);
    project.FixedSpacingOn.SetValue(true);
    project.FixedSpacing.SetValue(-7);
    project.Lines->NewItemT()->LineSpacing.SetValue(2.5);
    vcl::TMemoryStream projectStream;
    ASSERT_TRUE(project.SaveToStream(projectStream));
    EXPECT_EQ(projectStream.Bytes(), StreamBytes()
                                         .add(std::uint32_t{0})          // object id
                                         .add(std::uint32_t{0x01020304}) // FontFaceId
                                         .add(std::uint8_t{2})           // Alignment
                                         .add(std::uint8_t{1})           // Outline
                                         .add(std::uint8_t{1})           // FixedSpacingOn
                                         .add(std::int32_t{-7})          // FixedSpacing
                                         .add(std::uint32_t{1})          // lines
                                         .add(std::uint32_t{0})
                                         .add(2.5)              // LineSpacing
                                         .add(std::uint32_t{0}) // characters
                                         .bytes());

    TFontFace face;
    face.Name.SetAsText(u"N");
    face.File.SetAsText(u"F.ttf");
    face.Alias.SetAsText(u"A");
    face.Id.SetValue(9);
    face.Default.SetValue(true);
    TFontSize* size = face.Sizes->NewItemT();
    size->Value.SetValue(-30);
    TGlyph* glyph = size->Glyphs->NewItemT();
    glyph->Char.SetValue(0xB3);
    glyph->Height.SetValue(1);
    glyph->Width.SetValue(2);
    glyph->Spacing.SetValue(3);
    glyph->Dimttf.SetValue(-4);
    glyph->Dislb.SetValue(5);
    glyph->Disback.SetValue(6);
    glyph->Disnext.SetValue(7);
    glyph->Baseline.SetValue(8);
    TMountingPoint* point = glyph->MountingPoints->NewItemT();
    point->X.SetValue(9);
    point->Y.SetValue(10);
    vcl::TMemoryStream faceStream;
    ASSERT_TRUE(face.SaveToStream(faceStream));
    EXPECT_EQ(faceStream.Bytes(), StreamBytes()
                                      .add(std::uint32_t{0})
                                      .text("N")
                                      .text("F.ttf")
                                      .text("A")
                                      .add(std::uint32_t{9}) // Id
                                      .add(std::uint8_t{1})  // Default
                                      .add(std::uint32_t{1}) // sizes
                                      .add(std::uint32_t{0})
                                      .add(std::int32_t{-30}) // Value
                                      .add(std::uint32_t{1})  // glyphs
                                      .add(std::uint32_t{0})
                                      .add(std::uint8_t{0xB3}) // Char
                                      .add(1.0)                // Height
                                      .add(2.0)                // Width
                                      .add(3.0)                // Spacing
                                      .add(std::int32_t{-4})   // Dimttf
                                      .add(5.0)                // Dislb
                                      .add(6.0)                // Disback
                                      .add(7.0)                // Disnext
                                      .add(8.0)                // Baseline
                                      .add(std::uint32_t{1})   // mounting points
                                      .add(std::uint32_t{0})
                                      .add(9.0)  // X
                                      .add(10.0) // Y
                                      .bytes());

    TFontCatalogue catalogue;
    vcl::TMemoryStream catalogueStream;
    ASSERT_TRUE(catalogue.SaveToStream(catalogueStream));
    EXPECT_EQ(catalogueStream.Bytes(),
              StreamBytes().add(std::uint32_t{0}).add(std::uint32_t{0}).bytes()); // no properties
}

TEST(ModelStreamTest, ProjectRoundTripThroughTheFactory) {
    TScriptProject project;
    project.FontFaceId.SetValue(111);
    project.Alignment.SetValue(2);
    project.FixedSpacingOn.SetValue(true);
    project.FixedSpacing.SetValue(7);
    for (int i = 0; i < 2; ++i)
        project.Lines->NewItemT()->LineSpacing.SetValue(i * 3.5);
    TCharacter* c = project.Lines->ItemT(1)->Characters->NewItemT();
    c->Code.SetValue('K');
    c->Size.SetValue(40);
    c->SpaceAfter.SetValue(0.25);

    vcl::TMemoryStream stream;
    ASSERT_TRUE(project.SaveToStream(stream));
    stream.SetPosition(0);
    TScriptProject copy;
    ASSERT_TRUE(copy.LoadFromStream(stream, "LTR310TSM4"));
    EXPECT_EQ(stream.GetRemaining(), 0);
    EXPECT_EQ(copy.FontFaceId.GetValue(), 111u);
    EXPECT_EQ(copy.Alignment.GetValue(), 2);
    EXPECT_TRUE(copy.FixedSpacingOn.GetValue());
    EXPECT_EQ(copy.FixedSpacing.GetValue(), 7);
    ASSERT_EQ(copy.Lines->GetCount(), 2);
    EXPECT_DOUBLE_EQ(copy.Lines->ItemT(1)->LineSpacing.GetValue(), 3.5);
    ASSERT_EQ(copy.Lines->ItemT(1)->Characters->GetCount(), 1);
    TCharacter* read = copy.Lines->ItemT(1)->Characters->ItemT(0);
    EXPECT_EQ(read->Code.GetValue(), 'K');
    EXPECT_EQ(read->Size.GetValue(), 40u);
    EXPECT_DOUBLE_EQ(read->SpaceAfter.GetValue(), 0.25);
    EXPECT_EQ(read->GetProject(), &copy);
}

} // namespace
