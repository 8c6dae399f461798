// Base64 with the standard alphabet and "=" padding, without line breaks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace textconv {

// Characters of the encoding of `length` bytes, without a terminator.
constexpr uint64_t base64EncodedLength(uint64_t length) {
    return (length + 2) / 3 * 4;
}

std::string base64Encode(std::string_view bytes);

// Decodes leniently into `output`: characters outside the alphabet are skipped, and decoding
// ends after the first group of four that yields fewer than three bytes (a group with "="
// before an alphabet character yields none). Answers the number of bytes written, or -1 when a
// group does not fit into what is left of `output` (the earlier groups stay written).
int64_t base64Decode(std::string_view text, std::span<char> output);

} // namespace textconv
