/*
 * Holds an ini file as a list of sections, each a list of lines that keep their text as read, so
 * edits touch only the entries they name. Parse splits text into lines and sorts them under
 * headers. Load feeds it a file's bytes and records a read failure, and Save refuses any image
 * that carries one. Look-ups match names with SameText and stop at the first match, so Find, Set
 * and RemoveKey act on the same entry among duplicates. Render writes the image back line by line.
 */
#include "platform/vcl_ini_image.h"

#include "platform/regular_file.h"
#include "platform/replace_file.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_ini_file.h"
#include "platform/vcl_string_list.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace vcl {

namespace {

// The UTF-8 byte order mark.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Only spaces and tabs are trimmed; a line of blanks gives an empty view, e.g. "  a = b\t" gives
// "a = b".
std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

IniImage IniImage::Parse(std::string_view text) {
    IniImage image;
    // The headerless first section always exists, so sections_.back() is valid for lines before
    // any header; findSection never matches it.
    image.sections_.push_back(Section{});
    if (text.starts_with(ByteOrderMark)) {
        image.byteOrderMark_ = true;
        text.remove_prefix(ByteOrderMark.size());
    }
    TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string raw = lines.Get(i);
        const std::string_view body = trimmed(raw);
        const std::size_t close = body.find(']');
        // A header needs '[' first after trimming and a ']' somewhere; the name is what lies
        // between, trimmed, so "[ Main ] ;x" is named "Main" and "[]" has an empty name.
        if (!body.empty() && body.front() == '[' && close != std::string_view::npos) {
            Section section;
            section.hasHeader = true;
            section.name = std::string(trimmed(body.substr(1, close - 1)));
            section.header = raw;
            image.sections_.push_back(std::move(section));
            continue;
        }
        Line line;
        line.raw = raw;
        // The first '=' splits, so "a=b=c" has key "a" and value "b=c".
        const std::size_t equals = body.find('=');
        const bool comment = !body.empty() && (body.front() == ';' || body.front() == '#');
        // Comments, lines without '=' and lines beginning with '=' (an empty key) stay plain
        // lines, kept only as raw text.
        if (!comment && equals != std::string_view::npos && equals > 0) {
            line.isEntry = true;
            line.key = std::string(trimmed(body.substr(0, equals)));
            line.value = std::string(trimmed(body.substr(equals + 1)));
        }
        // Every line goes into the latest section in read order, which lets Render keep comments
        // and blank lines in place.
        image.sections_.back().lines.push_back(std::move(line));
    }
    return image;
}

IniImage IniImage::Load(const std::string& path) {
    std::string text;
    std::string failure;
    platform::RegularFile file(path.c_str());
    if (!file.isOpen()) {
        // A missing file reads as empty; what is not a regular file too.
        const int error = file.error();
        // ENOENT and ENOTDIR count as a missing file: an empty image without failure, which Save
        // may still write. Other error numbers are kept as text.
        if (error != 0 && error != ENOENT && error != ENOTDIR) failure = std::strerror(error);
    } else {
        // The size is checked before anything is read, so an oversized file costs no memory.
        if (file.size() > MaxIniFileBytes)
            throw EIniFileException("The file \"" + path + "\" is larger than " +
                                    std::to_string(MaxIniFileBytes / 1024) +
                                    " KB: it is not read.");
        if (!file.read(text, SIZE_MAX)) failure = std::strerror(file.error());
    }
    // Partly read text is dropped so the image is empty; the kept failure blocks Save.
    if (!failure.empty()) text.clear();
    IniImage image = Parse(text);
    image.readFailure_ = failure;
    return image;
}

std::string IniImage::Render() const {
    std::string text = byteOrderMark_ ? std::string(ByteOrderMark) : std::string();
    for (const Section& section : sections_) {
        // Headers are written as read, keeping their spacing and trailing text; added sections
        // carry "[name]".
        if (section.hasHeader) text += section.header + "\r\n";
        for (const Line& line : section.lines) {
            // Entries are rebuilt from key and value, so "  a = b" is written back as "a=b"; other
            // lines keep their raw text.
            std::string written = line.isEntry ? line.key + "=" + line.value : line.raw;
            // An entry first in a file without the mark, whose key begins with the mark's bytes,
            // keeps the blanks it was read with: written bare, its first bytes would be taken for
            // the mark when the file is read again.
            if (text.empty() && written.starts_with(ByteOrderMark)) written = line.raw;
            text += written + "\r\n";
        }
    }
    return text;
}

void IniImage::Save(const std::string& path) const {
    if (!readFailure_.empty())
        throw EIniFileException("Cannot read file \"" + path + "\". " + readFailure_);
    // A folder whose sync failed after the rename holds the new settings all the same.
    const platform::FileReplaceResult result = platform::ReplaceFile(path, Render());
    if (!result.written())
        throw EIniFileException("Cannot write file \"" + path + "\". " +
                                platform::FileReplaceReason(result));
}

// Only headed sections match, and the first one wins, so a later section of the same name is never
// reached.
IniImage::Section* IniImage::findSection(std::string_view name) {
    for (Section& section : sections_)
        if (section.hasHeader && SameText(section.name, name)) return &section;
    return nullptr;
}

const IniImage::Section* IniImage::findSection(std::string_view name) const {
    // The non-const overload does not modify the image, which makes sharing it through const_cast
    // workable.
    return const_cast<IniImage*>(this)->findSection(name);
}

const std::string* IniImage::Find(std::string_view section, std::string_view key) const {
    const Section* found = findSection(section);
    if (!found) return nullptr;
    for (const Line& line : found->lines)
        if (line.isEntry && SameText(line.key, key)) return &line.value;
    return nullptr;
}

void IniImage::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section* found = findSection(section);
    // A missing section is appended at the end, with its name written as given.
    if (!found) {
        Section added;
        added.hasHeader = true;
        added.name = std::string(section);
        added.header = "[" + added.name + "]";
        sections_.push_back(std::move(added));
        found = &sections_.back();
    }
    for (Line& line : found->lines) {
        if (line.isEntry && SameText(line.key, key)) {
            // Only the value changes; the key keeps the spelling it had in the file.
            line.value = std::string(value);
            return;
        }
    }
    // A new key goes after the section's last entry, ahead of the blank lines that separate it
    // from the next section.
    auto position = found->lines.end();
    // Walks back over trailing blank plain lines; a comment stops the walk. For lines ["a=1", "",
    // ""] the new entry lands at position 1, between "a=1" and the blanks.
    while (position != found->lines.begin() && !std::prev(position)->isEntry &&
           trimmed(std::prev(position)->raw).empty())
        --position;
    Line line;
    line.isEntry = true;
    line.key = std::string(key);
    line.value = std::string(value);
    found->lines.insert(position, std::move(line));
}

bool IniImage::HasSection(std::string_view section) const {
    // The pointer converts to true only when a section was found.
    return findSection(section);
}

void IniImage::RemoveKey(std::string_view section, std::string_view key) {
    Section* found = findSection(section);
    if (!found) return;
    for (auto it = found->lines.begin(); it != found->lines.end(); ++it) {
        if (it->isEntry && SameText(it->key, key)) {
            // Only the first matching entry is erased, so a duplicate takes its place for later
            // look-ups; returning at once avoids using the invalidated iterator.
            found->lines.erase(it);
            return;
        }
    }
}

void IniImage::RemoveSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (it->hasHeader && SameText(it->name, section)) {
            // Removes the header with every line under it, comments included; a later section of
            // the same name stays.
            sections_.erase(it);
            return;
        }
    }
}

} // namespace vcl
