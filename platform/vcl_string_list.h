// An ordered list of 8-bit text lines: duplicates allowed, look-up ignoring ASCII case, saved
// with CR LF after every line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TStream;

class TStringList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    // Out-of-range positions read as "" and are ignored by Put, Insert appends past the end.
    std::string Get(int index) const;
    void Put(int index, const std::string& line);
    int Add(const std::string& line);
    void Insert(int index, const std::string& line);
    bool Delete(int index);
    void Clear() { lines_.clear(); }
    // The first position whose line equals `line` ignoring ASCII case, or -1.
    int IndexOf(std::string_view line) const;

    // The lines each followed by CR LF.
    std::string GetText() const;
    // Splits at CR LF, LF or a lone CR; a final line break adds no empty line.
    void SetText(std::string_view text);

    // Read from the stream's position to its end; write at the stream's position. Writing
    // throws EWriteError when the stream takes fewer bytes.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

private:
    std::vector<std::string> lines_;
};

// ASCII case-insensitive equality, as the class library compares names.
bool SameText(std::string_view a, std::string_view b);

} // namespace vcl
