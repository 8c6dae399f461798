// One CSV record from a list of values, and one record read back from a list of lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textconv {

// Values joined by the separator and one blank, without a line end. An empty value is written
// as one blank; a value holding a quotation mark, the separator, CR or LF is quoted, with its
// quotation marks doubled.
std::string csvEncodeValues(std::span<const std::string_view> values, char separator);

// Reads the record that starts at line `position`. Empty lines before it are passed over; a
// quoted field may run over several lines, joined by CR LF. Leading blanks and tabs of a field
// are dropped. On return `position` is the line where the record ended (the line count when the
// lines ran out, in which case the unfinished field is dropped). A negative position reads
// nothing.
std::vector<std::u16string> csvDecodeValues(std::span<const std::u16string_view> lines,
                                            int32_t& position, char16_t separator);

} // namespace textconv
