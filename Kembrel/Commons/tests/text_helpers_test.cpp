#include "Kembrel/Commons/text_helpers.h"

#include <gtest/gtest.h>

using namespace kembrel;

TEST(TextHelpers, ReplacesOnlyCrLfPairs) {
    EXPECT_EQ(ReplaceCRLF("a\r\nb", " "), "a b");
    EXPECT_EQ(ReplaceCRLF("a\rb\nc\n\r", " "), "a\rb\nc\n\r");
    EXPECT_EQ(ReplaceCRLF("\r\n\r\n", "<br>"), "<br><br>");
    EXPECT_EQ(ReplaceCRLF("\r\r\n", ""), "\r");
    EXPECT_EQ(ReplaceCRLFW(u"x\r\ny\r", u"-"), u"x-y\r");
    // A pair that a replacement brings together is replaced as well, until none is left.
    EXPECT_EQ(ReplaceCRLF("\r\r\n\n", ""), "");
    EXPECT_EQ(ReplaceCRLF("\r\n\n", "\r"), "\r");
    EXPECT_EQ(ReplaceCRLFW(u"\r\r\n", u"\n"), u"\n");
    // One that holds the pair itself would bring it back forever: each pair goes once.
    EXPECT_EQ(ReplaceCRLF("a\r\nb\r\n", "<\r\n>"), "a<\r\n>b<\r\n>");
}

TEST(TextHelpers, TruncateUtf8KeepsWholeCharacters) {
    std::string e256;
    for (int i = 0; i < 256; ++i)
        e256 += "\xC3\xA9"; // é
    const struct {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"abc", 2, "ab"},
        {std::string(200, 'x'), 255, std::string(200, 'x')},
        {std::string(300, 'x'), 255, std::string(255, 'x')},
        // 127 whole "é" fit in 255 bytes; only the half of the 128th goes.
        {e256, 255, e256.substr(0, 254)},
        {"a\xE2\x82\xAC", 3, "a"},             // € cut after two of three bytes
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"}, // fits
        {"ab\xF0\x9F\x98\x80z", 5, "ab"},      // four-byte character cut short
        {"ab\xF0\x9F\x98\x80z", 6, "ab\xF0\x9F\x98\x80"},
        {"\x80\x80\x80\x80\x80", 3, "\x80\x80\x80"}, // stray bytes are not characters to cut
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        TruncateUTF8(text, c.limit);
        EXPECT_EQ(text, c.expected) << c.text.size() << " bytes at " << c.limit;
    }
}
