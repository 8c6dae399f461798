/*
 * Reads and writes ini settings in two ways over the shared IniImage parser. TCustomIniFile builds
 * integer and boolean access on the string virtuals, so both subclasses share one parsing rule for
 * numbers. TIniFile keeps no state but the file name: each call loads the file afresh, and each
 * change loads, edits and saves it at once. TMemIniFile loads the file once in its constructor and
 * edits that image in memory; the file changes only when UpdateFile is called.
 */
#include "platform/vcl_ini_file.h"

#include "platform/vcl_ini_image.h"

#include <charconv>

namespace vcl {

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& key,
                                int defaultValue) {
    // The empty default makes a missing key and an empty value alike: both fail to parse below and
    // give defaultValue.
    const std::string text = ReadString(section, key, "");
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a leading '-' but not '+', so one '+' is skipped here: "+42" reads
    // as 42, while "+" alone leaves an empty range and reads as the default.
    if (first != last && *first == '+') ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The error covers text without digits and values out of int range ("3000000000"); end != last
    // rejects trailing text such as "12abc"; an empty range gives the default.
    if (error != std::errc() || end != last || first == last) return defaultValue;
    return value;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key,
                              bool defaultValue) {
    // The default is passed as 1 or 0, so a missing or non-numeric value ("true") yields
    // defaultValue, and any other non-zero integer, such as "-3", reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
    // Each read reloads the file, so it sees changes written since by anyone; Load throws for a
    // file over the size limit.
    const IniImage image = IniImage::Load(FileName());
    const std::string* value = image.Find(section, key);
    return value ? *value : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // Load, edit and save as one step; Save throws when Load recorded a read failure, so an
    // unreadable file is left as it was.
    IniImage image = IniImage::Load(FileName());
    image.Set(section, key, value);
    image.Save(FileName());
}

bool TIniFile::SectionExists(const std::string& section) {
    // A header with no keys under it still counts as a section.
    return IniImage::Load(FileName()).HasSection(section);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) {
    return IniImage::Load(FileName()).Find(section, key) != nullptr;
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    IniImage image = IniImage::Load(FileName());
    image.RemoveKey(section, key);
    image.Save(FileName());
}

void TIniFile::EraseSection(const std::string& section) {
    IniImage image = IniImage::Load(FileName());
    image.RemoveSection(section);
    image.Save(FileName());
}

// The image is loaded once here; a file that could not be read gives an empty image that remembers
// the failure, so UpdateFile later throws instead of overwriting it.
TMemIniFile::TMemIniFile(std::string fileName)
    : TCustomIniFile(std::move(fileName)),
      image_(std::make_unique<IniImage>(IniImage::Load(FileName()))) {}

TMemIniFile::~TMemIniFile() = default;

std::string TMemIniFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) {
    const std::string* value = image_->Find(section, key);
    return value ? *value : defaultValue;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    // Only the memory image changes; nothing reaches the file before UpdateFile.
    image_->Set(section, key, value);
}

bool TMemIniFile::SectionExists(const std::string& section) {
    return image_->HasSection(section);
}

bool TMemIniFile::ValueExists(const std::string& section, const std::string& key) {
    return image_->Find(section, key) != nullptr;
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& key) {
    image_->RemoveKey(section, key);
}

void TMemIniFile::EraseSection(const std::string& section) {
    image_->RemoveSection(section);
}

void TMemIniFile::UpdateFile() {
    // The whole image is rendered and replaces the file, keeping unknown lines and comments that
    // were read.
    image_->Save(FileName());
}

} // namespace vcl
