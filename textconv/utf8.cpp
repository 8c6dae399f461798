#include "textconv/utf8.h"

#include <cstdint>
#include <cstring>

namespace textconv {

namespace {

constexpr uint64_t kHighBitOfEachByte = 0x8080808080808080ull;
constexpr uint64_t kNonAsciiBitsOfFourUnits = 0xFF80FF80FF80FF80ull;

// Lead byte -> number of following bytes and the value bits the lead carries; 0 following bytes
// for a byte that cannot start a sequence.
struct Lead {
    int following;
    uint32_t value;
};

Lead classifyLead(unsigned char a) {
    if (a >= 0xC0 && a <= 0xDF) return {1, a - 0xC0u};
    if (a >= 0xE0 && a <= 0xEF) return {2, a - 0xE0u};
    if (a >= 0xF0 && a <= 0xF7) return {3, a - 0xF0u};
    if (a >= 0xF8 && a <= 0xFB) return {4, a - 0xF8u};
    if (a == 0xFC || a == 0xFD) return {5, a - 0xFCu};
    return {0, 0};
}

char16_t* appendCodePoint(char16_t* out, uint64_t value) {
    if (value <= 0xFFFF) {
        *out++ = static_cast<char16_t>(value);
    } else if (value <= 0x10FFFF) {
        value -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (value >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
        *out++ = u'\uFFFD';
    }
    return out;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    // Every stored unit consumes at least one byte (a pair consumes at least three), so the
    // byte count bounds the result.
    std::u16string result(utf8.size(), u'\0');
    char16_t* out = result.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();

    while (p < end) {
        while (end - p >= 8) {
            uint64_t block;
            std::memcpy(&block, p, sizeof block);
            if (block & kHighBitOfEachByte) break;
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            p += 8;
            out += 8;
        }
        if (p == end) break;

        const unsigned char a = *p;
        if (a < 0x80) {
            *out++ = a;
            ++p;
            continue;
        }
        const Lead lead = classifyLead(a);
        if (lead.following == 0 || end - p <= lead.following) {
            ++p;
            continue;
        }
        uint64_t value = lead.value;
        int taken = 1;
        for (; taken <= lead.following; ++taken) {
            const unsigned char b = p[taken];
            if (b < 0x80) break;
            value = value * 64 + (b - 0x80u);
        }
        if (taken <= lead.following) {
            ++p;
            continue;
        }
        p += taken;
        out = appendCodePoint(out, value);
    }
    result.resize(static_cast<size_t>(out - result.data()));
    return result;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    // Three bytes per unit at most; a pair takes four bytes for two units.
    std::string result(utf16.size() * 3, '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    const char16_t* p = utf16.data();
    const char16_t* const end = p + utf16.size();

    while (p < end) {
        while (end - p >= 4) {
            uint64_t block;
            std::memcpy(&block, p, sizeof block);
            if (block & kNonAsciiBitsOfFourUnits) break;
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<unsigned char>(p[i]);
            p += 4;
            out += 4;
        }
        if (p == end) break;

        const uint32_t u = *p++;
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 + (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 + (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00u);
            *out++ = static_cast<unsigned char>(0xF0 + (cp >> 18));
            *out++ = static_cast<unsigned char>(0x80 + ((cp >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 + ((cp >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 + (cp & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 + (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 + ((u >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 + (u & 0x3F));
        }
    }
    result.resize(static_cast<size_t>(out - reinterpret_cast<unsigned char*>(result.data())));
    return result;
}

} // namespace textconv
