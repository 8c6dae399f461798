#include "textconv/utf8.h"

#include <emmintrin.h> // SSE2, part of every x86-64 processor

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace textconv {

namespace {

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

bool isHighSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Copies the ASCII bytes at the start of [p, end) as units, 16 at a time, and answers how many
// were copied. May write up to 16 units past them, within `out`'s room for end - p units.
size_t widenAscii(const unsigned char* p, const unsigned char* end, char16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    size_t copied = 0;
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        const int nonAscii = _mm_movemask_epi8(bytes);
        if (nonAscii != 0) return copied + static_cast<size_t>(__builtin_ctz(nonAscii));
        p += 16;
        out += 16;
        copied += 16;
    }
    return copied;
}

// Copies the units below 0x80 at the start of [p, end) as bytes, 8 at a time, and answers how
// many were copied. May write up to 8 bytes past them, within `out`'s room for end - p bytes.
size_t narrowAscii(const char16_t* p, const char16_t* end, unsigned char* out) {
    const __m128i nonAsciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    size_t copied = 0;
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
        const int ascii =
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, nonAsciiBits), zero));
        if (ascii != 0xFFFF) return copied + static_cast<size_t>(__builtin_ctz(~ascii)) / 2;
        p += 8;
        out += 8;
        copied += 8;
    }
    return copied;
}

// Exact length of the encoding, so that the result is allocated once at its size. A unit takes
// one byte, one more from 0x80, one more from 0x800; a high surrogate followed by a low one takes
// two fewer, the pair being four bytes instead of twice three. (Pairs cannot overlap, as no unit
// is both a high and a low surrogate.)
size_t encodedLength(std::u16string_view utf16) {
    const char16_t* p = utf16.data();
    const char16_t* const end = p + utf16.size();
    size_t length = utf16.size();

    const __m128i nonAsciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i from0x800Bits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xFC00));
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i low = _mm_set1_epi16(static_cast<short>(0xDC00));
    const __m128i two = _mm_set1_epi16(2);
    const __m128i zero = _mm_setzero_si128();
    // Blocks of 8 units (plus the one after them) counted in 16-bit lanes, each lane gaining at
    // most 2 per step.
    constexpr ptrdiff_t kBlockUnits = 8 * 4096;
    while (end - p > 8) {
        const char16_t* const blockEnd =
            p + std::min<ptrdiff_t>((end - p - 1) / 8 * 8, kBlockUnits);
        __m128i extra = zero;
        for (; p < blockEnd; p += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            // A comparison gives -1 where it holds.
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, nonAsciiBits), zero);
            const __m128i below0x800 = _mm_cmpeq_epi16(_mm_and_si128(units, from0x800Bits), zero);
            const __m128i pair =
                _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(units, surrogateBits), high),
                              _mm_cmpeq_epi16(_mm_and_si128(next, surrogateBits), low));
            extra = _mm_add_epi16(extra, _mm_add_epi16(two, _mm_add_epi16(ascii, below0x800)));
            extra = _mm_add_epi16(extra, _mm_add_epi16(pair, pair));
        }
        alignas(16) uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), extra);
        for (const uint16_t lane : lanes)
            length += lane;
    }
    for (; p < end; ++p) {
        length += (*p >= 0x80) + (*p >= 0x800);
        if (isHighSurrogate(*p) && p + 1 < end && isLowSurrogate(p[1])) length -= 2;
    }
    return length;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    // Every stored unit consumes at least one byte (a pair at least three), so the byte count
    // bounds the result, and the room left always covers the bytes left.
    std::u16string result(utf8.size(), u'\0');
    char16_t* out = result.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();

    while (p < end) {
        const unsigned char a = *p;
        if (a < 0x80) {
            const size_t copied = widenAscii(p, end, out);
            if (copied > 0) {
                p += copied;
                out += copied;
            } else {
                *out++ = a;
                ++p;
            }
            continue;
        }
        // The common two- and three-byte forms first.
        if (a >= 0xC0 && a <= 0xDF && end - p >= 2 && p[1] >= 0x80) {
            *out++ = static_cast<char16_t>((a - 0xC0) * 64 + (p[1] - 0x80));
            p += 2;
            continue;
        }
        if (a >= 0xE0 && a <= 0xEF && end - p >= 3 && p[1] >= 0x80 && p[2] >= 0x80) {
            out = appendCodePoint(out, (a - 0xE0u) * 4096 + (p[1] - 0x80u) * 64 + (p[2] - 0x80u));
            p += 3;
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
    // Exact size: every unit takes at least one byte, so the room left covers the units left.
    std::string result(encodedLength(utf16), '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    const char16_t* p = utf16.data();
    const char16_t* const end = p + utf16.size();

    while (p < end) {
        const uint32_t u = *p;
        if (u < 0x80) {
            const size_t copied = narrowAscii(p, end, out);
            if (copied > 0) {
                p += copied;
                out += copied;
            } else {
                *out++ = static_cast<unsigned char>(u);
                ++p;
            }
            continue;
        }
        ++p;
        if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 + (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 + (u & 0x3F));
        } else if (isHighSurrogate(u) && p < end && isLowSurrogate(*p)) {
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
    return result;
}

} // namespace textconv
