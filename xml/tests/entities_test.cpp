#include "xml/entities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string text;
    std::string expected;
};

std::string decoded(const std::string& text) {
    std::string out(XMLDecodeEntities(text.c_str(), nullptr), '\0');
    EXPECT_EQ(XMLDecodeEntities(text.c_str(), out.data()), out.size());
    return out;
}

std::string encoded(const std::string& text) {
    std::string out(XMLEncodeEntities(text.c_str(), nullptr), '\0');
    EXPECT_EQ(XMLEncodeEntities(text.c_str(), out.data()), out.size());
    return out;
}

TEST(Entities, Decode) {
    const Case cases[] = {
        {"1&amp;2", "1&2"},
        {"&quot;&apos;&lt;&gt;", "\"'<>"},
        {"&amp;lt;", "&lt;"}, // one pass: a replacement is not scanned again
        {"&#65;x", "Ax"},     // the ';' is the character behind the digits
        {"&#65x", "A"},       // whatever stands behind the digits is skipped
        {"&#x105;", "\xC4\x85"},
        {"&#X41;&#x7ff;&#xFFFF;", "A\xDF\xBF\xEF\xBF\xBF"},
        {"&#xD800;", "\xED\xA0\x80"},      // a lone surrogate keeps its three bytes
        {"&#x1F600;", "\xF0\x9F\x98\x80"}, // beyond U+FFFF: the whole code point
        {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        {"a&#65", "aA"}, // at the end: nothing behind the digits to skip
        {"&#x", "&#x"},
        {"&#;", "&#;"}, // no digits: copied as it stands
        {"&#x;&#xg;", "&#x;&#xg;"},
        {"&#0;&#x0000;", "&#0;&#x0000;"}, // no character zero in the text
        {"&#1114112;", "&#1114112;"},     // beyond Unicode
        {"&#99999999999999999999999;", "&#99999999999999999999999;"},
        {"&#0000000000000065;", "A"},
        {"&nbsp;&am&", "&nbsp;&am&"}, // unknown names and loose '&' stay
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.text), c.expected) << c.text;
}

TEST(Entities, Encode) {
    const Case cases[] = {
        {"a&b<c>\"'", "a&amp;b&lt;c&gt;&quot;&apos;"},
        {"&#65;", "&#65;"}, // character references stay
        {"&", "&amp;"},
        {"\xC4\x85", "\xC4\x85"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoded(c.text), c.expected) << c.text;
    EXPECT_EQ(XMLEncodeEntities(nullptr, nullptr), 0u);
}

TEST(Entities, EncodedTextDecodesBack) {
    const std::string text = "x < y & \"q\" 'p' > z";
    EXPECT_EQ(decoded(encoded(text)), text);
}

} // namespace
