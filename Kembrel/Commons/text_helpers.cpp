#include "Kembrel/Commons/text_helpers.h"

namespace kembrel {

namespace {

// Replaces the first pair until none is left, so a pair that a replacement brings together with
// its neighbours goes too. The text before the point reached never holds a pair, so the first
// pair is always where the point is: reading a replacement again from there does the same in
// one pass. A replacement holding the pair itself would bring it back forever; each pair is then
// replaced once.
template <typename Char>
std::basic_string<Char> replaceCrLf(std::basic_string_view<Char> text,
                                    std::basic_string_view<Char> replacement) {
    const Char pair[] = {Char('\r'), Char('\n')};
    const bool reforms = replacement.find(std::basic_string_view<Char>(pair, 2)) !=
                         std::basic_string_view<Char>::npos;
    std::basic_string<Char> result;
    result.reserve(text.size());
    // Characters still to read, the next one last.
    std::basic_string<Char> pending(text.rbegin(), text.rend());
    while (!pending.empty()) {
        const Char c = pending.back();
        pending.pop_back();
        if (c == Char('\n') && !result.empty() && result.back() == Char('\r')) {
            result.pop_back();
            if (reforms)
                result += replacement;
            else
                pending.append(replacement.rbegin(), replacement.rend());
        } else {
            result += c;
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
