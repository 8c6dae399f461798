// The parsed form of an ini file that keeps every line, so that writing one key leaves the rest
// of the file as it was. Shared by the two ini-file classes only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class IniImage {
public:
    // Lines end at CR LF, LF or a lone CR; a leading UTF-8 byte order mark is kept aside.
    static IniImage Parse(std::string_view text);
    // Missing or unreadable files, and anything that is not a regular file, give an empty image
    // (without waiting on a pipe). A regular file over MaxIniFileBytes raises EIniFileException
    // unread.
    static IniImage Load(const std::string& path);

    // Every line followed by CR LF, after the byte order mark the text began with. Entries are
    // written as "key=value"; reading the text again gives the same image, and rendering that
    // the same text.
    std::string Render() const;
    // Replaces the file `path` names (the file a link points to, which a dangling link creates)
    // through a temporary file and a rename, and syncs its folder; throws EIniFileException on
    // any failure, leaving the old file untouched. A file the user may not write is refused.
    // An image loaded from a file that exists but could not be read is never saved, as it would
    // lose that file's keys.
    void Save(const std::string& path) const;

    const std::string* Find(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, std::string_view value);
    bool HasSection(std::string_view section) const;
    void RemoveKey(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);

private:
    struct Line {
        bool isEntry = false;
        std::string key;   // entries: trimmed name before the first '='
        std::string value; // entries: trimmed text after it
        std::string raw;   // the line as read (empty for entries written since)
    };
    struct Section {
        bool hasHeader = false; // false only for lines before the first section header
        std::string name;
        std::string header; // the header line as read
        std::vector<Line> lines;
    };

    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;

    std::vector<Section> sections_;
    bool byteOrderMark_ = false;
    // Why the file that exists could not be read; empty when it was read or does not exist.
    std::string readFailure_;
};

} // namespace vcl
