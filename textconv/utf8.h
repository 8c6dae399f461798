// UTF-8 <-> UTF-16 conversion shared by the text conversion library, the renderer and the
// program. Both directions accept any input and never fail.
#pragma once

#include <string>
#include <string_view>

namespace textconv {

// Decodes UTF-8 leniently: a lead byte whose sequence is cut short or broken by a byte below
// 0x80 is skipped on its own; following bytes are only required to be at least 0x80, so overlong
// forms decode like any other. A value above U+FFFF becomes a surrogate pair, one beyond U+10FFFF
// becomes U+FFFD. Sequences of up to six bytes are read.
std::u16string utf8ToUtf16(std::string_view utf8);

// Encodes each code unit in one to three bytes; a high surrogate directly followed by a low one
// becomes a single four-byte sequence. A lone surrogate is encoded on its own in three bytes, so
// that it survives a round trip through utf8ToUtf16.
std::string utf16ToUtf8(std::u16string_view utf16);

} // namespace textconv
