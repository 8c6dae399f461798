#include "Kembrel/Commons/text_helpers.h"

namespace kembrel {

namespace {

template <typename Char>
std::basic_string<Char> replaceCrLf(std::basic_string_view<Char> text,
                                    std::basic_string_view<Char> replacement) {
    std::basic_string<Char> result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) {
            result += replacement;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Bytes of the sequence that a lead byte starts; 1 for ASCII and for bytes that start none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    return 1;
}

} // namespace

std::string ReplaceCRLF(std::string_view text, std::string_view replacement) {
    return replaceCrLf(text, replacement);
}

std::u16string ReplaceCRLFW(std::u16string_view text, std::u16string_view replacement) {
    return replaceCrLf(text, replacement);
}

void TruncateUTF8(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    text.resize(limit);
    // The last character starts at most three continuation bytes back.
    std::size_t start = limit;
    while (start > 0 && limit - start < 4 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0 || limit - start >= 4) return; // stray continuation bytes: nothing to finish
    const std::size_t lead = start - 1;
    if (lead + sequenceLength(static_cast<unsigned char>(text[lead])) > limit) text.resize(lead);
}

} // namespace kembrel
