// The string wrappers against the real text conversion library.
#include "appcommons/wexmoor.h"

#include <gtest/gtest.h>

namespace {

class WexmoorWrappers : public ::testing::Test {
protected:
    // Binds the real library once for the whole suite when it was built; otherwise nothing is
    // bound.
    static void SetUpTestSuite() {
#if HAVE_REAL_WEXMOOR
        InitWexmoor(std::string(LETTORA_APP_DIR) + WexmoorFileName);
#endif
    }
    static void TearDownTestSuite() {
        // Called even when nothing was bound.
        FreeWexmoor();
    }
    void SetUp() override {
        // Skips each test while no module is loaded.
        if (WexmoorModule == nullptr) GTEST_SKIP() << "libwexmoor.so is not built";
    }
};

TEST_F(WexmoorWrappers, Utf8AndUtf16) {
    EXPECT_EQ(UTF8ToUnicode_2("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(UTF8ToUnicode_2(""), u"");
    // Four bytes become a surrogate pair: two units still fit the input-sized buffer.
    EXPECT_EQ(UTF8ToUnicode_2("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(UnicodeToUTF8_2(u"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(UnicodeToUTF8_2(u""), "");
    std::u16string wide = u"old";
    // The in-place form clears an existing string when the input is empty.
    UTF8ToUnicode("", wide);
    EXPECT_EQ(wide, u"");
    std::string narrow;
    UnicodeToUTF8(u"zł", narrow);
    EXPECT_EQ(narrow, "z\xC5\x82");
}

TEST_F(WexmoorWrappers, EntitiesForMarkup) {
    // Markup characters become named entities and other characters pass through.
    EXPECT_EQ(FilterEntitiesIn_2(u"a<b&c", 0), u"a&lt;b&amp;c");
    EXPECT_EQ(FilterEntitiesIn_2(u"\"'\u00E9", 0), u"&quot;&apos;\u00E9");
    // Names longer than eight characters per input character arrive whole.
    EXPECT_EQ(FilterEntitiesIn_2(u"\u03B5", 4), u"&epsilon;");
    EXPECT_EQ(FilterEntitiesOut_2(u"a&lt;b"), u"a<b");
}

TEST_F(WexmoorWrappers, CharsetsAndBase64) {
    EXPECT_EQ(CodeToCharset(11), "Windows1250");
    // Unknown code 99 gives the text 0, not an empty string.
    EXPECT_EQ(CodeToCharset(99), "0");
    EXPECT_EQ(CharsetToCode("Windows1250"), 11);
    EXPECT_EQ(Wexmoor_Base64Encode_2("abc"), "YWJj");
    EXPECT_EQ(Wexmoor_Base64Decode_2("YWJj"), "abc");
    // Decoded data keeps its 0 bytes.
    EXPECT_EQ(Wexmoor_Base64Decode_2("AGEA"), std::string("\0a\0", 3));
    EXPECT_EQ(Wexmoor_Base64Encode_2(""), "");
}

TEST_F(WexmoorWrappers, LibraryAllocatedResults) {
    std::string out = "old";
    // Empty input returns false and empties the output.
    EXPECT_FALSE(UnicodeToAscii(u"", out, 11));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ConvertFromUnicode(u"", out, 11));
    // Code 11 is the one CodeToCharset names Windows1250, and converting back with it restores the
    // text.
    const std::string polish = ConvertFromUnicode_2(u"zł", 11);
    EXPECT_EQ(polish, "z\xB3");
    EXPECT_EQ(ConvertToUnicode_2(polish, 11), u"zł");
    EXPECT_EQ(EncodeHttpPost_2(""), "");
}

TEST_F(WexmoorWrappers, CsvRecordsAndEmptyInputs) {
    std::string record = "untouched";
    // An empty value list leaves the record as it was; the non-empty list next replaces it.
    CSVEncodeValues({}, u',', record);
    EXPECT_EQ(record, "untouched");
    CSVEncodeValues({"a", "b"}, u',', record);
    std::vector<std::u16string> fields = {u"kept"};
    int32_t position = 0;
    // Decoding no lines leaves the fields as they were.
    CSVDecodeValues({}, position, fields, u',');
    EXPECT_EQ(fields, std::vector<std::u16string>{u"kept"});
    const std::u16string line = UTF8ToUnicode_2(record);
    // Decoding the encoded record yields the two values and replaces the kept field.
    CSVDecodeValues({line}, position, fields, u',');
    EXPECT_EQ(fields, (std::vector<std::u16string>{u"a", u"b"}));
}

} // namespace
