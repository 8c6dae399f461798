/*
 * Tests the typed object properties. It covers lenient text parsing and display, when OnChange
 * fires, and the little-endian stream forms. It checks that reads and writes refuse short or
 * non-finite data, and the byte and character rules of varchar text. It ends with the process-wide
 * key index and the settable UTF-8 converters. bytesOf writes a property to a new memory stream,
 * and streamOf builds a stream over given bytes for reading.
 */
#include "Kembrel/Commons/object_property.h"
#include "Kembrel/Commons/property_index.h"
#include "Kembrel/Commons/utf8_seam.h"
#include "platform/codepage.h"
#include "platform/vcl_streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace kembrel;

namespace {

std::vector<std::uint8_t> bytesOf(const TObjectProperty& property) {
    vcl::TMemoryStream stream;
    EXPECT_TRUE(property.WriteToStream(stream));
    return stream.Bytes();
}

vcl::TMemoryStream streamOf(const std::vector<std::uint8_t>& bytes) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The position goes back to 0 so the next read starts at the first byte.
    stream.SetPosition(0);
    return stream;
}

} // namespace

TEST(TypedProperties, LenientNumberTexts) {
    TByteProperty byte(nullptr, 0, 0);
    TWordProperty word(nullptr, 0, 0);
    TIntegerProperty integer(nullptr, 0, 0);
    TUnsignedIntegerProperty unsignedInteger(nullptr, 0, 0);
    TDoubleProperty real(nullptr, 0, 0);
    const struct {
        TObjectProperty* property;
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {&byte, u"300", u"44"},
        {&word, u"70000", u"4464"},
        {&integer, u"-12 mm", u"-12"},
        {&integer, u"4294967295", u"-1"},
        {&unsignedInteger, u"-1", u"4294967295"},
        {&real, u"12.5", u"12.500000"},
        {&real, u"12,5", u"125.000000"},
        {&real, u"1.25E1", u"12.500000"},
        {&real, u"łódź 2.5", u"2.500000"}, // non-ASCII letters are no digits
    };
    // Integer texts wrap to the property's width instead of clamping: 300 in a byte shows 44,
    // 70000 in a word shows 4464, and -1 in an unsigned shows 4294967295. Doubles show six
    // decimals.
    for (const auto& c : cases) {
        c.property->SetAsText(c.text);
        EXPECT_EQ(c.property->GetAsText(), c.shown);
        EXPECT_EQ(c.property->GetAsUTF8(), UnicodeToUTF8(c.shown));
    }
    // The UTF-8 setter parses the same way, and 65535 fills a word exactly.
    word.SetAsUTF8("65535");
    EXPECT_EQ(word.GetValue(), 65535);
}

TEST(TypedProperties, BooleanKeepsItsByte) {
    TBooleanProperty flag(nullptr, true, 0);
    const struct {
        const char16_t* text;
        bool value;
    } cases[] = {{u"abc", false}, {u"-0", false}, {u"x5", true}, {u"1", true}, {u"0", false}};
    for (const auto& c : cases) {
        // Text with no digits, or -0, gives false, and any other number gives true, shown as 1.
        flag.SetAsText(c.text);
        EXPECT_EQ(flag.GetValue(), c.value);
        EXPECT_EQ(flag.GetAsText(), c.value ? u"1" : u"0");
    }
    // A stream read keeps the raw byte, so 5 shows as "5" and is written back as 5, not as 1.
    auto stream = streamOf({5});
    ASSERT_TRUE(flag.ReadFromStream(stream, ""));
    EXPECT_TRUE(flag.GetValue());
    EXPECT_EQ(flag.GetAsText(), u"5");
    EXPECT_EQ(bytesOf(flag), std::vector<std::uint8_t>{5});
}

TEST(TypedProperties, OnChangeOnlyThroughSetValue) {
    TDoubleProperty real(nullptr, 1.0, 0);
    std::vector<double> seen;
    real.OnChange = [&](double& v) {
        seen.push_back(v);
        v = v * 2; // the callback may change what is stored
    };
    // SetAsText goes through SetValue, so OnChange sees 1.5 and stores 3.
    real.SetAsText(u"1.5");
    EXPECT_EQ(real.GetValue(), 3.0);
    TDoubleProperty other(nullptr, 7.0, 0);
    // AssignFrom between doubles, ReadFromStream and Round all set the value without OnChange, so
    // seen keeps only its first entry.
    real.AssignFrom(other);
    EXPECT_EQ(real.GetValue(), 7.0);
    auto stream = streamOf(bytesOf(TDoubleProperty(nullptr, 9.0, 0)));
    ASSERT_TRUE(real.ReadFromStream(stream, ""));
    EXPECT_EQ(real.GetValue(), 9.0);
    real.Round(0);
    EXPECT_EQ(seen, std::vector<double>{1.5});

    TUnsignedIntegerProperty number(nullptr, 0, 0);
    int calls = 0;
    number.OnChange = [&](std::uint32_t&) { ++calls; };
    number.SetAsText(u"3");
    TVarcharProperty text(nullptr, u"42", 0);
    number.AssignFrom(text); // another class goes through text, and so through SetValue
    EXPECT_EQ(number.GetValue(), 42u);
    EXPECT_EQ(calls, 2);
}

TEST(TypedProperties, StreamFormsAreLittleEndianAndRoundTrip) {
    TByteProperty byte(nullptr, 0xAB, 0);
    TWordProperty word(nullptr, 258, 0);
    TIntegerProperty integer(nullptr, -2, 0);
    TUnsignedIntegerProperty unsignedInteger(nullptr, 0x01020304, 0);
    TDoubleProperty real(nullptr, 1.5, 0);
    TVarcharProperty text(nullptr, u"Ab", 0);
    const struct {
        TObjectProperty* property;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {&byte, {0xAB}},
        {&word, {0x02, 0x01}},
        {&integer, {0xFE, 0xFF, 0xFF, 0xFF}},
        {&unsignedInteger, {0x04, 0x03, 0x02, 0x01}},
        {&real, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {&text, {2, 'A', 'b'}},
    };
    // Each property writes the expected bytes, is cleared, and reads them back to the same text
    // while using up the stream exactly. A varchar is a length byte followed by its bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(*c.property), c.bytes);
        const std::u16string before = c.property->GetAsText();
        c.property->Clear();
        auto stream = streamOf(c.bytes);
        ASSERT_TRUE(c.property->ReadFromStream(stream, "")) << c.bytes.size();
        EXPECT_EQ(c.property->GetAsText(), before);
        EXPECT_EQ(stream.GetRemaining(), 0);
    }
}

TEST(TypedProperties, ShortOrDamagedReadsKeepTheOldValue) {
    TIntegerProperty integer(nullptr, 77, 0);
    auto shortNumber = streamOf({1, 2, 3});
    // Three bytes of four fail the read, and the integer keeps 77.
    EXPECT_FALSE(integer.ReadFromStream(shortNumber, ""));
    EXPECT_EQ(integer.GetValue(), 77);

    TVarcharProperty text(nullptr, u"old", 0);
    auto noLength = streamOf({});
    EXPECT_FALSE(text.ReadFromStream(noLength, ""));
    auto shortText = streamOf({5, 'a', 'b'});
    EXPECT_FALSE(text.ReadFromStream(shortText, ""));
    EXPECT_EQ(text.Value, "old");

    TDoubleProperty real(nullptr, 2.0, 0);
    // NaN and infinity are both refused when read, and the property keeps 2.0.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        std::vector<std::uint8_t> bytes(8);
        std::memcpy(bytes.data(), &bad, 8);
        auto stream = streamOf(bytes);
        EXPECT_FALSE(real.ReadFromStream(stream, ""));
        EXPECT_EQ(real.GetValue(), 2.0);

        // What the reader refuses is not written either: a save fails rather than leaving a
        // file that cannot be opened again.
        TDoubleProperty holding(nullptr, bad, 0);
        vcl::TMemoryStream target;
        EXPECT_FALSE(holding.WriteToStream(target));
        EXPECT_EQ(target.GetSize(), 0);
    }
}

TEST(TypedProperties, VarcharTexts) {
    TVarcharProperty text(nullptr, u"a\r\nb\rc\nd", 0); // built: CR LF replaced, not cut
    EXPECT_EQ(text.Value, "a b\rc\nd");
    text.SetAsText(u"x\r\ny");
    EXPECT_EQ(text.Value, "x y");
    text.SetAsUTF8("p\r\nq");
    EXPECT_EQ(text.Value, "p q");

    text.SetAsText(std::u16string(300, u'x'));
    // Setting more than 255 bytes as text cuts the value to 255.
    EXPECT_EQ(text.Value, std::string(255, 'x'));
    text.SetAsText(std::u16string(254, u'x') + u"łł"); // ł is two bytes: the first one is cut
    EXPECT_EQ(text.Value, std::string(254, 'x'));
    // With 253 x's, the first two-byte ł still fits within 255 bytes and is kept.
    text.SetAsText(std::u16string(253, u'x') + u"łł");
    EXPECT_EQ(text.Value, std::string(253, 'x') + "\xC5\x82");
    const std::string long300(300, 'y');
    TVarcharProperty built(nullptr, std::u16string(300, u'y'), 0);
    // The constructor keeps all 300 bytes, unlike SetAsText.
    EXPECT_EQ(built.Value, long300);
    EXPECT_EQ(bytesOf(built).size(), 256u); // the stream writes 255 of them

    text.SetAsText(u"zł");
    EXPECT_EQ(text.Value.size(), 3u);
    // GetLength counts characters, not bytes, and GetCharAt is 1-based, so position 2 is ł.
    // Position 0, negatives and positions past the end give 0.
    EXPECT_EQ(text.GetLength(), 2);
    EXPECT_EQ(text.GetCharAt(2), u'ł');
    for (int outside : {0, -1, 3, 1000})
        EXPECT_EQ(text.GetCharAt(outside), 0) << outside;
    // Case conversion also handles letters outside ASCII.
    EXPECT_EQ(text.GetUpperText(), u"ZŁ");
    text.SetAsText(u"ŁÓDŹ");
    EXPECT_EQ(text.GetLowerText(), u"łódź");

    text.SetAsText(u" \t hi \u0001");
    // Trimming removes blanks, tabs and control characters at both ends.
    EXPECT_EQ(text.GetTrimmedText(), u"hi");
    EXPECT_FALSE(text.IsBlank());
    text.SetAsText(u" \t ");
    EXPECT_TRUE(text.IsBlank());
    // A text of only blanks counts as blank but not empty. Only Clear makes it empty.
    EXPECT_FALSE(text.IsEmpty());
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());

    // The code page is forced for the ANSI checks and reset to 0 at the end. A character the code
    // page lacks becomes ?.
    platform::setCodePageForTesting(1250);
    text.SetAsText(u"Łódź €");
    EXPECT_EQ(text.GetAnsiText(), "\xA3\xF3"
                                  "d\x9F \x80");
    text.SetAsText(u"日");
    EXPECT_EQ(text.GetAnsiText(), "?");
    platform::setCodePageForTesting(0);
}

TEST(TypedProperties, IndexFirstRegistrationWinsAndHasNoRoomAbove4096) {
    // Key 1000 is registered first as a word, so the varchar built with the same key reports the
    // word's type code, name and caption.
    TWordProperty first(nullptr, 0, 1000, "Width", "Width of it");
    TVarcharProperty second(nullptr, u"", 1000, "Other", "Other caption");
    EXPECT_EQ(second.GetTypeCode(), ptWord);
    EXPECT_EQ(second.GetName(), "Width");
    EXPECT_EQ(second.GetCaption(), "Width of it");

    // 4096 is the last key the index holds. 4097 gets no record, so it reports type code 0 and an
    // empty name, though the property still keeps its value.
    TIntegerProperty top(nullptr, 5, 4096, "Top");
    EXPECT_EQ(top.GetTypeCode(), ptInteger);
    TIntegerProperty beyond(nullptr, 5, 4097, "Beyond");
    EXPECT_EQ(beyond.GetTypeCode(), 0);
    EXPECT_EQ(beyond.GetName(), "");
    EXPECT_EQ(TObjectPropertiesIndex::Instance().GetMeta(65535), nullptr);
    EXPECT_EQ(beyond.GetAsText(), u"5");
}

TEST(TypedProperties, TextGoesThroughTheSettableSeam) {
    // The first converter turns stored UTF-8 into UTF-16, so every GetAsText now answers its fixed
    // text.
    SetUtf8Converters([](std::string_view) { return std::u16string(u"seam"); }, nullptr);
    TVarcharProperty text(nullptr, u"abc", 0);
    EXPECT_EQ(text.GetAsText(), u"seam");
    EXPECT_EQ(text.Value, "abc"); // the other direction kept its default
    // Passing nulls restores the default conversion.
    SetUtf8Converters(nullptr, nullptr);
    EXPECT_EQ(text.GetAsText(), u"abc");
}
