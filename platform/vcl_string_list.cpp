#include "platform/vcl_string_list.h"

#include "platform/vcl_streams.h"

#include <algorithm>

namespace vcl {

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

} // namespace

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

std::string TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return lines_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const std::string& line) {
    if (index >= 0 && index < Count()) lines_[static_cast<std::size_t>(index)] = line;
}

int TStringList::Add(const std::string& line) {
    lines_.push_back(line);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& line) {
    if (index < 0 || index > Count()) index = Count();
    lines_.insert(lines_.begin() + index, line);
}

bool TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) return false;
    lines_.erase(lines_.begin() + index);
    return true;
}

int TStringList::IndexOf(std::string_view line) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[static_cast<std::size_t>(i)], line)) return i;
    return -1;
}

std::string TStringList::GetText() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(std::string_view text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines_.emplace_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r') {
            ++end;
            if (end < text.size() && text[end] == '\n') ++end;
        } else if (end < text.size()) {
            ++end;
        }
        start = end;
    }
}

void TStringList::LoadFromStream(TStream& stream) {
    std::string bytes(static_cast<std::size_t>(stream.GetRemaining()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    SetText(bytes);
}

void TStringList::SaveToStream(TStream& stream) const {
    const std::string text = GetText();
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TStringList::LoadFromFile(const std::string& path) {
    TFileStream file(path, fmOpenRead);
    LoadFromStream(file);
}

void TStringList::SaveToFile(const std::string& path) const {
    TFileStream file(path, fmCreate);
    SaveToStream(file);
}

} // namespace vcl
