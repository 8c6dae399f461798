// Searching markup for a byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace xml {

// `text.find(c, from)` for the short distances of markup: the first bytes are looked at eight at
// a time in a word, before the library search, whose call costs more than they do.
inline std::size_t findByte(std::string_view text, char c, std::size_t from) {
    constexpr std::size_t kNear = 64;
    const std::size_t size = text.size();
    if (from >= size) return std::string_view::npos;
    const char* bytes = text.data();
    const std::size_t near = size - from < kNear ? size : from + kNear;
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
        for (; i + 8 <= near; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            word ^= pattern;
            // The lowest byte that was zero sets the lowest high bit; higher ones may be false.
            const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
            if (zeros) return i + static_cast<std::size_t>(std::countr_zero(zeros) / 8);
        }
    }
    for (; i < near; ++i)
        if (bytes[i] == c) return i;
    return near < size ? text.find(c, near) : std::string_view::npos;
}

} // namespace xml
