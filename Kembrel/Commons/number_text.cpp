/*
 * Converts between numbers and text. Parsing is lenient: input is filtered down to digits, signs,
 * separators and an exponent, and anything that still is not a plain number reads as 0 instead of
 * failing. Formatting first builds a Decimal, the 17 significant digits and exponent that
 * decimalOf takes from std::to_chars. roundTo cuts it to 15 digits or to the requested decimals,
 * and formatGeneral or formatGrouped then lays the digits out with a NumberFormat's separators.
 * The user's separators come from the environment on the first call to UserNumberFormat and stay
 * in a static slot until SetUserNumberFormat replaces them; FormatNumber can instead take them
 * from the lookup that SetLocalizedTextLookup installs.
 */
#include "Kembrel/Commons/number_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>
#include <optional>

namespace kembrel {

namespace {

// Empty until UserNumberFormat fills it from the environment or SetUserNumberFormat sets it; the
// function-local static is built on first use.
std::optional<NumberFormat>& userFormatSlot() {
    static std::optional<NumberFormat> format;
    return format;
}

// Holds an empty std::function until SetLocalizedTextLookup installs one, so FormatNumber tests it
// before calling it.
LocalizedTextLookup& lookupSlot() {
    static LocalizedTextLookup lookup;
    return lookup;
}

NumberFormat environmentNumberFormat() {
    // "." and "," stay in place when newlocale fails, so there is always a format to return.
    NumberFormat format{".", ","};
    // A locale of its own, so the program's current C locale is neither read nor changed.
    if (locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        format.decimalSeparator = ::nl_langinfo_l(RADIXCHAR, locale);
        format.thousandSeparator = ::nl_langinfo_l(THOUSEP, locale);
        ::freelocale(locale);
    }
    // Guarantees a decimal separator. The thousands separator may stay empty, and formatGrouped
    // then writes the integer digits without grouping.
    if (format.decimalSeparator.empty()) format.decimalSeparator = '.';
    return format;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal digits of a finite, non-zero |x| and the power of ten of the first one, so that
// |x| = d0.d1d2... x 10^exponent; 17 significant digits identify every double.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal decimalOf(double x) {
    char buffer[64];
    // Precision 16 after the point gives 17 significant digits: 1234.5 is written
    // "1.2345000000000000e+03", which yields digits "12345000000000000" and exponent 3, since the
    // isDigit filter skips the point.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                      std::chars_format::scientific, 16);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    Decimal decimal;
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (isDigit(c)) decimal.digits += c;
    // from_chars accepts a leading "-" but not "+", so the "+" of a positive exponent is stepped
    // over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    decimal.exponent);
    return decimal;
}

// Keeps `count` significant digits, halves rounded away from zero; no digits left means zero.
void roundTo(Decimal& decimal, int count) {
    if (count >= static_cast<int>(decimal.digits.size())) return;
    // A negative count means even the first digit lies below the last wanted place, so the value
    // rounds to zero: 0.03 with 0 decimals gives count -1.
    if (count < 0) {
        decimal.digits.clear();
        return;
    }
    // Only the first dropped digit decides. For "1235" cut to 3 digits, '5' rounds up to "124";
    // because the digits are of the magnitude, this rounds halves away from zero.
    const bool up = decimal.digits[static_cast<std::size_t>(count)] >= '5';
    decimal.digits.resize(static_cast<std::size_t>(count));
    if (!up) return;
    int i = count - 1;
    while (i >= 0 && decimal.digits[static_cast<std::size_t>(i)] == '9')
        decimal.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++decimal.digits[static_cast<std::size_t>(i)];
    } else {
        decimal.digits.insert(decimal.digits.begin(), '1');
        decimal.digits.pop_back();
        // With count 0 the insert and pop leave nothing. For example, 0.7 with 0 decimals has
        // exponent -1 and ends as "1" with exponent 0.
        if (decimal.digits.empty()) decimal.digits = '1';
        ++decimal.exponent;
    }
}

bool isZero(const Decimal& decimal) {
    // An empty digit string, which is what rounding to nothing leaves, counts as zero too.
    return decimal.digits.find_first_not_of('0') == std::string::npos;
}

// The digit standing for 10^power.
char digitAt(const Decimal& decimal, int power) {
    // With digits "12345" and exponent 3, power 3 gives index 0 ('1') and power -1 gives index 4
    // ('5'); places outside the digits read '0'.
    const int index = decimal.exponent - power;
    if (index < 0 || index >= static_cast<int>(decimal.digits.size())) return '0';
    return decimal.digits[static_cast<std::size_t>(index)];
}

std::string specialText(double x) {
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

// Shortest text with at most 15 significant digits; scientific below 1E-4 and from 1E15 on,
// with the exponent written without "+" and without leading zeros.
std::string formatGeneral(double x, const NumberFormat& format) {
    if (!std::isfinite(x)) return specialText(x);
    if (x == 0) return "0";
    Decimal decimal = decimalOf(x);
    roundTo(decimal, 15);
    // Trailing zeros are stripped after rounding, so 0.1 written as "10000000000000000" comes out
    // as "1".
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0')
        decimal.digits.pop_back();
    const std::string sign = x < 0 ? "-" : "";
    // The exponent is taken after rounding: 999999999999999.9 rounds to "1" with exponent 15 and
    // is written "1E15".
    const int e = decimal.exponent;
    if (e < -4 || e >= 15) {
        std::string text = sign + decimal.digits.substr(0, 1);
        if (decimal.digits.size() > 1) text += format.decimalSeparator + decimal.digits.substr(1);
        return text + "E" + (e < 0 ? "-" : "") + std::to_string(std::abs(e));
    }
    std::string integer;
    // For 0.001234 (e = -3) the integer part is the single digit at power 0, "0". The fraction
    // runs from power -1 down to the last kept digit's power (-6), giving "001234".
    for (int power = std::max(e, 0); power >= 0; --power)
        integer += digitAt(decimal, power);
    std::string fraction;
    const int lowest = e - static_cast<int>(decimal.digits.size()) + 1;
    for (int power = -1; power >= lowest; --power)
        fraction += digitAt(decimal, power);
    return sign + integer + (fraction.empty() ? "" : format.decimalSeparator + fraction);
}

// Grouped thousands and exactly `decimals` decimals, from at most 15 significant digits;
// values from 1E15 on fall back to the general format.
std::string formatGrouped(double x, int decimals, const NumberFormat& format) {
    if (!std::isfinite(x)) return specialText(x);
    Decimal decimal;
    if (x != 0) {
        decimal = decimalOf(x);
        if (decimal.exponent >= 15) return formatGeneral(x, format);
        // Keeps the integer digits plus `decimals` more, capped at 15. For 1234.567 with 2
        // decimals, count 6 rounds "1234567..." to "123457", written as "1,234.57".
        roundTo(decimal, std::min(15, decimal.exponent + 1 + decimals));
    }
    std::string integer;
    // Empty digits come from x == 0 or from rounding to nothing, and both give a lone "0" integer
    // part.
    const int top = decimal.digits.empty() ? 0 : std::max(decimal.exponent, 0);
    for (int power = top; power >= 0; --power) {
        integer += digitAt(decimal, power);
        // A separator follows each digit whose power is a non-zero multiple of 3: 1234567 gives
        // "1" "," "234" "," "567".
        if (power > 0 && power % 3 == 0) integer += format.thousandSeparator;
    }
    // The sign is written only when something non-zero survives rounding, so -0.001 with 2
    // decimals gives "0.00".
    std::string text = (x < 0 && !isZero(decimal)) ? "-" + integer : integer;
    if (decimals > 0) {
        text += format.decimalSeparator;
        for (int power = -1; power >= -decimals; --power)
            text += digitAt(decimal, power);
    }
    return text;
}

// The first character of an 8-bit text that may hold UTF-8; a blank when the text is empty.
std::string firstCharacter(const std::string& text) {
    if (text.empty()) return " ";
    std::size_t length = 1;
    // UTF-8 continuation bytes have the form 10xxxxxx, so a lead byte and its continuation bytes
    // are kept together as one character.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(0, length);
}

// "-"? digits ["." digits], with at least one digit; anything else is not a number.
std::optional<double> parsePlain(std::string_view text) {
    bool digits = false;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (!(c == '-' && i == 0)) {
            return std::nullopt;
        }
    }
    // Text with no digit, including empty text, ends here, which keeps the front() calls below on
    // a non-empty view.
    if (!digits) return std::nullopt;
    const std::string_view body = text.front() == '-' ? text.substr(1) : text;
    std::string normalised;
    // ".5" becomes "0.5" and "5." becomes "5" before the text reaches from_chars.
    if (body.front() == '.') normalised = '0';
    normalised += body;
    if (normalised.back() == '.') normalised.pop_back();
    double value = 0;
    // The result is ignored. When from_chars fails, for example on a value beyond the range of a
    // double, it leaves value unmodified at 0.
    std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
    return text.front() == '-' ? -value : value;
}

double timesPowerOfTen(double value, std::int32_t exponent) {
    // 0 x 10^big stays 0 rather than becoming a NaN.
    if (value == 0) return value;
    // std::pow may overflow to infinity, which gives an infinite result for any non-zero value.
    return value * std::pow(10.0, exponent);
}

// The value of the digits (and sign) that CleanIntString keeps, times 10^-shift. A group too
// long for 64 bits is read as a decimal text rather than dropped; one beyond the range of a
// double reads as 0, as text that is no number does.
double digitGroupValue(std::string_view text, std::size_t shift) {
    const std::string clean = CleanIntString(text);
    std::int64_t whole = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), whole);
    // The whole clean text must be read as one 64-bit integer. For example, "25" with shift 3
    // gives 25 / 1000 = 0.025.
    if (error == std::errc() && end == clean.data() + clean.size())
        return shift == 0 ? static_cast<double>(whole)
                          : static_cast<double>(whole) / std::pow(10.0, static_cast<double>(shift));
    // An empty clean text or a lone "-" reads as 0.
    if (clean.find_first_of("0123456789") == std::string::npos) return 0;
    // A group longer than 64 bits, such as 25 digits with shift 2, is read as "<digits>e-2" by the
    // floating-point parser.
    const std::string scaled = clean + "e-" + std::to_string(shift);
    double value = 0;
    const auto parsed = std::from_chars(scaled.data(), scaled.data() + scaled.size(), value);
    return parsed.ec == std::errc() ? value : 0;
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower;
}

std::string_view trimmed(std::string_view text) {
    // Strips bytes up to 32, that is, spaces and control characters, from both ends.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string CleanIntString(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (isDigit(c))
            result += c;
        else if (c == '-' && result.empty())
            result = '-';
    }
    return result;
}

std::int64_t CleanStrToInt64(std::string_view text) {
    const std::string clean = CleanIntString(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // Empty text, a lone "-" and values past 64 bits, such as "9223372036854775808", all give 0.
    if (error != std::errc() || end != clean.data() + clean.size()) return 0;
    return value;
}

std::int32_t CleanStrToInt(std::string_view text) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(CleanStrToInt64(text)));
}

NumberFormat UserNumberFormat() {
    std::optional<NumberFormat>& slot = userFormatSlot();
    // The first call reads the environment; later calls return a copy of what is cached in the
    // slot.
    if (!slot) slot = environmentNumberFormat();
    return *slot;
}

void SetUserNumberFormat(const NumberFormat& format) {
    userFormatSlot() = format;
}

void SetLocalizedTextLookup(LocalizedTextLookup lookup) {
    lookupSlot() = std::move(lookup);
}

std::string CleanFloatStringLocale(std::string_view text) {
    const std::string separator = UserNumberFormat().decimalSeparator;
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        // The separator is matched as a whole before the character filter, so a "," separator
        // survives although "," alone is filtered out: "1.234,5 kg" becomes "1234,5".
        if (!separator.empty() && text.substr(i).starts_with(separator)) {
            result += separator;
            i += separator.size();
            continue;
        }
        if (isDigit(text[i]) || text[i] == '-') result += text[i];
        ++i;
    }
    return result;
}

double StrToFloatLocale(std::string_view text) {
    const std::string separator = UserNumberFormat().decimalSeparator;
    const std::string clean = CleanFloatStringLocale(text);
    std::string plain;
    for (std::size_t i = 0; i < clean.size();) {
        // The user's separator becomes "." so parsePlain's grammar applies. With "," as separator,
        // "1.234,5" reads 1234.5; with "." as separator, "1,5" reads 15.
        if (!separator.empty() && std::string_view(clean).substr(i).starts_with(separator)) {
            plain += '.';
            i += separator.size();
        } else {
            plain += clean[i++];
        }
    }
    return parsePlain(plain).value_or(0.0);
}

double CleanStrToFloat(std::string_view text) {
    // Lowercasing lets one find() catch both "e" and "E"; only the text before the first one is
    // the mantissa.
    const std::string lower = asciiLower(text);
    const std::size_t e = lower.find('e');
    const std::string_view mantissa = std::string_view(lower).substr(0, e);
    // Keeping "." where the user's separator would stand and parsing with "." reads the same
    // value as going through the locale, without depending on it.
    std::string plain;
    for (char c : mantissa)
        if (isDigit(c) || c == '-' || c == '.') plain += c;
    double value = parsePlain(plain).value_or(0.0);
    // An exponent needs something after the "e", so "1e" reads 1. The exponent text goes through
    // CleanStrToInt, so "e-2" scales by 10^-2.
    if (e != std::string::npos && e + 1 < lower.size())
        value = timesPowerOfTen(value, CleanStrToInt(std::string_view(lower).substr(e + 1)));
    return value;
}

double ParseDotNumber(std::string_view text) {
    if (text.empty()) return 0;
    // Only a "-" at the very front sets the sign; the digit groups are then read without it.
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return 0;
    const std::string lower = asciiLower(text);
    const std::size_t e = lower.find('e');
    const std::string_view mantissa = std::string_view(lower).substr(0, e);
    const std::size_t point = mantissa.find('.');
    const std::string_view integer = trimmed(mantissa.substr(0, point));
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : trimmed(mantissa.substr(point + 1));
    // The groups are read separately. For "12.050e2", the integer group gives 12 and the fraction
    // "050" gives 50 / 10^3 = 0.05, so the sum 12.05 scales to 1205. The shift is the trimmed
    // group's length in characters.
    double value = integer.empty() ? 0.0 : digitGroupValue(integer, 0);
    if (!fraction.empty()) value += digitGroupValue(fraction, fraction.size());
    if (e != std::string::npos && e + 1 < lower.size())
        value = timesPowerOfTen(value, CleanStrToInt(std::string_view(lower).substr(e + 1)));
    return negative ? -value : value;
}

std::string FormatNumber(double x, int decimals, bool useLocale, bool plusSign) {
    NumberFormat format;
    if (useLocale) {
        format = UserNumberFormat();
    } else {
        const LocalizedTextLookup& lookup = lookupSlot();
        format.decimalSeparator =
            firstCharacter(lookup ? lookup("NUMBERS", "DecimalSeparator") : "");
        format.thousandSeparator =
            firstCharacter(lookup ? lookup("NUMBERS", "ThousandSeparator") : "");
    }
    std::string text = decimals < 0 ? formatGeneral(x, format) : formatGrouped(x, decimals, format);
    // Only values above 0 get the "+", so 0 and NaN never get one.
    if (x > 0 && plusSign) text.insert(text.begin(), '+');
    return text;
}

std::string FloatToDotStr(double x, int decimals) {
    const NumberFormat format = UserNumberFormat();
    const std::string text =
        decimals < 0 ? formatGeneral(x, format) : formatGrouped(x, decimals, format);
    std::string result;
    // The decimal separator becomes "." and every other character except digits, "-" and "e"/"E"
    // is dropped, grouping included. With "," decimals and "." thousands, "1.234,5" becomes
    // "1234.5".
    for (std::size_t i = 0; i < text.size();) {
        if (!format.decimalSeparator.empty() &&
            std::string_view(text).substr(i).starts_with(format.decimalSeparator)) {
            result += '.';
            i += format.decimalSeparator.size();
            continue;
        }
        const char c = text[i++];
        if (isDigit(c) || c == '-' || c == 'e' || c == 'E') result += c;
    }
    return result;
}

std::string FormatFixed(double x, int decimals) {
    const int precision = decimals < 0 ? 6 : decimals;
    // The 400 extra bytes hold the 309 integer digits of the largest double, plus sign and point.
    std::string text(static_cast<std::size_t>(precision) + 400, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), x,
                                      std::chars_format::fixed, precision);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

double RoundTo(double x, int decimals) {
    const double p = std::pow(10.0, std::max(decimals, 0));
    // Rounding the magnitude sends halves away from zero: -1.25 with 1 decimal gives 12.5 + 0.5 =
    // 13, then 1.3, then -1.3.
    const double scaled = std::fabs(x) * p + 0.5;
    // Past what a double holds the value has no more decimals to lose; going on would give
    // infinity or NaN.
    if (!std::isfinite(scaled)) return x;
    const double r = std::floor(scaled) / p;
    return x < 0 ? -r : r;
}

} // namespace kembrel
