/*
 * Tests the number and text helpers. Before each test the fixture sets a user format with a dot
 * decimal and comma grouping. Afterwards it restores that format and clears any localized-text
 * lookup. Parsing tolerates stray characters and overflow in the ways the case tables record.
 * Output is checked in the dot form, which must not depend on the user format, and in the display
 * form, which follows it.
 */
#include "Kembrel/Commons/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kembrel;

namespace {

// Sets the user's separators for one test and restores the dot format afterwards.
class NumberTextTest : public ::testing::Test {
protected:
    void SetUp() override { SetUserNumberFormat({".", ","}); }
    void TearDown() override {
        SetUserNumberFormat({".", ","});
        // The lookup is cleared so that a lookup installed by one test cannot supply separators to
        // the next.
        SetLocalizedTextLookup({});
    }
};

} // namespace

TEST_F(NumberTextTest, IntegerTexts) {
    const struct {
        const char* text;
        const char* clean;
        std::int32_t value;
    } cases[] = {
        {"a-12-3", "-123", -123},
        {"1-2", "12", 12},
        {"--5", "-5", -5},
        {"", "", 0},
        {"-", "-", 0},
        {"42 mm", "42", 42},
        {"4294967296", "4294967296", 0},
        {"4294967295", "4294967295", -1},
        {"1.5", "15", 15},
        {"99999999999999999999", "99999999999999999999", 0},
    };
    // A minus is kept only before the first digit, and everything else but digits is dropped.
    // CleanStrToInt then wraps to 32 bits: 4294967295 becomes -1 and 4294967296 becomes 0. A text
    // too long for 64 bits also gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(CleanIntString(c.text), c.clean) << c.text;
        EXPECT_EQ(CleanStrToInt(c.text), c.value) << c.text;
    }
    // The 64-bit parse accepts the minimum value exactly, but one past the maximum gives 0.
    EXPECT_EQ(CleanStrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(CleanStrToInt64("9223372036854775808"), 0);
}

TEST_F(NumberTextTest, FloatTexts) {
    const struct {
        const char* text;
        double clean;
        double dot;
    } cases[] = {
        {"3.5", 3.5, 3.5},
        {"3,5", 35, 35},
        {"2.5E3", 2500, 2500},
        {"-1.5e-1", -0.15, -0.15},
        {"-0.5", -0.5, -0.5},
        {"1.25e1", 12.5, 12.5},
        {"0.05", 0.05, 0.05},
        {"", 0, 0},
        {"-", 0, 0},
        {".5", 0.5, 0.5},
        {"5.", 5, 5},
        {"1.2.3", 0, 1.023},
        {"1-2", 0, 12},
        {"12 mm", 12, 12},
        {"0e999", 0, 0},
        // Digit groups beyond 32 bits keep their value.
        {"0.1234567891234", 0.1234567891234, 0.1234567891234},
        {"3000000000.5", 3000000000.5, 3000000000.5},
        // Groups too long for 64 bits keep their value too, not 0.
        {"0.12345678901234567890", 0.1234567890123456789, 0.1234567890123456789},
        {"12345678901234567890.5", 12345678901234567890.5, 12345678901234567890.5},
        {"0.5000000000000000000000000", 0.5, 0.5},
    };
    // CleanStrToFloat reads a second dot or a stray minus as 0. ParseDotNumber reads past them,
    // taking 1.2.3 as 1.023. Both accept exponents and keep the value of digit runs longer than 64
    // bits.
    for (const auto& c : cases) {
        EXPECT_NEAR(CleanStrToFloat(c.text), c.clean, 1e-12) << c.text;
        EXPECT_NEAR(ParseDotNumber(c.text), c.dot, 1e-12) << c.text;
    }
    // With a comma decimal, CleanStrToFloat still treats the dot as the decimal and drops the
    // comma. StrToFloatLocale follows the user format and drops the dot instead.
    SetUserNumberFormat({",", "."});
    EXPECT_EQ(CleanStrToFloat("3.5"), 3.5);
    EXPECT_EQ(CleanStrToFloat("3,5"), 35);
    EXPECT_EQ(StrToFloatLocale("x3,25"), 3.25);
    EXPECT_EQ(StrToFloatLocale("3.25"), 325);
}

TEST_F(NumberTextTest, DotTextsWhateverTheLocale) {
    const struct {
        double x;
        int decimals;
        const char* text;
    } cases[] = {
        {1234.5, -1, "1234.5"},
        {-0.25, -1, "-0.25"},
        {0.00001, -1, "1E-5"},
        {1234.5, 2, "1234.50"},
        {1234567.891, 2, "1234567.89"},
        {0, -1, "0"},
        {1e15, -1, "1E15"},
        {123456789012345.0, -1, "123456789012345"},
        {0.0001, -1, "0.0001"},
        {1.0 / 3, -1, "0.333333333333333"},
        {-2.5e-7, -1, "-2.5E-7"},
        {0.125, 2, "0.13"},
        {-0.001, 2, "0.00"},
        {999.996, 2, "1000.00"},
        {2.0, 0, "2"},
    };
    // Every case has to give the same text under all three user formats. With -1 decimals the
    // shortest form is used, switching to exponent form for 1E-5 and for 1E15. A fixed count
    // rounds, so 999.996 at 2 gives 1000.00 and -0.001 loses its sign.
    for (const NumberFormat& format :
         {NumberFormat{".", ","}, NumberFormat{",", "."}, NumberFormat{",", " "}}) {
        SetUserNumberFormat(format);
        for (const auto& c : cases)
            EXPECT_EQ(FloatToDotStr(c.x, c.decimals), c.text)
                << c.x << " " << c.decimals << " in " << format.decimalSeparator;
    }
}

TEST_F(NumberTextTest, DisplayTexts) {
    SetUserNumberFormat({",", "."});
    EXPECT_EQ(FormatNumber(1234567.891, 2, true, false), "1.234.567,89");
    EXPECT_EQ(FormatNumber(-1234.5, -1, true, true), "-1234,5");
    EXPECT_EQ(FormatNumber(0, 2, true, true), "0,00");

    // Without the locale the separators come from the language texts, a blank for an empty one.
    EXPECT_EQ(FormatNumber(1234.5, 2, false, true), "+1 234 50");
    // The lookup answers ",x" for the decimal separator and "." for the others. Only the first
    // character is used, so the display text gets "," as its decimal.
    SetLocalizedTextLookup([](const std::string& section, const std::string& key) {
        EXPECT_EQ(section, "NUMBERS");
        return std::string(key == "DecimalSeparator" ? ",x" : ".");
    });
    EXPECT_EQ(FormatNumber(1234.5, 2, false, true), "+1.234,50");
}

TEST_F(NumberTextTest, FixedAndRounding) {
    // With -1 decimals, FormatFixed gives six decimals.
    EXPECT_EQ(FormatFixed(12.5, -1), "12.500000");
    EXPECT_EQ(FormatFixed(-0.125, 2), "-0.12"); // printf's own rounding of an exact half
    EXPECT_EQ(FormatFixed(3.0, 0), "3");

    // Halves that are exact in binary round away from zero: 2.25 gives 2.3 and -2.5 gives -3.
    EXPECT_EQ(RoundTo(2.25, 1), 2.3);
    EXPECT_EQ(RoundTo(-2.5, 0), -3);
    EXPECT_EQ(RoundTo(1.005, 2), 1.0); // 1.005 is stored below itself
    EXPECT_EQ(RoundTo(2.5, -3), 3);    // negative decimals count as 0, not as a huge power
    EXPECT_FALSE(std::isnan(RoundTo(1.5, -1)));
    // More decimals than a double holds leave the value as it is, rather than making it NaN
    // or infinite.
    EXPECT_EQ(RoundTo(1.5, 400), 1.5);
    EXPECT_EQ(RoundTo(0.0, 400), 0.0);
    EXPECT_EQ(RoundTo(-1e300, 10), -1e300);
}
