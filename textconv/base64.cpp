#include "textconv/base64.h"

#include <array>

namespace textconv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kPad = 64;
constexpr int8_t kSkipped = -1;

// Character -> 6-bit value, kPad for '=', kSkipped for everything else.
constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(kSkipped);
    for (int8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    values['='] = kPad;
    return values;
}();

} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve(base64EncodedLength(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    for (; left >= 3; left -= 3, p += 3) {
        const uint32_t group = (p[0] << 16) | (p[1] << 8) | p[2];
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    if (left > 0) {
        const uint32_t group = (p[0] << 16) | (left == 2 ? p[1] << 8 : 0);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

int64_t base64Decode(std::string_view text, std::span<char> output) {
    // The text is read as if "====" followed it, so a last group always completes.
    size_t read = 0;
    const auto next = [&]() -> int8_t {
        while (read < text.size()) {
            const int8_t value = kValues[static_cast<unsigned char>(text[read++])];
            if (value != kSkipped) return value;
        }
        return kPad;
    };

    size_t written = 0;
    for (;;) {
        int8_t group[4];
        for (int8_t& value : group)
            value = next();

        // From the fourth character back: a trailing '=' takes one byte off; a '=' before an
        // alphabet character spoils the whole group.
        int count = 3;
        bool onlyPadsAfter = true;
        for (int i = 3; i >= 0; --i) {
            if (group[i] != kPad) {
                onlyPadsAfter = false;
            } else if (onlyPadsAfter) {
                count = count > 0 ? count - 1 : 0;
            } else {
                count = 0;
                break;
            }
        }
        if (static_cast<size_t>(count) > output.size() - written) return -1;

        uint32_t bits = 0;
        for (const int8_t value : group)
            bits = (bits << 6) | (value == kPad ? 0 : value);
        for (int i = 0; i < count; ++i)
            output[written++] = static_cast<char>(bits >> (16 - 8 * i));
        if (count != 3) return static_cast<int64_t>(written);
    }
}

} // namespace textconv
