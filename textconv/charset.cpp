#include "textconv/charset.h"

#include <algorithm>

namespace textconv {

namespace {

constexpr std::string_view kNames[kCharsetLast + 1] = {
    "0",           "ISO-8859-1",  "ISO-8859-2",   "Windows1258", "Windows1257", "Windows1256",
    "Windows1255", "Windows1254", "Windows1253",  "Windows1252", "Windows1251", "Windows1250",
    "UTF-8",       "KOI8-R",      "KOI8-U",       "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",
    "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8-I", "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11",
    "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",  "ISO-8859-16"};

struct NamedCode {
    std::string_view name;
    uint8_t code;
};

// Accepted names in the order they are compared; the first equal one decides.
constexpr NamedCode kAcceptedNames[] = {
    {"iso-8859-1", 1},   {"utf-8", 12},        {"utf8", 12},        {"iso-8859-2", 2},
    {"windows1250", 11}, {"windows-1250", 11}, {"windows1251", 10}, {"windows-1251", 10},
    {"windows1252", 9},  {"windows-1252", 9},  {"windows1253", 8},  {"windows-1253", 8},
    {"windows1254", 7},  {"windows-1254", 7},  {"windows1255", 6},  {"windows-1255", 6},
    {"windows1256", 5},  {"windows-1256", 5},  {"windows1257", 4},  {"windows-1257", 4},
    {"windows1258", 3},  {"windows-1258", 3},  {"koi8", 13},        {"koi8-r", 13},
    {"koi8-u", 14},      {"iso-8859-3", 15},   {"iso-8859-4", 16},  {"iso-8859-5", 17},
    {"iso-8859-6", 18},  {"iso-8859-7", 19},   {"iso-8859-8", 20},  {"iso-8859-8-i", 20},
    {"iso-8859-9", 21},  {"iso-8859-10", 22},  {"iso-8859-11", 23}, {"iso-8859-13", 24},
    {"iso-8859-14", 25}, {"iso-8859-15", 26},  {"iso-8859-16", 27}};

// Encoded-word markers in search order; the list order decides, not the place in the text.
constexpr NamedCode kMarkers[] = {
    {"=?iso-8859-1?", 1},   {"=?utf-8?", 12},        {"=?utf8?", 12},
    {"=?iso-8859-2?", 2},   {"=?windows1250?", 11},  {"=?windows1251?", 10},
    {"=?windows1252?", 9},  {"=?windows1253?", 8},   {"=?windows1254?", 7},
    {"=?windows1255?", 6},  {"=?windows1256?", 5},   {"=?windows1257?", 4},
    {"=?windows1258?", 3},  {"=?windows-1250?", 11}, {"=?windows-1251?", 10},
    {"=?windows-1252?", 9}, {"=?windows-1253?", 8},  {"=?windows-1254?", 7},
    {"=?windows-1255?", 6}, {"=?windows-1256?", 5},  {"=?windows-1257?", 4},
    {"=?windows-1258?", 3}, {"=?iso-8859-3?", 15},   {"=?iso-8859-4?", 16},
    {"=?iso-8859-5?", 17},  {"=?iso-8859-6?", 18},   {"=?iso-8859-7?", 19},
    {"=?iso-8859-8?", 20},  {"=?iso-8859-8-i?", 20}, {"=?iso-8859-9?", 21},
    {"=?iso-8859-10?", 22}, {"=?iso-8859-11?", 23},  {"=?iso-8859-13?", 24},
    {"=?iso-8859-14?", 25}, {"=?iso-8859-15?", 26},  {"=?iso-8859-16?", 27},
    {"=?koi8?", 13},        {"=?koi8-r?", 13},       {"=?koi8-u?", 14}};

constexpr size_t kShortestMarkedText = 9;

// Lower-cased (ASCII) with leading and trailing blanks and control characters removed.
std::string normalised(std::string_view text) {
    const auto keep = [](char c) { return static_cast<unsigned char>(c) > 0x20; };
    const auto first = std::find_if(text.begin(), text.end(), keep);
    const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
    std::string result(first, first < last ? last : first);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace

uint8_t charsetToCode(std::string_view name) {
    const std::string wanted = normalised(name);
    for (const NamedCode& accepted : kAcceptedNames) {
        if (accepted.name == wanted) return accepted.code;
    }
    return 0;
}

std::string_view codeToCharset(uint8_t code) {
    return code <= kCharsetLast ? kNames[code] : kNames[0];
}

uint8_t findCharset(std::string_view text) {
    const std::string haystack = normalised(text);
    if (haystack.size() < kShortestMarkedText) return 0;
    for (const NamedCode& marker : kMarkers) {
        if (haystack.find(marker.name) != std::string::npos) return marker.code;
    }
    return 0;
}

std::u16string decodeWithTable(std::string_view bytes, const SingleByteTable& table) {
    std::u16string units(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        units[i] = byte < 0x80 ? byte : table[byte - 0x80];
    }
    return units;
}

SingleByteText encodeWithTable(std::u16string_view units, const SingleByteTable& table,
                               char replacement) {
    SingleByteText text{std::string(units.size(), '\0'), true};
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            text.bytes[i] = static_cast<char>(unit);
            continue;
        }
        // The first row in byte order holding the unit gives the byte.
        const auto row = std::find(table.begin(), table.end(), unit);
        if (row != table.end()) {
            text.bytes[i] = static_cast<char>(0x80 + (row - table.begin()));
        } else {
            text.bytes[i] = replacement;
            text.complete = false;
        }
    }
    return text;
}

std::optional<std::u16string> decodeSingleByte(std::string_view bytes, uint8_t code) {
    if (code == kCharsetIso8859_1) {
        std::u16string units(bytes.size(), u'\0');
        std::transform(bytes.begin(), bytes.end(), units.begin(),
                       [](char c) { return static_cast<unsigned char>(c); });
        return units;
    }
    if (const SingleByteTable* table = singleByteTable(code)) return decodeWithTable(bytes, *table);
    return std::nullopt;
}

std::optional<SingleByteText> encodeSingleByte(std::u16string_view units, uint8_t code,
                                               char replacement) {
    if (code == kCharsetIso8859_1) {
        SingleByteText text{std::string(units.size(), '\0'), true};
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i] < 0x100) {
                text.bytes[i] = static_cast<char>(units[i]);
            } else {
                text.bytes[i] = replacement;
                text.complete = false;
            }
        }
        return text;
    }
    if (const SingleByteTable* table = singleByteTable(code)) {
        return encodeWithTable(units, *table, replacement);
    }
    return std::nullopt;
}

} // namespace textconv
