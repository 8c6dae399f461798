/*
 * Tests utf8ToUtf16 and utf16ToUtf8. The table cases fix how malformed bytes decode. Stray or
 * broken sequences are dropped, and overlong forms decode to their value. Five- and six-byte forms
 * are accepted, and values above U+10FFFF become U+FFFD. The encoder writes each unpaired
 * surrogate as three bytes of its own, so any UTF-16 sequence survives a round trip. The random
 * tests check this, and the long-text test checks that block-wise processing matches per-character
 * results.
 */
#include "textconv/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using textconv::utf16ToUtf8;
using textconv::utf8ToUtf16;

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string units;
};

// Each DecodeCase becomes one test instance, named through the lambda at the end of the
// instantiation.
class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesUnits) {
    EXPECT_EQ(utf8ToUtf16(GetParam().bytes), GetParam().units);
}

// A stray 80, or a lead cut short by ASCII or by the end, is dropped while the ASCII survives. F7
// BF BF BF carries 0x1FFFFF, above U+10FFFF, so one U+FFFD replaces all four bytes. C0 BC is an
// overlong '<' and decodes to it, and the overlong four-, five- and six-byte forms decode the same
// way. FE, FF and the orphan BF vanish. ED A0 BD is the three-byte form of D83D and stays one lone
// unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(DecodeCase{"empty", "", u""},
                    DecodeCase{"oneTwoThreeBytes", "\x41\xC3\xA9\xE2\x82\xAC", u"A\u00E9\u20AC"},
                    DecodeCase{"strayFollowingByte", "\x80\x41", u"A"},
                    DecodeCase{"leadBrokenByAscii", "\xC3\x41", u"A"},
                    DecodeCase{"threeByteBrokenInTheMiddle", "\xE2\x82\x41", u"A"},
                    DecodeCase{"cutByTheEnd", "A\xE2\x82", u"A"},
                    DecodeCase{"fourBytesGiveSurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    DecodeCase{"highestCharacter", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                    DecodeCase{"beyondUnicodeIsReplaced", "\xF7\xBF\xBF\xBF|", u"\uFFFD|"},
                    DecodeCase{"overlongTwoBytes", "\xC0\xBC", u"<"},
                    DecodeCase{"overlongFourBytes", "\xF0\x80\x81\x81", u"A"},
                    DecodeCase{"fiveBytesOverlong", "\xF8\x80\x80\x81\x81", u"A"},
                    DecodeCase{"sixBytesOverlongSupplementary", "\xFC\x80\x80\x9F\x98\x80",
                               u"\U0001F600"},
                    DecodeCase{"sixBytesBeyondUnicode", "\xFD\xBF\xBF\xBF\xBF\xBF", u"\uFFFD"},
                    DecodeCase{"invalidLeads", "\xFE\xFF\xBFz", u"z"},
                    DecodeCase{"embeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                    DecodeCase{"loneSurrogateBytes", "\xED\xA0\xBD", u"\xD83D"},
                    DecodeCase{"asciiBlockThenMultibyte", "abcdefghij\xC3\xA9klmnopqrs",
                               u"abcdefghij\u00E9klmnopqrs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encode, OneToFourBytesPerCharacter) {
    EXPECT_EQ(utf16ToUtf8(u""), "");
    // These are the boundary values: 07FF is the last two-byte character, 0800 the first
    // three-byte one and FFFF the last three-byte one.
    EXPECT_EQ(utf16ToUtf8(u"A\u00E9\u07FF\u0800\u20AC\uFFFF"),
              "A\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF");
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // U+10000 and U+10FFFF are the first and last four-byte characters.
    EXPECT_EQ(utf16ToUtf8(u"\U00010000\U0010FFFF"), "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    // An embedded NUL is encoded as a single zero byte and does not end the text.
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"x\0y", 3)), std::string("x\0y", 3));
}

TEST(Utf8Encode, LoneSurrogatesTakeThreeBytesEach) {
    EXPECT_EQ(utf16ToUtf8(u"\xD83D"), "\xED\xA0\xBD");
    // A low surrogate before a high one is not a pair, so each takes its own three bytes.
    EXPECT_EQ(utf16ToUtf8(u"\xDE00\xD83D"), "\xED\xB8\x80\xED\xA0\xBD");
    // A high surrogate followed by a non-surrogate, or at the very end, also stays lone.
    EXPECT_EQ(utf16ToUtf8(u"\xD83D"
                          u"A"),
              "\xED\xA0\xBD"
              "A");
    EXPECT_EQ(utf16ToUtf8(u"a\xD83D"), "a\xED\xA0\xBD");
}

// Any sequence of code units, paired surrogates or not, survives encoding and decoding.
TEST(Utf8RoundTrip, RandomUnitsSurvive) {
    std::mt19937 random(7);
    // The pool mixes boundary units, both surrogate halves and NUL, so random picks form lone
    // surrogates, reversed pairs and real pairs.
    const char16_t pool[] = {u'a',   u'\u00E9', u'\u0800', u'\uFFFF', 0xD800, 0xDBFF,
                             0xDC00, 0xDFFF,    0xD83D,    0xDE00,    0};
    for (int round = 0; round < 500; ++round) {
        std::u16string text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            // One unit in three is drawn from all 65536 values, and the rest come from the pool.
            text += (random() % 3 == 0) ? static_cast<char16_t>(random() % 0x10000)
                                        : pool[random() % std::size(pool)];
        }
        // The fixed seed makes every run identical, so a failing round number can be reproduced.
        ASSERT_EQ(utf8ToUtf16(utf16ToUtf8(text)), text) << "round " << round;
    }
}

// Arbitrary bytes never make the decoder misbehave, and what it produces encodes again.
TEST(Utf8RoundTrip, ArbitraryBytesDecodeSafely) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 16, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        const std::u16string units = utf8ToUtf16(bytes);
        // A four-byte character gives two units, shorter ones give one and invalid bytes give
        // none, so the units never outnumber the bytes.
        ASSERT_LE(units.size(), bytes.size());
        // Decoder output, including lone surrogates and U+FFFD, must encode and decode back to
        // itself.
        ASSERT_EQ(utf8ToUtf16(utf16ToUtf8(units)), units);
    }
}

// Long texts take the block-wise paths; they must give what converting each character on its
// own gives, wherever the characters fall relative to the blocks.
TEST(Utf8LongText, MatchesCharacterByCharacterConversion) {
    struct Piece {
        std::string bytes;
        std::u16string units;
    };
    // The last two pieces are invalid bytes that decode to nothing, so they add bytes without
    // adding units.
    const Piece pieces[] = {{"a", u"a"},
                            {"Z", u"Z"},
                            {"\x7F", u"\x7F"},
                            {"\xC3\xA9", u"\u00E9"},
                            {"\xE2\x82\xAC", u"\u20AC"},
                            {"\xEF\xBF\xBF", u"\uFFFF"},
                            {"\xF0\x9F\x98\x80", u"\U0001F600"},
                            {"\xED\xA0\xBD", u"\xD83D"}, // lone high surrogate
                            {"\xED\xB8\x80", u"\xDE00"}, // lone low surrogate
                            {"\x80", u""},
                            {"\xFF", u""}};
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        std::u16string units;
        std::string encoded; // the units encoded piece by piece
        const int count = 1 + static_cast<int>(random() % 5000);
        const bool mostlyAscii = round % 2 == 0;
        for (int i = 0; i < count; ++i) {
            // On even rounds about seven picks in eight take one of the first three, ASCII,
            // pieces, giving long ASCII runs. Odd rounds pick evenly from all pieces.
            const size_t pick =
                mostlyAscii && random() % 8 != 0 ? random() % 3 : random() % std::size(pieces);
            bytes += pieces[pick].bytes;
            units += pieces[pick].units;
            // The expected UTF-8 is built from each piece's units alone, so every surrogate piece
            // is encoded as three bytes of its own.
            encoded += utf16ToUtf8(pieces[pick].units);
        }
        ASSERT_EQ(utf8ToUtf16(bytes), units) << "round " << round;
        // A lone high surrogate directly before a lone low one pairs up when encoded whole.
        if (units.find(u"\xD83D\xDE00") == std::u16string::npos) {
            ASSERT_EQ(utf16ToUtf8(units), encoded) << "round " << round;
        }
        // The whole-text round trip must hold even where such pairs formed.
        ASSERT_EQ(utf8ToUtf16(utf16ToUtf8(units)), units) << "round " << round;
    }
}

} // namespace
