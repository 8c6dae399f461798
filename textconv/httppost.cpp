/*
 * Percent-encodes a byte string for a form body, keeping only ASCII letters and digits, so the
 * output is one to three times the input's length.
 */
#include "textconv/httppost.h"

namespace textconv {

std::string encodeHttpPost(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // The unsigned value also indexes the digit table for bytes above 0x7F: 0xE9 gives "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z')) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace textconv
