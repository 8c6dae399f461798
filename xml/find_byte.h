// Searching markup for a byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace xml {

// `text.find(c, from)` for the short distances of markup: a few bytes are looked at one by one
// before the library search, whose call costs more than they do.
inline std::size_t findByte(std::string_view text, char c, std::size_t from) {
    constexpr std::size_t kNear = 16;
    if (from >= text.size()) return std::string_view::npos;
    const std::size_t near = text.size() - from < kNear ? text.size() : from + kNear;
    for (std::size_t i = from; i < near; ++i)
        if (text[i] == c) return i;
    return near < text.size() ? text.find(c, near) : std::string_view::npos;
}

} // namespace xml
