/*
 * Converts between UTF-8 and UTF-16LE byte strings. utf16leToUtf8 reads little-endian units, joins
 * valid surrogate pairs and stops at a zero unit. utf8ToUtf16le decodes each sequence, checks its
 * continuation bytes and shortest form, and splits code points above U+FFFF into pairs. appendUtf8
 * is the shared encoder behind the first and the character references.
 */
#include "xml/utf.h"

namespace xml {

// Picks the byte count by range. For U+0105: 0xC0|(0x105>>6) = 0xC4 and 0x80|(0x105&0x3F) = 0x85.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

namespace {

bool isHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf16le(std::string& out, std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

} // namespace

std::string utf16leToUtf8(std::string_view bytes) {
    std::string out;
    // A two-byte unit becomes at most three UTF-8 bytes, hence the 3/2.
    out.reserve(bytes.size() * 3 / 2);
    // Integer division drops an odd last byte.
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = unitAt(i);
        if (unit == 0) break;
        // A pair is joined only when a low surrogate follows. Otherwise the unit is encoded alone
        // as three bytes.
        if (isHighSurrogate(unit) && i + 1 < units && isLowSurrogate(unitAt(i + 1))) {
            std::uint32_t low = unitAt(++i);
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string utf8ToUtf16le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Continuation bytes (80 to BF) and F8 to FF start no sequence, so they get length 0.
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF8 ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
        bool complete = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; complete && k < length; ++k)
            complete = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        std::uint32_t code = length == 1   ? lead
                             : length == 2 ? lead & 0x1F
                             : length == 3 ? lead & 0x0F
                                           : lead & 0x07;
        for (std::size_t k = 1; complete && k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // An overlong form is no character either: "C0 80" would end the file at a zero unit.
        constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Example: E0 81 81 decodes to 0x41, below 0x800, so it is rejected. Each byte is then
        // retried alone, giving three replacements.
        if (!complete || code < kShortest[length]) {
            appendUtf16le(out, 0xFFFD);
            // Moving on by one byte gives the following bytes their own chance to start a
            // sequence.
            ++i;
            continue;
        }
        i += length;
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            appendUtf16le(out, 0xD800 + (code >> 10));
            appendUtf16le(out, 0xDC00 + (code & 0x3FF));
        } else if (code > 0x10FFFF) {
            appendUtf16le(out, 0xFFFD);
        } else {
            appendUtf16le(out, code);
        }
    }
    return out;
}

} // namespace xml
