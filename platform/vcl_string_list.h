// Ordered lists of text lines: duplicates allowed, look-up ignoring ASCII case, saved with
// CR LF after every line. `TStringList` holds 8-bit lines and stores them as they are;
// `TWideStringList` holds UTF-16 lines and stores them as bytes of the system code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TStream;

template <typename Char> class TStringListOf {
public:
    using String = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;

    int Count() const { return static_cast<int>(lines_.size()); }
    // Out-of-range positions read as "" and are ignored by Put; Insert appends past the end.
    String Get(int index) const;
    void Put(int index, const String& line);
    int Add(const String& line);
    void Insert(int index, const String& line);
    bool Delete(int index);
    void Clear() { lines_.clear(); }
    // The first position whose line equals `line` ignoring ASCII case, or -1.
    int IndexOf(View line) const;

    // The lines each followed by CR LF.
    String GetText() const;
    // Splits at CR LF, LF or a lone CR; a final line break adds no empty line.
    void SetText(View text);

    // Read from the stream's position to its end; write at the stream's position. Writing
    // throws EWriteError when the stream takes fewer bytes.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

private:
    std::vector<String> lines_;
};

using TStringList = TStringListOf<char>;
using TWideStringList = TStringListOf<char16_t>;

// ASCII case-insensitive equality, as the class library compares names.
bool SameText(std::string_view a, std::string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);

} // namespace vcl
