/*
 * Writes one CSV record from byte strings and reads one record back from UTF-16 lines; the two
 * directions share no state. The writer puts a blank after each separator, and the reader drops
 * leading blanks, so those blanks vanish on reading. The reader carries its quote state across
 * line ends and leaves `position` on the record's last line, so a caller steps past it before the
 * next read.
 */
#include "textconv/csv.h"

namespace textconv {

std::string csvEncodeValues(std::span<const std::string_view> values, char separator) {
    std::string record;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string_view value = values[i];
        if (value.empty()) {
            record += ' ';
        } else if (value.find_first_of(std::string{'"', separator, '\r', '\n'}) !=
                   std::string_view::npos) {
            record += '"';
            for (const char c : value) {
                if (c == '"') record += '"';
                record += c;
            }
            record += '"';
        } else {
            record += value;
        }
        if (i + 1 < values.size()) {
            record += separator;
            record += ' ';
        }
    }
    return record;
}

std::vector<std::u16string> csvDecodeValues(std::span<const std::u16string_view> lines,
                                            int32_t& position, char16_t separator) {
    std::vector<std::u16string> fields;
    std::u16string field;
    bool quoted = false;
    while (position >= 0 && static_cast<size_t>(position) < lines.size()) {
        const std::u16string_view line = lines[static_cast<size_t>(position)];
        if (line.empty() && !quoted) {
            ++position;
            continue;
        }
        for (size_t i = 0; i < line.size(); ++i) {
            const char16_t c = line[i];
            if (c == separator && !quoted) {
                fields.push_back(std::move(field));
                field.clear();
            } else if (c == u'"' && !quoted) {
                // A quotation mark opens a quote only as the first character of a field, after its
                // dropped blanks; elsewhere it stays text, so a"b reads back as a"b.
                if (field.empty()) {
                    quoted = true;
                } else {
                    field += c;
                }
            } else if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else if ((c == u' ' || c == u'\t') && field.empty()) {
                // leading blanks of a field are not kept
            } else {
                field += c;
            }
        }
        // The line's end: outside a quote it ends the record, inside one it joins the field.
        if (!quoted) {
            // Example with ',': the lines `a, "b` and `c"` give a, then b plus CR LF at the first
            // line's end, then c and the closing quote; the result is {a, b\r\nc} and `position`
            // is 1.
            fields.push_back(std::move(field));
            return fields;
        }
        field += u"\r\n";
        ++position;
    }
    return fields;
}

} // namespace textconv
