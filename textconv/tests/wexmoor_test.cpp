// The C interface as a caller sees it: argument checks, the output convention, allocation and
// the system code page path.
#include "textconv/wexmoor.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>

namespace {

// Each export is adapted to this shape, an output reference plus a size in characters, with its
// other arguments bound inside the lambda.
template <typename Char> using Call = std::function<void(Char** output, uint32_t size)>;

// Checks the output convention of one export whose complete result is `result` (at least five
// characters long); `allocates` when a null buffer makes the library allocate one.
template <typename Char>
void checkOutputConvention(const Call<Char>& call, const std::basic_string<Char>& result,
                           bool allocates = true) {
    // The size 1 and size 3 checks need a result longer than what fits, which this length ensures.
    ASSERT_GE(result.size(), 5u);
    const Char fill = static_cast<Char>('#');
    // Eight fill characters past the result show any write beyond the terminator.
    std::basic_string<Char> buffer(result.size() + 8, fill);
    Char* data = buffer.data();

    // Size 0 leaves no room even for a terminator, so the buffer must stay all fill.
    call(&data, 0);
    EXPECT_EQ(buffer, std::basic_string<Char>(result.size() + 8, fill)) << "size 0 writes";

    // Size 1 holds only the terminator, so the export writes an empty string.
    call(&data, 1);
    EXPECT_EQ(buffer[0], Char{}) << "size 1";
    EXPECT_EQ(buffer[1], fill) << "size 1";

    call(&data, 3);
    // Size 3 counts the terminator: the first two result characters, then NUL at index 2, with
    // index 3 untouched.
    EXPECT_EQ(buffer.substr(0, 4), result.substr(0, 2) + Char{} + fill) << "size 3";

    // Result length plus one is exactly enough for the whole result and its NUL.
    call(&data, static_cast<uint32_t>(result.size() + 1));
    EXPECT_EQ(buffer.substr(0, result.size() + 2), result + Char{} + fill) << "exact size";
    // A non-null buffer is used in place, and the reference is not redirected.
    EXPECT_EQ(data, buffer.data());

    Char* allocated = nullptr;
    call(&allocated, 2); // the size is not read
    // Exports that take a plain buffer have nothing to hand back, so the pointer must stay null.
    if (!allocates) {
        EXPECT_EQ(allocated, nullptr);
        return;
    }
    ASSERT_NE(allocated, nullptr);
    // An allocated result is complete and terminated whatever size was passed.
    EXPECT_EQ(std::basic_string<Char>(allocated), result) << "allocated";
    Wexmoor_FreeMemory(allocated);

    call(nullptr, 100); // a null output reference is ignored
}

TEST(WexmoorOutputConvention, HoldsForEveryTextExport) {
    // The code page is fixed for the test and set back to 0 at the end, so it does not carry into
    // later tests.
    platform::setCodePageForTesting(1252);

    checkOutputConvention<char16_t>(
        [](char16_t** o, uint32_t n) { Wexmoor_UTF8ToUnicode("A\xC3\xA9xyz", o, n); },
        u"A\u00E9xyz");
    checkOutputConvention<char>(
        [](char** o, uint32_t n) { Wexmoor_UnicodeToUTF8(u"\u20ACabc", o, n); }, "\xE2\x82\xAC"
                                                                                 "abc");
    // CodeToCharset writes into a plain char buffer, so the lambda passes the pointer behind the
    // reference and skips the call when the reference is null.
    checkOutputConvention<char>(
        [](char** o, uint32_t n) {
            if (o) Wexmoor_CodeToCharset(11, *o, n);
        },
        "Windows1250", false);
    // With code 0, byte B1 reads as ą (U+0105), as the code page test below also shows.
    checkOutputConvention<char16_t>(
        [](char16_t** o, uint32_t n) { Wexmoor_AsciiToUnicode("\xB1\xB1xyz", o, n, 0); },
        u"\u0105\u0105xyz");
    checkOutputConvention<char>(
        [](char** o, uint32_t n) { Wexmoor_UnicodeToAscii(u"\u0105bcde", o, n, 2); }, "\xB1"
                                                                                      "bcde");
    // Code 12 makes the Convert exports read the bytes as UTF-8.
    checkOutputConvention<char16_t>(
        [](char16_t** o, uint32_t n) { Wexmoor_ConvertToUnicode("\xC3\xA9\xC3\xA9xyz", o, n, 12); },
        u"\u00E9\u00E9xyz");
    checkOutputConvention<char>(
        [](char** o, uint32_t n) { Wexmoor_ConvertFromUnicode(u"\u00E9xyzw", o, n, 12); },
        "\xC3\xA9xyzw");
    checkOutputConvention<char16_t>(
        [](char16_t** o, uint32_t n) { Wexmoor_FilterEntitiesOut(u"&lt;&amp;&gt;xyz", o, n); },
        u"<&>xyz");
    checkOutputConvention<char16_t>(
        [](char16_t** o, uint32_t n) { Wexmoor_FilterEntitiesIn(u"<&", o, n, 0); }, u"&lt;&amp;");
    // The encoder puts a blank after each separator, so two values give six characters.
    checkOutputConvention<char>(
        [](char** o, uint32_t n) {
            const char* values[] = {"ab", "cd"};
            Wexmoor_CSVEncodeValues(values, 2, o, n, u';');
        },
        "ab; cd");
    checkOutputConvention<char>([](char** o, uint32_t n) { Wexmoor_EncodeHttpPost("a b&c", o, n); },
                                "a%20b%26c");
    platform::setCodePageForTesting(0);
}

// Cuts are by characters of the result: a cut result of an entity filter is not an entity.
TEST(WexmoorOutputConvention, CutsTheResultNotTheInput) {
    char16_t buffer[4];
    char16_t* out = buffer;
    // The buffer holds three characters plus NUL: three '&' decoded from five entities. From two
    // '<' it holds only the first three characters of &lt;.
    Wexmoor_FilterEntitiesOut(u"&amp;&amp;&amp;&amp;&amp;", &out, 4);
    EXPECT_EQ(std::u16string(buffer), u"&&&");
    Wexmoor_FilterEntitiesIn(u"<<", &out, 4, 0);
    EXPECT_EQ(std::u16string(buffer), u"&lt");
}

TEST(WexmoorOutputConvention, AnEmptyInputGivesALoneTerminator) {
    char16_t wide[] = u"keep";
    char narrow[] = "keep";
    char16_t* w = wide;
    char* n = narrow;
    // Size 5 has room, but an empty result writes only the terminator; the 'e' left at index 1
    // shows nothing else was written.
    Wexmoor_UTF8ToUnicode("", &w, 5);
    EXPECT_EQ(wide[0], u'\0');
    EXPECT_EQ(wide[1], u'e');
    Wexmoor_UnicodeToUTF8(u"", &n, 5);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(narrow[1], 'e');

    char16_t* allocated = nullptr;
    Wexmoor_FilterEntitiesIn(u"", &allocated, 0, 0xFF);
    // Even an empty result is allocated when asked for, so the caller gets a string to free rather
    // than null.
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(allocated[0], u'\0');
    Wexmoor_FreeMemory(allocated);
}

TEST(WexmoorArguments, NullInputsLeaveTheOutputAlone) {
    char16_t wide[] = u"keep";
    char narrow[] = "keep";
    char16_t* w = wide;
    char* n = narrow;
    Wexmoor_UTF8ToUnicode(nullptr, &w, 5);
    Wexmoor_UnicodeToUTF8(nullptr, &n, 5);
    Wexmoor_AsciiToUnicode(nullptr, &w, 5, 2);
    // Exports with a Boolean result return 0 for a null input.
    EXPECT_EQ(Wexmoor_UnicodeToAscii(nullptr, &n, 5, 1), 0);
    Wexmoor_ConvertToUnicode(nullptr, &w, 5, 12);
    EXPECT_EQ(Wexmoor_ConvertFromUnicode(nullptr, &n, 5, 12), 0);
    Wexmoor_FilterEntitiesOut(nullptr, &w, 5);
    Wexmoor_FilterEntitiesIn(nullptr, &w, 5, 0);
    EXPECT_EQ(std::u16string(wide), u"keep");
    EXPECT_EQ(std::string(narrow), "keep");

    Wexmoor_EncodeHttpPost(nullptr, &n, 5); // an empty text
    // Unlike the converters above, this export writes the empty result's terminator over the 'k'.
    EXPECT_EQ(narrow[0], '\0');

    uint8_t code = 99;
    Wexmoor_CharsetToCode(nullptr, &code);
    Wexmoor_FindCharset(nullptr, &code);
    // Null names leave the code untouched, and a null code reference is simply not written.
    EXPECT_EQ(code, 99);
    Wexmoor_CharsetToCode("utf8", nullptr);
    Wexmoor_FindCharset("=?utf-8?q?x?=", nullptr);

    char name[] = "keep";
    // A zero size or a null buffer writes nothing.
    Wexmoor_CodeToCharset(1, name, 0);
    Wexmoor_CodeToCharset(1, nullptr, 100);
    EXPECT_EQ(std::string(name), "keep");

    // Like free, FreeMemory accepts null.
    Wexmoor_FreeMemory(nullptr);
}

TEST(WexmoorCharsets, ExportsFollowTheirCodes) {
    uint8_t code = 0;
    // The surrounding blanks and the hyphen still let Windows-1250 match code 11, whose name
    // CodeToCharset writes as "Windows1250".
    Wexmoor_CharsetToCode(" Windows-1250 ", &code);
    EXPECT_EQ(code, 11);
    Wexmoor_CharsetToCode("latin2", &code);
    EXPECT_EQ(code, 0);
    Wexmoor_FindCharset("=?iso-8859-2?q?a?= =?UTF-8?q?b?=", &code);
    // The result is 12, the code the Convert exports read as UTF-8, even though an ISO-8859-2 word
    // comes first.
    EXPECT_EQ(code, 12);
    char name[32];
    Wexmoor_CodeToCharset(200, name, sizeof name);
    // An unknown code is written as the name "0".
    EXPECT_EQ(std::string(name), "0");

    char16_t* units = nullptr;
    // Code 1 maps byte B1 to U+00B1, the same value.
    Wexmoor_AsciiToUnicode("\xB1", &units, 0, 1);
    EXPECT_EQ(std::u16string(units), u"\u00B1");
    Wexmoor_FreeMemory(units);

    char bytes[16];
    char* out = bytes;
    // ā has no byte under code 1, so it is written as '?' and the result is 0. Text that is all
    // ASCII returns 1.
    EXPECT_EQ(Wexmoor_UnicodeToAscii(u"ab\u0100", &out, sizeof bytes, 1), 0);
    EXPECT_EQ(std::string(bytes), "ab?");
    EXPECT_EQ(Wexmoor_UnicodeToAscii(u"abc", &out, sizeof bytes, 1), 1);
    // Under code 11 the euro sign has byte 80, while ā again has none.
    EXPECT_EQ(Wexmoor_UnicodeToAscii(u"\u20AC", &out, sizeof bytes, 11), 1);
    EXPECT_EQ(std::string(bytes), "\x80");
    EXPECT_EQ(Wexmoor_UnicodeToAscii(u"\u0100", &out, sizeof bytes, 11), 0);
    EXPECT_EQ(std::string(bytes), "?");
    // Only the Convert exports read code 12 as UTF-8.
    EXPECT_EQ(Wexmoor_ConvertFromUnicode(u"\u0100", &out, sizeof bytes, 12), 1);
    EXPECT_EQ(std::string(bytes), "\xC4\x80");
    // Code 2 maps ą to B1 here, as it does in UnicodeToAscii.
    EXPECT_EQ(Wexmoor_ConvertFromUnicode(u"\u0105", &out, sizeof bytes, 2), 1);
    EXPECT_EQ(std::string(bytes), "\xB1");
}

// Codes 0 (towards bytes), 12 outside the Convert exports and 28 and above use the system code
// page, and the Boolean result on that path is always false.
TEST(WexmoorCharsets, OtherCodesUseTheSystemCodePage) {
    const struct {
        unsigned codePage;
        uint8_t code;
        const char* bytes;
        std::u16string units;
    } cases[] = {{1251, 12, "\xC0\xFF", u"\u0410\u044F"},
                 {1251, 40, "\xC0", u"\u0410"},
                 {1250, 255, "\xB9", u"\u0105"},
                 {1252, 28, "\x80", u"\u20AC"},
                 {1252, 12, "abc", u"abc"}}; // false even when every character has a byte
    for (const auto& c : cases) {
        platform::setCodePageForTesting(c.codePage);
        char16_t* units = nullptr;
        // Here code 12 takes the system path, so under 1251 the bytes C0 and FF give Cyrillic А
        // and я, not UTF-8.
        Wexmoor_AsciiToUnicode(c.bytes, &units, 0, c.code);
        EXPECT_EQ(std::u16string(units), c.units) << c.codePage;
        Wexmoor_FreeMemory(units);

        char* bytes = nullptr;
        // Converting back with the same code must give the original bytes.
        EXPECT_EQ(Wexmoor_UnicodeToAscii(c.units.c_str(), &bytes, 0, c.code), 0);
        EXPECT_EQ(std::string(bytes), c.bytes);
        Wexmoor_FreeMemory(bytes);
    }
    // Code 0 towards UTF-16 is ISO-8859-2, towards bytes the system code page.
    platform::setCodePageForTesting(1252);
    char16_t* units = nullptr;
    Wexmoor_AsciiToUnicode("\xB1", &units, 0, 0);
    EXPECT_EQ(std::u16string(units), u"\u0105");
    Wexmoor_FreeMemory(units);
    char* bytes = nullptr;
    EXPECT_EQ(Wexmoor_UnicodeToAscii(u"abc\u00E9\u0105", &bytes, 0, 0), 0);
    // é has byte E9 in code page 1252, but ą has none and becomes '?'.
    EXPECT_EQ(std::string(bytes), "abc\xE9?");
    Wexmoor_FreeMemory(bytes);
    bytes = nullptr;
    // ConvertFromUnicode with code 0 takes the system path too, so its result is 0 even for ASCII.
    EXPECT_EQ(Wexmoor_ConvertFromUnicode(u"abc", &bytes, 0, 0), 0);
    Wexmoor_FreeMemory(bytes);
    platform::setCodePageForTesting(0);
}

TEST(WexmoorCsv, EncodeSkipsWithoutValuesAndTakesLaterNullsAsEmpty) {
    char buffer[32] = "keep";
    char* out = buffer;
    const char* none[] = {nullptr, "b"};
    // Nothing is written when the first value is null, when the array is null, or when the count
    // is 0.
    Wexmoor_CSVEncodeValues(none, 2, &out, sizeof buffer, u';');
    Wexmoor_CSVEncodeValues(nullptr, 2, &out, sizeof buffer, u';');
    const char* values[] = {"a", nullptr, "x;y"};
    Wexmoor_CSVEncodeValues(values, 0, &out, sizeof buffer, u';');
    EXPECT_EQ(std::string(buffer), "keep");
    Wexmoor_CSVEncodeValues(values, 3, &out, sizeof buffer, u'\u013B'); // low byte ';'
    // The null second value is encoded as an empty one, a single blank, so ';' is followed by two
    // blanks.
    EXPECT_EQ(std::string(buffer), "a;  ; \"x;y\"");
}

TEST(WexmoorCsv, DecodeAllocatesTheFieldsAndMovesThePosition) {
    const char16_t* lines[] = {u"\"line0", u"line1\"; b", u"c"};
    int32_t position = 0;
    char16_t** fields = nullptr;
    uint32_t count = 99;
    Wexmoor_CSVDecodeValues(lines, 3, &position, &fields, &count, u';');
    ASSERT_EQ(count, 2u);
    ASSERT_NE(fields, nullptr);
    // The first field spans two lines joined by CR LF.
    EXPECT_EQ(std::u16string(fields[0]), u"line0\r\nline1");
    EXPECT_EQ(std::u16string(fields[1]), u"b");
    EXPECT_EQ(position, 1);
    // Each field is allocated on its own, as is the array; the fields are freed first, then the
    // array.
    for (uint32_t i = 0; i < count; ++i)
        Wexmoor_FreeMemory(fields[i]);
    Wexmoor_FreeMemory(fields);
}

TEST(WexmoorCsv, DecodeWithoutFieldsLeavesTheArrayAlone) {
    const char16_t* lines[] = {u"a", nullptr, u"\"open"};
    // A sentinel pointer that is only compared, never read, to prove the array is not replaced.
    char16_t** fields = reinterpret_cast<char16_t**>(0x1);
    uint32_t count = 99;

    int32_t position = 2; // an unclosed quote
    // Starting at the open quote, the decoder reaches the end. count becomes 0 and the position
    // moves one past the last line.
    Wexmoor_CSVDecodeValues(lines, 3, &position, &fields, &count, u';');
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(position, 3);

    position = -5; // before the first line
    count = 99;
    // A negative start reads nothing: count becomes 0, while the position and fields stay as they
    // were.
    Wexmoor_CSVDecodeValues(lines, 3, &position, &fields, &count, u';');
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(position, -5);
    EXPECT_EQ(fields, reinterpret_cast<char16_t**>(0x1));

    // Missing references or lines: nothing happens at all.
    position = 0;
    count = 99;
    Wexmoor_CSVDecodeValues(lines, 3, nullptr, &fields, &count, u';');
    Wexmoor_CSVDecodeValues(lines, 3, &position, nullptr, &count, u';');
    Wexmoor_CSVDecodeValues(lines, 3, &position, &fields, nullptr, u';');
    // A zero line count and a null first line count as missing lines too, although a null later
    // line, as in the array above, does not stop a call.
    Wexmoor_CSVDecodeValues(lines, 0, &position, &fields, &count, u';');
    const char16_t* noFirst[] = {nullptr, u"a"};
    Wexmoor_CSVDecodeValues(noFirst, 2, &position, &fields, &count, u';');
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(fields, reinterpret_cast<char16_t**>(0x1));
}

TEST(WexmoorBase64, EncodeNeedsRoomForTheTerminator) {
    char buffer[8] = "#######";
    // "abc" encodes to four characters, so a size of 4 leaves no room for the terminator: nothing
    // is written and 0 is returned.
    EXPECT_EQ(Wexmoor_Base64Encode("abc", 3, buffer, 4), 0);
    EXPECT_EQ(std::string(buffer), "#######");
    EXPECT_EQ(Wexmoor_Base64Encode("abc", 3, buffer, 5), 4);
    EXPECT_EQ(std::string(buffer), "YWJj");
    // One byte is padded to a full group of four with '='.
    EXPECT_EQ(Wexmoor_Base64Encode("a", 1, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer), "YQ==");
    // Empty input returns 0 but still writes the terminator.
    EXPECT_EQ(Wexmoor_Base64Encode("", 0, buffer, 8), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(Wexmoor_Base64Encode("abc", 3, nullptr, 8), 0);
    // A length whose encoding overflows 32 bits must not wrap into a small size.
    EXPECT_EQ(Wexmoor_Base64Encode("abc", 0xFFFFFFFFu, buffer, 8), 0);
    // 0xC0000000 bytes make 0x40000000 groups, exactly 2^32 characters, which would wrap to 0 in
    // 32 bits.
    EXPECT_EQ(Wexmoor_Base64Encode("abc", 0xC0000000u, buffer, 8), 0);
}

TEST(WexmoorBase64, DecodeAndOutputSize) {
    char buffer[8];
    // The CR LF inside the text is skipped, and the return value is the decoded byte count.
    EXPECT_EQ(Wexmoor_Base64Decode("YW\r\nJj", buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Three decoded bytes do not fit into 2, which gives -1, as does a null output.
    EXPECT_EQ(Wexmoor_Base64Decode("YWJj", buffer, 2), -1);
    EXPECT_EQ(Wexmoor_Base64Decode("Y=Jj", buffer, 8), 0);
    EXPECT_EQ(Wexmoor_Base64Decode(nullptr, buffer, 8), 0);
    EXPECT_EQ(Wexmoor_Base64Decode("YWJj", nullptr, 8), -1);

    // The size is four characters per started group of three, plus one for the terminator: 1 gives
    // 5 and 4 gives 9. 1,610,612,733 bytes make 536,870,911 groups, 2,147,483,644 characters and
    // 2,147,483,645 with the terminator, which fits in int32. One more byte starts a new group and
    // returns -1.
    const std::pair<uint32_t, int32_t> sizes[] = {{0, 1},
                                                  {1, 5},
                                                  {3, 5},
                                                  {4, 9},
                                                  {1'610'612'733u, 2'147'483'645},
                                                  {1'610'612'734u, -1},
                                                  {0xFFFFFFFFu, -1}};
    for (const auto& [length, size] : sizes) {
        EXPECT_EQ(Wexmoor_GetBase64EncodeOutputSize(length), size) << length;
    }
}

TEST(WexmoorLibrary, ExportsItsNamesAndNothingOfTheCore) {
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at first use.
    void* library = dlopen(LETTORA_APP_DIR "libwexmoor.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Every export of the C interface must be found by its plain C name.
    for (const char* name :
         {"Wexmoor_UTF8ToUnicode", "Wexmoor_UnicodeToUTF8", "Wexmoor_CharsetToCode",
          "Wexmoor_CodeToCharset", "Wexmoor_FindCharset", "Wexmoor_AsciiToUnicode",
          "Wexmoor_UnicodeToAscii", "Wexmoor_ConvertToUnicode", "Wexmoor_ConvertFromUnicode",
          "Wexmoor_FilterEntitiesOut", "Wexmoor_FilterEntitiesIn", "Wexmoor_CSVEncodeValues",
          "Wexmoor_CSVDecodeValues", "Wexmoor_EncodeHttpPost", "Wexmoor_Base64Encode",
          "Wexmoor_Base64Decode", "Wexmoor_GetBase64EncodeOutputSize", "Wexmoor_FreeMemory"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    // This is the mangled name of textconv::utf8ToUtf16(std::string_view), which must not resolve,
    // keeping the C++ core out of the library's exported symbols.
    EXPECT_EQ(
        dlsym(library, "_ZN8textconv11utf8ToUtf16ESt17basic_string_viewIcSt11char_traitsIcEE"),
        nullptr);
    dlclose(library);
}

} // namespace
