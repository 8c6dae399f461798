/*
 * Tests how the code page is picked from the locale environment and how the two Win32-style
 * conversion functions behave. The override set by platform::setCodePageForTesting is process-wide
 * state that beats the locale, so every test that sets it passes 0 at its end to hand GetACP back
 * to the environment. ScopedEnvironment lets a test change LC_ALL, LC_CTYPE and LANG and restores
 * them when it goes out of scope. toWide follows the usual Win32 pattern of asking for the length
 * first and then converting into a buffer of that size.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace win;

namespace {

TEST(CodePage, LocaleLanguagePicksTheCodePage) {
    // Only the language before the underscore decides. Territory, the encoding after the dot and
    // the modifier after the at sign are ignored. "C", "POSIX", the empty string, unlisted
    // languages and "plx", which starts with "pl" but is not "pl", all fall back to 1252.
    const std::pair<const char*, UINT> cases[] = {
        {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250},       {"sk", 1250},
        {"hu_HU", 1250},       {"sl_SI", 1250},       {"hr_HR", 1250},
        {"ro_RO", 1250},       {"sq_AL", 1250},       {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},       {"be_BY", 1251},       {"bg_BG", 1251},
        {"mk_MK", 1251},       {"sr_RS@latin", 1251}, {"el_GR", 1253},
        {"tr_TR", 1254},       {"he_IL", 1255},       {"ar_EG", 1256},
        {"et_EE", 1257},       {"lv_LV", 1257},       {"lt_LT", 1257},
        {"vi_VN", 1258},       {"en_US.UTF-8", 1252}, {"de_DE", 1252},
        {"C", 1252},           {"POSIX", 1252},       {"", 1252},
        {"plx_PL", 1252}};
    for (const auto& [locale, codePage] : cases) {
        // The streamed locale names the failing case in the test output.
        EXPECT_EQ(platform::codePageForLocale(locale), codePage) << locale;
    }
}

// Sets an environment variable for the life of the object, restoring it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied into a std::string before setenv runs, because setenv may free
        // or reuse the storage that getenv's pointer refers to.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value means the variable is removed for the life of the object rather than set.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // A variable that did not exist before is unset again, not left with an empty value.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Not owned: the name must outlive the object. The tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// LC_ALL beats LANG, and an empty LC_CTYPE counts as unset, so LANG decides at first. The test
// override beats both, and 0 removes it.
TEST(CodePage, GetAcpFollowsTheLocaleUnlessATestSetsIt) {
    {
        ScopedEnvironment all("LC_ALL", nullptr);
        ScopedEnvironment ctype("LC_CTYPE", "");
        ScopedEnvironment lang("LANG", "ru_RU.UTF-8");
        EXPECT_EQ(GetACP(), 1251u);
        // Declared last, this object is destroyed first at the closing brace, so LC_ALL is back to
        // unset before `all` restores what it saved.
        ScopedEnvironment allSet("LC_ALL", "pl_PL.UTF-8"); // takes precedence
        EXPECT_EQ(GetACP(), 1250u);

        platform::setCodePageForTesting(1253);
        EXPECT_EQ(GetACP(), 1253u);
        platform::setCodePageForTesting(0);
        EXPECT_EQ(GetACP(), 1250u);
    }
    // With all three variables unset the locale gives nothing, and the default 1252 applies.
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment ctype("LC_CTYPE", nullptr);
    ScopedEnvironment lang("LANG", nullptr);
    EXPECT_EQ(GetACP(), 1252u);
}

// The first call has a null buffer and size 0, so it only reports the length. The '#' fill makes
// any unit the second call fails to write show up in the comparison.
std::u16string toWide(UINT codePage, const std::string& bytes) {
    const int needed =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string units(static_cast<size_t>(needed), u'#');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                  units.data(), needed),
              needed);
    return units;
}

TEST(CodePage, MultiByteToWideCharUsesTheNamedTable) {
    platform::setCodePageForTesting(1250);
    // CP_ACP resolves to the override 1250 here. Every other call names its code page and uses
    // that page's own table whatever the override is.
    EXPECT_EQ(toWide(CP_ACP, "a\xB9\x80"), u"a\u0105\u20AC");
    EXPECT_EQ(toWide(1251, "\xC0\xFF"), u"\u0410\u044F");
    EXPECT_EQ(toWide(20866, "\xFB"), u"\u0428");
    EXPECT_EQ(toWide(21866, "\xAD"), u"\u0491");
    EXPECT_EQ(toWide(28591, "\xB1\xFF"), u"\u00B1\u00FF");
    EXPECT_EQ(toWide(28592, "\xB1"), u"\u0105");
    EXPECT_EQ(toWide(38598, "\xE0"), u"\u05D0");
    EXPECT_EQ(toWide(28606, "\xA4"), u"\u20AC");
    platform::setCodePageForTesting(0);
}

TEST(CodePage, MultiByteToWideCharFollowsWin32Conventions) {
    platform::setCodePageForTesting(1252);
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // -1: the terminator is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    // Too small: fails and writes nothing.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Four units are needed and only three fit, so the call returns 0. The untouched first unit
    // shows that nothing was written, not even a prefix.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", 4, buffer, 3), 0);
    EXPECT_EQ(buffer[0], u'#');
    // Bad arguments and unknown code pages.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, buffer, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 0, buffer, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -2, buffer, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 2, buffer, -1), 0);
    EXPECT_EQ(MultiByteToWideChar(437, 0, "ab", 2, buffer, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "ab", 2, buffer, 8), 0);
    platform::setCodePageForTesting(4242); // a code page without a table
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 2, buffer, 8), 0);
    platform::setCodePageForTesting(0);
}

TEST(CodePage, WideCharToMultiByteMarksMissingCharacters) {
    platform::setCodePageForTesting(1250);
    char buffer[8];
    // Starting at -1, which is neither TRUE nor FALSE, proves that the call stores FALSE itself
    // when every character maps.
    BOOL usedDefault = -1;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u0105", -1, buffer, 8, nullptr, &usedDefault), 3);
    EXPECT_EQ(std::string(buffer), "a\xB9");
    EXPECT_EQ(usedDefault, FALSE);

    // U+00E0 has no byte in 1250, so the default '?' takes its place and usedDefault turns TRUE.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E0x", 2, buffer, 8, nullptr, &usedDefault), 2);
    EXPECT_EQ(std::string(buffer, 2), "?x");
    EXPECT_EQ(usedDefault, TRUE);
    // A caller-supplied default replaces '?', and a null usedDefault pointer is allowed.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u00E0\u0105", 2, buffer, 8, "_", nullptr), 2);
    EXPECT_EQ(std::string(buffer, 2), "\xE0_");
    EXPECT_EQ(WideCharToMultiByte(28591, 0, u"\u00FF\u0100", 2, buffer, 8, "*", &usedDefault), 2);
    EXPECT_EQ(std::string(buffer, 2), "\xFF*");
    EXPECT_EQ(usedDefault, TRUE);

    // With an explicit length no terminator is added, so the size query gives 4. The next call,
    // with room for only 3 bytes, fails and leaves the buffer as it was.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", 4, nullptr, 0, nullptr, nullptr), 4);
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", 4, buffer, 3, nullptr, nullptr), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, 2, buffer, 8, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(850, 0, u"ab", 2, buffer, 8, nullptr, nullptr), 0);
    platform::setCodePageForTesting(0);
}

} // namespace

// Whole strings go through the override's table both ways. A character the table lacks becomes
// '?', and an empty string stays empty.
TEST(CodePage, WholeTextsThroughTheSystemCodePage) {
    platform::setCodePageForTesting(1250);
    EXPECT_EQ(platform::toSystemCodePage(u"Łódź €"), "\xA3\xF3\x64\x9F \x80");
    EXPECT_EQ(platform::fromSystemCodePage("\xA3\xF3\x64\x9F \x80"), u"Łódź €");
    EXPECT_EQ(platform::toSystemCodePage(u"日"), "?");
    EXPECT_EQ(platform::toSystemCodePage(u""), "");
    EXPECT_EQ(platform::fromSystemCodePage(""), u"");
    platform::setCodePageForTesting(0);
}
