// The one-byte charset codes, their names, and the single-byte tables behind them. One set of
// tables serves the whole system: the text conversion library and the platform's code page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textconv {

// Codes with a meaning of their own; 2 to 11 and 13 to 27 are table charsets.
constexpr uint8_t kCharsetSystem = 0; // the system code page (towards UTF-16: the default)
constexpr uint8_t kCharsetIso8859_1 = 1;
constexpr uint8_t kCharsetDefault = 2; // ISO-8859-2
constexpr uint8_t kCharsetUtf8 = 12;
constexpr uint8_t kCharsetLast = 27;

// UTF-16 units of the bytes 0x80 to 0xFF; bytes below 0x80 stand for themselves in every set.
using SingleByteTable = std::array<char16_t, 128>;

// The table of a charset code; null for codes without one (0, 1, 12 and above 27).
const SingleByteTable* singleByteTable(uint8_t code);

// Name -> code after lower-casing and trimming blanks and control characters; 0 when unknown.
uint8_t charsetToCode(std::string_view name);
// Code -> canonical name; "0" for 0 and codes above 27.
std::string_view codeToCharset(uint8_t code);
// The code of the first MIME encoded-word marker ("=?name?") of a fixed list that the text
// holds anywhere; 0 for none or for a text shorter than 9 characters after trimming.
uint8_t findCharset(std::string_view text);

// Bytes -> UTF-16 for code 1 (byte value = unit) and the table codes; nothing for other codes,
// whose conversion is the system code page's.
std::optional<std::u16string> decodeSingleByte(std::string_view bytes, uint8_t code);

struct SingleByteText {
    std::string bytes;
    bool complete; // every unit had a byte of its own; the others became '?'
};
// UTF-16 -> bytes for code 1 and the table codes; nothing for other codes.
std::optional<SingleByteText> encodeSingleByte(std::u16string_view units, uint8_t code,
                                               char replacement = '?');

// Table-level conversions, for callers that hold a table (the platform's code page).
std::u16string decodeWithTable(std::string_view bytes, const SingleByteTable& table);
SingleByteText encodeWithTable(std::u16string_view units, const SingleByteTable& table,
                               char replacement = '?');

} // namespace textconv
