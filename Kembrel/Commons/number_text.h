// Lenient number parsing and locale-independent number text. Conversions of text to numbers
// never fail: what has no digits reads as 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kembrel {

// The digits of `text`, plus a "-" when it comes before any kept digit: "a-12-3" -> "-123".
std::string CleanIntString(std::string_view text);
// The value of CleanIntString (text); 0 when it is empty, "-" alone or out of 64-bit range.
std::int64_t CleanStrToInt64(std::string_view text);
// The low 32 bits of CleanStrToInt64 (text): "4294967295" -> -1, "4294967296" -> 0.
std::int32_t CleanStrToInt(std::string_view text);

// The user's decimal and thousands separators (8-bit texts, usually one character each).
struct NumberFormat {
    std::string decimalSeparator;
    std::string thousandSeparator;
};
// The user locale's separators, read once from the environment (LC_NUMERIC, LC_ALL, LANG).
NumberFormat UserNumberFormat();
// Replaces the user locale's separators (tests, or a program that reads them elsewhere).
void SetUserNumberFormat(const NumberFormat& format);

// The localised texts that FormatNumber uses when told not to use the locale; answers "" when
// no lookup is set. The language services set it.
using LocalizedTextLookup =
    std::function<std::string(const std::string& section, const std::string& key)>;
void SetLocalizedTextLookup(LocalizedTextLookup lookup);

// The characters of `text` that are the user's decimal separator, "-" or digits.
std::string CleanFloatStringLocale(std::string_view text);
// The value of CleanFloatStringLocale (text) read with the user's decimal separator; 0 when it
// is not a plain number ("1-2", "1.2.3", "-").
double StrToFloatLocale(std::string_view text);
// "." as decimal mark, an optional exponent after "e" or "E": "2.5E3" -> 2500, "3,5" -> 35.
double CleanStrToFloat(std::string_view text);
// "." as decimal mark, an optional exponent, each digit group read as a whole number (in 64 bits,
// or as decimal text when it is longer).
double ParseDotNumber(std::string_view text);

// Display text: the general format with 15 significant digits when `decimals` is negative,
// otherwise grouped thousands with `decimals` decimals. With `useLocale` false the separators
// are the first characters of the NUMBERS texts (a blank when a text is empty). "+" in front of
// values above 0 when `plusSign` is set.
std::string FormatNumber(double x, int decimals, bool useLocale, bool plusSign);
// Number text with "." as decimal mark and no grouping whatever the locale: 1234.5 -> "1234.5",
// 0.00001 -> "1E-5"; with decimals 2, 1234.5 -> "1234.50".
std::string FloatToDotStr(double x, int decimals);
// printf-style "%f" (negative decimals) or "%.<decimals>f" with "." as decimal mark.
std::string FormatFixed(double x, int decimals);
// Halves away from zero; negative decimals count as 0, and more decimals than a double holds
// leave x as it is.
double RoundTo(double x, int decimals);

} // namespace kembrel
