// Text clean-up shared by the typed properties and the font-file reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kembrel {

// Every CR LF pair replaced by `replacement`, until the text holds none (a pair that a
// replacement forms with its neighbours goes too); a lone CR or LF stays.
std::string ReplaceCRLF(std::string_view text, std::string_view replacement);
std::u16string ReplaceCRLFW(std::u16string_view text, std::u16string_view replacement);

// Cuts a UTF-8 text in place to at most `limit` bytes without leaving part of a character
// behind: a character whose bytes do not all fit goes, every whole one stays.
void TruncateUTF8(std::string& text, std::size_t limit);

} // namespace kembrel
