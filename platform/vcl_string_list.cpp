/*
 * Implements the line list for 8-bit and UTF-16 text from one template, with explicit
 * instantiations for both. Lines are stored in a vector; GetText and SetText join and split them,
 * and the stream methods move the joined text through toBytes and fromBytes. As a result 8-bit
 * lines reach the bytes unchanged and UTF-16 lines are converted to the system code page. SameText
 * exposes the same ASCII-only comparison that IndexOf uses.
 */
#include "platform/vcl_string_list.h"

#include "platform/codepage.h"
#include "platform/vcl_streams.h"

#include <algorithm>

namespace vcl {

namespace {

template <typename Char> Char asciiLower(Char c) {
    // Only A to Z are lowered, by the ASCII gap of 32; other bytes and code units compare exactly.
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c + 32) : c;
}

template <typename Char>
bool sameText(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // Lengths are compared first, so texts of different length fail without a scan.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Char x, Char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

// The bytes a list stores: 8-bit text as it is, UTF-16 text in the system code page.
std::string toBytes(const std::string& text) {
    return text;
}

std::string toBytes(const std::u16string& text) {
    return platform::toSystemCodePage(text);
}

template <typename Char> std::basic_string<Char> fromBytes(const std::string& bytes);

template <> std::string fromBytes<char>(const std::string& bytes) {
    return bytes;
}

template <> std::u16string fromBytes<char16_t>(const std::string& bytes) {
    return platform::fromSystemCodePage(bytes);
}

} // namespace

bool SameText(std::string_view a, std::string_view b) {
    return sameText(a, b);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    return sameText(a, b);
}

template <typename Char> auto TStringListOf<Char>::Get(int index) const -> String {
    // An out-of-range index gives an empty string, indistinguishable from a stored empty line.
    if (index < 0 || index >= Count()) return {};
    return lines_[static_cast<std::size_t>(index)];
}

template <typename Char> void TStringListOf<Char>::Put(int index, const String& line) {
    if (index >= 0 && index < Count()) lines_[static_cast<std::size_t>(index)] = line;
}

template <typename Char> int TStringListOf<Char>::Add(const String& line) {
    lines_.push_back(line);
    return Count() - 1;
}

template <typename Char> void TStringListOf<Char>::Insert(int index, const String& line) {
    // An index below 0 or past the end appends: with 3 lines, index 7 or -1 inserts at 3.
    if (index < 0 || index > Count()) index = Count();
    lines_.insert(lines_.begin() + index, line);
}

template <typename Char> bool TStringListOf<Char>::Delete(int index) {
    // Out of range: false, and the list is unchanged.
    if (index < 0 || index >= Count()) return false;
    lines_.erase(lines_.begin() + index);
    return true;
}

template <typename Char> int TStringListOf<Char>::IndexOf(View line) const {
    for (int i = 0; i < Count(); ++i)
        if (sameText<Char>(lines_[static_cast<std::size_t>(i)], line)) return i;
    return -1;
}

template <typename Char> auto TStringListOf<Char>::GetText() const -> String {
    String text;
    for (const String& line : lines_) {
        text += line;
        // The last line gets CR LF too; an empty list gives empty text.
        text += Char('\r');
        text += Char('\n');
    }
    return text;
}

template <typename Char> void TStringListOf<Char>::SetText(View text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != Char('\r') && text[end] != Char('\n'))
            ++end;
        lines_.emplace_back(text.substr(start, end - start));
        // CR followed by LF is one break, and a lone CR or LF is one too: "a\r\n\nb" gives "a", ""
        // and "b", while "a\n" gives only "a", since the loop ends at the text's end.
        if (end < text.size() && text[end] == Char('\r')) {
            ++end;
            if (end < text.size() && text[end] == Char('\n')) ++end;
        } else if (end < text.size()) {
            ++end;
        }
        start = end;
    }
}

template <typename Char> void TStringListOf<Char>::LoadFromStream(TStream& stream) {
    // The buffer is sized from GetRemaining, so reading starts at the stream's position;
    // ReadBuffer throws when fewer bytes arrive.
    std::string bytes(static_cast<std::size_t>(stream.GetRemaining()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    SetText(fromBytes<Char>(bytes));
}

template <typename Char> void TStringListOf<Char>::SaveToStream(TStream& stream) const {
    // The whole text is converted in one call.
    const std::string bytes = toBytes(GetText());
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

template <typename Char> void TStringListOf<Char>::LoadFromFile(const std::string& path) {
    TFileStream file(path, fmOpenRead);
    LoadFromStream(file);
}

template <typename Char> void TStringListOf<Char>::SaveToFile(const std::string& path) const {
    // fmCreate empties an existing file before the lines are written.
    TFileStream file(path, fmCreate);
    SaveToStream(file);
}

// These instantiations provide the member definitions for TStringList and TWideStringList; other
// character types have none.
template class TStringListOf<char>;
template class TStringListOf<char16_t>;

} // namespace vcl
