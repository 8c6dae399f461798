/*
 * Tests the charset names, the MIME marker search and the single-byte conversions, and checks
 * every table against the C library's iconv converters. The tests fix the rule that a '?' in a
 * table marks an unassigned byte. Encoding reports a character without a byte through complete set
 * to false, while a real '?' in the input still counts as complete.
 */
#include "textconv/charset.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>

using namespace textconv;

namespace {

TEST(CharsetNames, CodeToCharsetGivesTheCanonicalNames) {
    // Indexed by code, so position 12 is UTF-8 and position 0 is the system code page's "0".
    const char* const expected[] = {
        "0",           "ISO-8859-1",  "ISO-8859-2",   "Windows1258", "Windows1257", "Windows1256",
        "Windows1255", "Windows1254", "Windows1253",  "Windows1252", "Windows1251", "Windows1250",
        "UTF-8",       "KOI8-R",      "KOI8-U",       "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",
        "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8-I", "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11",
        "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",  "ISO-8859-16"};
    for (int code = 0; code <= 27; ++code) {
        EXPECT_EQ(codeToCharset(static_cast<uint8_t>(code)), expected[code]) << code;
    }
    EXPECT_EQ(codeToCharset(28), "0");
    EXPECT_EQ(codeToCharset(255), "0");
}

TEST(CharsetNames, EveryCanonicalNameExceptTheSystemsReadsBack) {
    for (int code = 1; code <= 27; ++code) {
        std::string name(codeToCharset(static_cast<uint8_t>(code)));
        // Reads back the hyphenated spelling, so "Windows1250" is looked up as "Windows-1250".
        if (name.starts_with("Windows")) name.insert(7, 1, '-');
        EXPECT_EQ(charsetToCode(name), code) << name;
    }
}

TEST(CharsetNames, CharsetToCodeTrimsAndIgnoresCase) {
    const struct {
        const char* name;
        uint8_t code;
    } cases[] = {{" Windows-1250 ", 11},
                 {"windows1250", 11},
                 {"\t\r\nUTF8\x01", 12},
                 {"utf-8", 12},
                 {"KOI8", 13},
                 {"koi8-r", 13},
                 {"koi8-u", 14},
                 {"iso-8859-8", 20},
                 {"ISO-8859-8-I", 20},
                 {"iso-8859-16", 27},
                 {"latin2", 0},
                 {"windows 1250", 0},
                 {"iso-8859-12", 0},
                 {"", 0},
                 {"   ", 0}};
    // "KOI8" alone reads as KOI8-R (13), and "iso-8859-8" reads as 20 like its "-I" name.
    // Spellings outside the accepted ones, such as "latin2" or a blank instead of the hyphen, give
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ(charsetToCode(c.name), c.code) << c.name;
}

TEST(CharsetNames, FindCharsetTakesTheFirstMarkerOfTheList) {
    const struct {
        const char* text;
        uint8_t code;
    } cases[] = {
        {"Subject: =?iso-8859-2?Q?a?= =?UTF-8?B?YQ==?=", 12}, // UTF-8 precedes ISO-8859-2
        {"=?koi8?", 0},                                       // shorter than 9 characters
        {"  =?koi8?  ", 0},                                   // still 7 after trimming
        {"x=?koi8?", 0},
        {"xx=?koi8?", 13},
        {"=?Windows-1251?q?x?=", 10},
        {"=?windows1251?q?=?windows-1250?", 10}, // without hyphen searched first
        {"=?iso-8859-10?q?x?=", 22},             // not taken for ISO-8859-1
        {"=?iso-8859-8-i?q?x?=", 20},
        {"=?koi8-u?q?x?= =?koi8-r?", 13},
        {"no encoded words in here", 0},
    };
    // The first case gives 12 although the ISO-8859-2 marker comes first in the text, because the
    // list is searched in its own order. The length limit counts the trimmed text, so "xx=?koi8?"
    // (9 characters) is searched and "x=?koi8?" (8) is not. A marker's closing '?' keeps
    // "=?iso-8859-10?" from matching ISO-8859-1.
    for (const auto& c : cases)
        EXPECT_EQ(findCharset(c.text), c.code) << c.text;
}

TEST(CharsetConversion, DecodesByCode) {
    // The same byte 0xB1 gives U+0105 under ISO-8859-2 and U+00B1 under code 1; bytes below 0x80,
    // such as 0x7F, pass through unchanged.
    EXPECT_EQ(decodeSingleByte("a\xB1", 2), u"a\u0105");
    EXPECT_EQ(decodeSingleByte("a\xB1", 1), u"a\u00B1");
    EXPECT_EQ(decodeSingleByte("\xFB", 13), u"\u0428");
    EXPECT_EQ(decodeSingleByte("\x80\x7F", 11), u"\u20AC\x7F");
    EXPECT_EQ(decodeSingleByte("", 9), u"");
    // The system code page, UTF-8 and codes above 27 have no table, so nothing comes back.
    for (const uint8_t code : {0, 12, 28, 255})
        EXPECT_EQ(decodeSingleByte("a", code), std::nullopt);
}

TEST(CharsetConversion, EncodesByCodeAndReportsMissingCharacters) {
    const struct {
        std::u16string units;
        uint8_t code;
        std::string bytes;
        bool complete;
    } cases[] = {{u"ab\u0100", 1, "ab?", false}, {u"abc", 1, "abc", true},
                 {u"\u00FF", 1, "\xFF", true},   {u"\u20AC", 11, "\x80", true},
                 {u"\u0100", 11, "?", false},    {u"\u0428x", 13, "\xFBx", true},
                 {u"?", 9, "?", true},           {u"", 2, "", true}};
    for (const auto& c : cases) {
        const auto text = encodeSingleByte(c.units, c.code);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->bytes, c.bytes);
        EXPECT_EQ(text->complete, c.complete);
    }
    EXPECT_EQ(encodeSingleByte(u"a", 12), std::nullopt);
    // The caller chooses the replacement byte.
    EXPECT_EQ(encodeSingleByte(u"\u0100", 1, '#')->bytes, "#");
}

// Decodes one byte with the C library's converter; nothing when it has no character for it.
std::optional<char16_t> referenceDecode(const char* charset, unsigned char byte) {
    // UTF-16LE fixes the byte order, so the two output bytes of one unit are joined low byte first
    // below.
    iconv_t converter = iconv_open("UTF-16LE", charset);
    // iconv_open signals failure with (iconv_t)-1.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no converter for " << charset;
        return std::nullopt;
    }
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // A byte the charset leaves unassigned makes the first call fail; the second call, with null
    // input, flushes any pending output.
    const bool converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                           iconv(converter, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(converter);
    // Only output of exactly one UTF-16 unit counts; no output, or a surrogate pair, gives
    // nothing.
    if (!converted || outPtr - out != 2) return std::nullopt;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 static_cast<unsigned char>(out[1]) << 8);
}

// Pairs a table code with the iconv name of the same charset; code 20 is checked against plain
// "ISO-8859-8".
struct TableSource {
    uint8_t code;
    const char* referenceName;
};

class CharsetTable : public testing::TestWithParam<TableSource> {};

// Every position agrees with an independent mapping: an assigned byte has the same character,
// and a '?' stands for a byte the mapping leaves unassigned (Windows-1255 0xA1 excepted, which
// the library has always treated as unassigned).
TEST_P(CharsetTable, MatchesTheReferenceMappingAtEveryPosition) {
    const SingleByteTable* table = singleByteTable(GetParam().code);
    ASSERT_NE(table, nullptr);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char16_t unit = (*table)[byte - 0x80];
        const std::optional<char16_t> reference =
            referenceDecode(GetParam().referenceName, static_cast<unsigned char>(byte));
        // For code 6 the bytes 0xA1 and 0xCA must hold '?', whatever iconv gives for them.
        if (GetParam().code == 6 && (byte == 0xA1 || byte == 0xCA)) {
            EXPECT_EQ(unit, u'?');
        } else if (unit == u'?') {
            EXPECT_EQ(reference, std::nullopt) << std::hex << "byte 0x" << byte;
        } else {
            EXPECT_EQ(reference, unit) << std::hex << "byte 0x" << byte;
        }
    }
}

// Every assigned character converts back to its own byte.
TEST_P(CharsetTable, AssignedCharactersRoundTrip) {
    const uint8_t code = GetParam().code;
    const SingleByteTable& table = *singleByteTable(code);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char16_t unit = table[byte - 0x80];
        // '?' entries are skipped because encoding '?' yields the ASCII byte 0x3F. Each unit must
        // come back as its own byte, so no assigned unit may appear twice in one table.
        if (unit == u'?') continue;
        const auto text = encodeSingleByte(std::u16string(1, unit), code);
        EXPECT_EQ(text->bytes, std::string(1, static_cast<char>(byte))) << std::hex << byte;
        EXPECT_TRUE(text->complete);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTables, CharsetTable,
    testing::Values(TableSource{2, "ISO-8859-2"}, TableSource{3, "CP1258"},
                    TableSource{4, "CP1257"}, TableSource{5, "CP1256"}, TableSource{6, "CP1255"},
                    TableSource{7, "CP1254"}, TableSource{8, "CP1253"}, TableSource{9, "CP1252"},
                    TableSource{10, "CP1251"}, TableSource{11, "CP1250"}, TableSource{13, "KOI8-R"},
                    TableSource{14, "KOI8-U"}, TableSource{15, "ISO-8859-3"},
                    TableSource{16, "ISO-8859-4"}, TableSource{17, "ISO-8859-5"},
                    TableSource{18, "ISO-8859-6"}, TableSource{19, "ISO-8859-7"},
                    TableSource{20, "ISO-8859-8"}, TableSource{21, "ISO-8859-9"},
                    TableSource{22, "ISO-8859-10"}, TableSource{23, "ISO-8859-11"},
                    TableSource{24, "ISO-8859-13"}, TableSource{25, "ISO-8859-14"},
                    TableSource{26, "ISO-8859-15"}, TableSource{27, "ISO-8859-16"}),
    [](const auto& info) { return "code" + std::to_string(info.param.code); });

TEST(CharsetTables, OnlyTheTableCodesHaveTables) {
    for (int code = 0; code <= 255; ++code) {
        // Across all 256 codes, only the two table ranges may return a table.
        const bool hasTable = (code >= 2 && code <= 11) || (code >= 13 && code <= 27);
        EXPECT_EQ(singleByteTable(static_cast<uint8_t>(code)) != nullptr, hasTable) << code;
    }
}

} // namespace
