// Attribute values: their syntax, their text form, the hand-on to following properties and the
// conversion of lengths to device pixels.
#include "platform/gdi.h"
#include "renderer/blocks.h"
#include "renderer/document.h"
#include "renderer/pages.h"
#include "renderer/properties.h"
#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace folvane;

namespace {

struct ScalarCase {
    const char* text;
    int32_t startUnit;
    double value;
    int32_t unit;
    const char* written;
};

TEST(ScalarProperty, ReadsNumbersAndSuffixes) {
    const ScalarCase cases[] = {
        {"12.5mm", kUnitPx, 12.5, kUnitMm, "12.5mm"},
        {" 2cm ", kUnitPx, 2, kUnitCm, "2cm"},
        {"1,5mm", kUnitPx, 15, kUnitMm, "15mm"},       // the comma is dropped
        {"1.2.3mm", kUnitPx, 0, kUnitMm, "0mm"},       // two decimal marks read as 0
        {"50", kUnitPercent, 50, kUnitPercent, "50%"}, // no suffix keeps the unit
        {"0", kUnitCm, 0, kUnitCm, "0cm"},
        {"-3.25in", kUnitPx, -3.25, kUnitIn, "-3.25in"},
        {"7pt", kUnitPx, 7, kUnitPt, "7pt"},
        {"0.5ln", kUnitPx, 0.5, kUnitLn, "0.5ln"},
        {"8px", kUnitMm, 8, kUnitPx, "8px"},
        {"abc", kUnitMm, 0, kUnitMm, "0mm"},
        {"1-2mm", kUnitPx, 0, kUnitMm, "0mm"}, // a misplaced '-'
    };
    for (const auto& c : cases) {
        TScalarProperty property("width", 1.0, c.startUnit);
        property.Parse(c.text);
        EXPECT_DOUBLE_EQ(property.GetValue(), c.value) << c.text;
        EXPECT_EQ(property.Unit(), c.unit) << c.text;
        EXPECT_EQ(property.ToText(), c.written) << c.text;
    }
}

TEST(ScalarProperty, FromTextANumberWithoutSuffixIsInPoints) {
    TScalarProperty property("width", "50");
    EXPECT_EQ(property.Unit(), kUnitPt);
    TScalarProperty empty("width", 3.0, kUnitMm);
    empty.Parse("   ");
    EXPECT_EQ(empty.GetValue(), 0);
    EXPECT_EQ(empty.Unit(), kUnitMm);
}

// Numbers are read to the very double the general decimal reading gives: plain decimals of any
// spelling and those too long for a short cut.
TEST(Numbers, ReadToTheLastBit) {
    const std::string_view cases[] = {"0.1",
                                      "12.75",
                                      "-3.25",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "-0",
                                      "007.50",
                                      "2.675",
                                      "0.000000000000001",
                                      "99999.9999999999",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.1000000000000000055511151231257827",
                                      "9007199254740993"};
    for (std::string_view text : cases) {
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(std::bit_cast<uint64_t>(ReadNumber(text)), std::bit_cast<uint64_t>(expected))
            << text;
    }
    for (std::string_view unreadable : {"", "-", ".", "1.2.3", "--5", "5-"})
        EXPECT_EQ(ReadNumber(unreadable), 0) << unreadable;
}

TEST(Numbers, WrittenWithoutExponent) {
    EXPECT_EQ(WriteNumber(0.00001), "0.00001");
    EXPECT_EQ(WriteNumber(1e20), "100000000000000000000");
    EXPECT_EQ(WriteNumber(-2.5), "-2.5");
    EXPECT_EQ(WriteNumber(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(TruncToInt(1e300), kMaxCoordinate);
    EXPECT_EQ(TruncToInt(-1e300), -kMaxCoordinate);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(TruncToInt(-2.7), -2);
}

TEST(AngleProperty, DegreesAndRadians) {
    TAngleProperty angle("rotation", "90deg");
    EXPECT_NEAR(static_cast<double>(angle.GetRadians()), M_PI / 2, 1e-12);
    angle.Parse("3.14159rad");
    EXPECT_NEAR(static_cast<double>(angle.GetDegrees()), 180, 0.001);
    angle.Parse("45");
    EXPECT_EQ(angle.Unit(), kUnitRad);
    EXPECT_EQ(angle.ToText(), "45rad");
}

struct ColorCase {
    const char* text;
    uint32_t colorRef;
    const char* written;
};

TEST(ColorProperty, HexAndNames) {
    const ColorCase cases[] = {
        {"#ff8000", 0x0080FF, "#FF8000"},
        {"#FF8000", 0x0080FF, "#FF8000"}, // upper-case digits read back what ToText writes
        {"#abc", 0, "#000000"},
        {"chartreuse", 0, "#000000"},
        {"", 0, "#000000"},
        {"orange", 0x4080FF, "#FF8040"},
        {"navy", 0x800000, "#000080"},
        {" red ", 0x0000FF, "#FF0000"},
    };
    for (const auto& c : cases) {
        TColorProperty color("fontcolor", c.text);
        EXPECT_EQ(color.ColorRef(), c.colorRef) << c.text;
        EXPECT_EQ(color.ToText(), c.written) << c.text;
    }
}

TEST(ConstantProperty, KeywordsAndUnknownWords) {
    TConstantProperty keyword("position", uint32_t{kRelative});
    EXPECT_EQ(keyword.ToText(), "REL");
    keyword.Parse("absolute");
    EXPECT_EQ(keyword.Code(), uint32_t{kAbsolute});
    EXPECT_EQ(keyword.ToText(), "ABS");
    keyword.Parse("ABS"); // the written name is not a keyword
    EXPECT_EQ(keyword.Code(), uint32_t{kAbsolute});
    keyword.Parse("pagecount");
    EXPECT_EQ(keyword.ToText(), "PAGECOUNT");
    keyword.SetCode(80);
    EXPECT_EQ(keyword.ToText(), "");

    // A style class's unknown word leaves the property unset, and an unset one hands nothing on.
    TConstantProperty unset("position", "sideways");
    EXPECT_FALSE(unset.IsSet());
    TConstantProperty target("position", uint32_t{kRelative});
    target.Assign(unset);
    EXPECT_EQ(target.Code(), uint32_t{kRelative});
}

// A property alone on the heap; in an item its owner's store ends it the same way.
struct DestroyProperty {
    void operator()(TTagProperty* property) const {
        property->Destroy();
        ::operator delete(property);
    }
};
using OwnedProperty = std::unique_ptr<TTagProperty, DestroyProperty>;

// One property of each kind with a value other than the defaults of the targets below.
std::vector<OwnedProperty> OneOfEachKind(const char* scalar, const char* angle, const char* color,
                                         const char* constant, const char* text) {
    std::vector<OwnedProperty> properties;
    properties.emplace_back(new TScalarProperty("a", scalar));
    properties.emplace_back(new TAngleProperty("a", angle));
    properties.emplace_back(new TColorProperty("a", color));
    properties.emplace_back(new TConstantProperty("a", constant));
    properties.emplace_back(new TTextProperty("a"));
    properties.back()->Parse(text);
    return properties;
}

TEST(TagProperty, AssignTakesOnlyAPropertyOfItsOwnKind) {
    const auto sources = OneOfEachKind("7mm", "2rad", "red", "absolute", "Serif");
    for (std::size_t t = 0; t < sources.size(); ++t) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            auto targets = OneOfEachKind("1pt", "30deg", "blue", "relative", "Sans");
            TTagProperty& target = *targets[t];
            const std::string before = target.ToText();
            target.Assign(*sources[s]);
            EXPECT_EQ(target.ToText(), s == t ? sources[s]->ToText() : before)
                << "target " << t << ", source " << s;
        }
    }
}

TEST(TagProperty, AnItemKeepsManyPropertiesInOrderWithTheirValues) {
    TDocument document(nullptr);
    TPage* page = document.NewPage();
    const int first = page->GetPropertyCount();
    // Far more than one item declares, of every size and alignment, each given its own value.
    constexpr int kAdded = 300;
    for (int i = 0; i < kAdded; ++i) {
        const std::string name = 'p' + std::to_string(i);
        const std::string number = std::to_string(i);
        switch (i % 5) {
        case 0:
            page->NewProperty<TScalarProperty>(name, std::string_view(number + "mm"));
            break;
        case 1: {
            auto* angle = page->NewProperty<TAngleProperty>(name, std::string_view(number + "deg"));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(angle) % alignof(TAngleProperty), 0u);
            break;
        }
        case 2:
            page->NewProperty<TColorProperty>(name, std::string_view(i % 2 ? "red" : "navy"));
            break;
        case 3:
            page->NewProperty<TConstantProperty>(name, uint32_t(i));
            break;
        default:
            page->NewProperty<TTextProperty>(name, std::u16string(std::size_t(i), u'x'));
            break;
        }
    }
    ASSERT_EQ(page->GetPropertyCount(), first + kAdded);
    for (int i = 0; i < kAdded; ++i) {
        TTagProperty* property = page->GetProperty(first + i);
        const std::string name = 'p' + std::to_string(i);
        ASSERT_EQ(property->Name(), name);
        EXPECT_EQ(page->FindProperty(name), property);
        switch (i % 5) {
        case 0:
            EXPECT_EQ(property->ToText(), std::to_string(i) + "mm");
            break;
        case 1:
            EXPECT_EQ(property->ToText(), std::to_string(i) + "deg");
            break;
        case 2:
            EXPECT_EQ(property->ToText(), i % 2 ? "#FF0000" : "#000080");
            break;
        case 3:
            EXPECT_EQ(static_cast<TConstantProperty*>(property)->Code(), uint32_t(i));
            break;
        default:
            EXPECT_EQ(static_cast<TTextProperty*>(property)->Text(),
                      std::u16string(std::size_t(i), u'x'));
            break;
        }
    }
    // The lengths, those far down the list too, are visited in list order and nothing else.
    std::vector<TTagProperty*> scalars, visited;
    for (int i = 0; i < page->GetPropertyCount(); ++i)
        if (page->GetProperty(i)->GetKind() == TTagProperty::Kind::Scalar)
            scalars.push_back(page->GetProperty(i));
    page->ForEachScalarProperty([&](TScalarProperty* length) { visited.push_back(length); });
    EXPECT_EQ(visited, scalars);
}

TEST(TextProperty, Utf8RoundTrip) {
    TTextProperty text("char");
    text.Parse("\xC5\x81\xC3\xB3"
               "d\xC5\xBA");
    EXPECT_EQ(text.Text(), u"\u0141\u00F3d\u017A");
    EXPECT_EQ(text.ToText(), "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA");
}

TEST(Followers, AGeneralValueReachesTheSidesAndASideKeepsItsOwn) {
    TDocument document(nullptr);
    TPage* page = document.NewPage();
    auto* block = page->AppendChild(std::make_unique<TDiv>(page));
    block->margin->Parse("5mm");
    for (TScalarProperty* side :
         {block->marginTop, block->marginLeft, block->marginBottom, block->marginRight})
        EXPECT_EQ(side->ToText(), "5mm");
    block->marginLeft->Parse("2mm");
    EXPECT_EQ(block->marginLeft->ToText(), "2mm");
    EXPECT_EQ(block->marginTop->ToText(), "5mm");
    // The page's default padding reaches its four sides too.
    EXPECT_EQ(page->paddingBottom->ToText(), "2.5cm");
}

// Attribute values are read decoded: entities reach the property as the characters they stand
// for, and plain values as they are.
TEST(TagProperty, ReadsTheDecodedAttributeValue) {
    Job job("<document><page/><body><div bcgcolor=\"&#35;FF0000\" width=\"12mm\" "
            "class=\"a&amp;b &lt;&gt;\"/></body></document>");
    ASSERT_TRUE(job.built);
    auto* div = dynamic_cast<TDocBlock*>(folvane::FindNode(3));
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(div->bcgcolor->ColorRef(), 0x0000FFu);
    EXPECT_EQ(div->width->ToText(), "12mm");
    EXPECT_EQ(div->className->Text(), u"a&b <>");
}

// A value or a name longer than most is read whole, and the elements after it read their own.
TEST(TagProperty, LongValuesAndNamesAreReadWhole) {
    const std::string longClass(300, 'c');
    const std::string longName(200, 'n');
    Job job("<document><page/><body><div " + longName + "=\"1mm\" class=\"" + longClass +
            "\" width=\"0000000000000000000000000000000000000000000000000000000000000012.5mm\"/>"
            "<div width=\"3mm\"/></body></document>");
    ASSERT_TRUE(job.built);
    auto* first = dynamic_cast<TDocBlock*>(folvane::FindNode(3));
    auto* second = dynamic_cast<TDocBlock*>(folvane::FindNode(4));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->className->Text(), std::u16string(longClass.begin(), longClass.end()));
    EXPECT_EQ(first->width->ToText(), "12.5mm");
    EXPECT_EQ(second->width->ToText(), "3mm");
}

// Attribute names are matched decoded and exactly, and of two attributes with one name the first
// counts, whether the names are spelled alike or one with an entity.
TEST(TagProperty, TheFirstAttributeOfANameWinsAndNamesAreDecoded) {
    Job job("<document><page/><body><div left=\"1mm\" left=\"9mm\" he&#105;ght=\"7mm\" "
            "width=\"3mm\" wi&#100;th=\"4mm\" bcg&#99;olor=\"blue\" bcgcolor=\"red\" "
            "Top=\"5mm\" class=\"x\" class=\"y\"/></body></document>");
    ASSERT_TRUE(job.built);
    auto* div = dynamic_cast<TDocBlock*>(folvane::FindNode(3));
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(div->left->ToText(), "1mm");
    EXPECT_EQ(div->height->ToText(), "7mm");
    EXPECT_EQ(div->width->ToText(), "3mm");
    EXPECT_EQ(div->bcgcolor->ColorRef(), 0xFF0000u);
    EXPECT_EQ(div->top->ToText(), "0px");
    EXPECT_EQ(div->className->Text(), u"x");
}

// Elements of one kind read one after the other each take their own attributes, whether they
// name the same attributes as the element before, the same in another order, others, or the same
// spelled with an entity.
TEST(TagProperty, EachElementOfAKindReadsItsOwnAttributes) {
    Job job("<document><page/><body>"
            "<line left=\"1mm\" top=\"2mm\" class=\"a\"/>"
            "<line left=\"3mm\" top=\"4mm\" class=\"b\"/>"
            "<line top=\"5mm\" left=\"6mm\"/>"
            "<line pencolor=\"red\"/>"
            "<line left=\"7mm\" left=\"8mm\" pencolor=\"blue\"/>"
            "<line le&#102;t=\"9mm\" top=\"1mm\"/>"
            "<line left=\"2mm\" top=\"3mm\"/>"
            "<line left=\"4mm\" t&#111;p=\"5mm\"/>"
            "</body></document>");
    ASSERT_TRUE(job.built);
    struct Expected {
        const char* left;
        const char* top;
        const char16_t* className;
        uint32_t pencolor;
    };
    const Expected expected[] = {{"1mm", "2mm", u"a", 0},
                                 {"3mm", "4mm", u"b", 0},
                                 {"6mm", "5mm", u"line", 0},
                                 {"0px", "0px", u"line", 0x0000FFu},
                                 {"7mm", "0px", u"line", 0xFF0000u},
                                 {"9mm", "1mm", u"line", 0},
                                 {"2mm", "3mm", u"line", 0},
                                 {"4mm", "5mm", u"line", 0}};
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        auto* line = dynamic_cast<TRenderableItem*>(folvane::FindNode(3 + i));
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(line->TypeCode(), kTypeLine) << i;
        EXPECT_EQ(line->left->ToText(), expected[i].left) << i;
        EXPECT_EQ(line->top->ToText(), expected[i].top) << i;
        EXPECT_EQ(line->className->Text(), expected[i].className) << i;
        EXPECT_EQ(line->pencolor->ColorRef(), expected[i].pencolor) << i;
    }
}

// Every kind of item answers the type code the node queries give callers, the tag it is read
// from, and the style class it names until its markup names another; delimiters name none.
TEST(TagProperty, EachKindHasItsCodeTagAndPresetClass) {
    Job job("<document><page><pagebegin/><pageend/></page><body><p/><div/><table><columns>"
            "<col/></columns><trow><tcell/></trow></table><pagebreak/><text>t</text><textfield/>"
            "<img/><rect/><ellipse/><line/><glyph/></body></document>");
    ASSERT_TRUE(job.built);
    struct Kind {
        int32_t code;
        const char* tag;
        const char16_t* presetClass;
    };
    const Kind kinds[] = {{5, "page", u"page"},    {7, "p", u"p"},
                          {8, "div", u"div"},      {9, "textfield", u"textfield"},
                          {10, "table", u"table"}, {13, "trow", u"trow"},
                          {14, "tcell", u"tcell"}, {15, "pagebegin", u""},
                          {16, "pageend", u""},    {17, "pagebreak", u"pagebreak"},
                          {18, "text", u"text"},   {19, "img", u"img"},
                          {20, "rect", u"rect"},   {21, "ellipse", u"ellipse"},
                          {22, "line", u"line"},   {23, "glyph", u"glyph"}};
    std::vector<int32_t> seen;
    for (uint32_t id = 1; id < NodeRegistryLength(); ++id) {
        auto* item = dynamic_cast<TRenderableItem*>(FindNode(id));
        if (!item) continue;
        seen.push_back(item->TypeCode());
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (k.code == item->TypeCode()) kind = &k;
        ASSERT_NE(kind, nullptr) << item->TypeCode();
        SCOPED_TRACE(kind->tag);
        EXPECT_EQ(item->GetTagName(), kind->tag);
        EXPECT_EQ(item->className->Text(), kind->presetClass);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), std::size(kinds));
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    EXPECT_EQ(FindNode(1)->TypeCode(), kTypeDocument);
}

struct ResolveCase {
    double value;
    int32_t unit;
    uint32_t resolution;
    double scale;
    double pixels;
};

TEST(ScalarProperty, ResolvesToWholePixels) {
    const ResolveCase cases[] = {
        {12.5, kUnitMm, 300, 1.0, 148},
        {5, kUnitMm, 96, 1.0, 19},
        {4.5, kUnitMm, 96, 1.0, 17},
        {0.1, kUnitMm, 96, 1.0, 1},
        {210, kUnitMm, 600, 1.0, 4961},
        {21, kUnitCm, 96, 1.0, 794},
        {10, kUnitPt, 96, 1.0, 13},
        {1, kUnitIn, 600, 0.5, 300},
        {0.1, kUnitPx, 96, 1.0, 0.1},
        {-0.028, kUnitIn, 100, 1.0, -2}, // -2.8 + 0.5 truncated toward zero
        {0.003, kUnitIn, 100, 1.0, 1},   // 0.3 pixels become one
    };
    for (const auto& c : cases) {
        TDocument::Settings() = {};
        TDocument::Settings().resolution = c.resolution;
        TDocument::Settings().scale = c.scale;
        TDocument document(nullptr);
        TPage* page = document.NewPage();
        auto* block = page->AppendChild(std::make_unique<TDiv>(page));
        block->left->SetValue(c.value);
        block->left->SetUnit(c.unit);
        EXPECT_TRUE(block->left->ResolveToPixels(block));
        EXPECT_DOUBLE_EQ(block->left->GetValue(), c.pixels) << c.value << " unit " << c.unit;
        EXPECT_EQ(block->left->Unit(), kUnitPx);
    }
    TDocument::Settings() = {};
}

// With a device set, its pixels per inch (96 for a memory context) are the resolution and the
// resolution setting is not used; the scale applies to either and is truncated.
TEST(ScalarProperty, DeviceResolutionComesBeforeTheSetting) {
    win::HDC device = win::CreateCompatibleDC(0);
    const struct {
        win::HDC device;
        double scale;
        double pixels;
    } cases[] = {{device, 1.0, 378}, {device, 0.5, 189}, {0, 1.0, 2362}, {0, 0.33, 780}};
    for (const auto& c : cases) {
        TDocument::Settings() = {};
        TDocument::Settings().device = c.device;
        TDocument::Settings().resolution = 600;
        TDocument::Settings().scale = c.scale;
        TDocument document(nullptr);
        TPage* page = document.NewPage();
        auto* block = page->AppendChild(std::make_unique<TDiv>(page));
        block->left->Parse("100mm");
        ASSERT_TRUE(block->left->ResolveToPixels(block));
        EXPECT_EQ(block->left->GetValue(), c.pixels) << c.scale;
    }
    TDocument::Settings() = {};
    win::DeleteDC(device);
}

// Lines are the owner's own text height: with a canvas to measure on, 1.5ln is one and a half
// times it; without one there is no text height and the length is 0.
TEST(ScalarProperty, LinesAreTheOwnersTextHeight) {
    DibCanvas canvas(10, 10);
    for (win::HDC dc : {canvas.dc(), win::HDC{}}) {
        TDocument::Settings() = {};
        TDocument::Settings().canvas = dc;
        TDocument::Settings().resolution = 96;
        TDocument document(nullptr);
        TPage* page = document.NewPage();
        auto* block = page->AppendChild(std::make_unique<TDiv>(page));
        block->fontface->Parse("DejaVu Sans");
        block->fontsize->Parse("20px");
        block->marginBottom->Parse("1.5ln");
        int32_t th = block->GetTextHeight();
        EXPECT_EQ(th > 0, dc != win::HDC{});
        ASSERT_TRUE(block->marginBottom->ResolveToPixels(block));
        EXPECT_EQ(block->marginBottom->GetValue(), std::trunc(th * 1.5 + 0.5));
    }
    TDocument::Settings() = {};
}

TEST(ScalarProperty, PercentOfTheParentsResolvedValue) {
    TDocument::Settings() = {};
    TDocument::Settings().resolution = 96;
    TDocument document(nullptr);
    TPage* page = document.NewPage();
    page->width->Parse("400px");
    auto* block = page->AppendChild(std::make_unique<TDiv>(page));
    block->width->Parse("25%");
    ASSERT_TRUE(block->width->ResolveToPixels(block));
    EXPECT_EQ(block->width->GetValue(), 100);
    // The page has no x1, so a percentage of it is 0.
    TScalarProperty* unmatched = block->NewProperty<TScalarProperty>("x1", 50.0, kUnitPercent);
    ASSERT_TRUE(unmatched->ResolveToPixels(block));
    EXPECT_EQ(unmatched->GetValue(), 0);
    // Without an owning item nothing is resolved.
    TScalarProperty loose("width", 5.0, kUnitMm);
    EXPECT_FALSE(loose.ResolveToPixels(nullptr));
    EXPECT_EQ(loose.Unit(), kUnitMm);
    TDocument::Settings() = {};
}

} // namespace
