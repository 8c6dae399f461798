// UTF-8 and UTF-16LE conversions for character references, UTF-16 files and UTF-16 output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xml {

// Appends a code point in UTF-8: one to three bytes up to U+FFFF (a lone surrogate code unit
// included), four bytes above.
void appendUtf8(std::string& out, std::uint32_t code);

// UTF-16LE bytes to UTF-8, up to the first zero character. Surrogate pairs become one
// four-byte character; a lone surrogate keeps its three-byte form; an odd last byte is ignored.
std::string utf16leToUtf8(std::string_view bytes);

// UTF-8 text to UTF-16LE bytes. Four-byte characters become surrogate pairs; a byte that does
// not start a complete, shortest-form sequence becomes U+FFFD.
std::string utf8ToUtf16le(std::string_view text);

} // namespace xml
