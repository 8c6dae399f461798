// Ini files of our own reading and writing. Sections and keys match ignoring ASCII case; the
// first of duplicate keys is the one read and written. Writing keeps every other line of the
// file (unknown sections and keys, comments, blank lines) in its place and order, and replaces
// the file through a temporary file renamed over it, so a failed write never loses the old one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vcl {

class IniImage;

// Ini files hold a few settings. A larger regular file is refused, not read: reading it would
// take memory and time without bound, and it is kept as it is (EIniFileException on any read or
// write).
constexpr std::int64_t MaxIniFileBytes = 1024 * 1024;

class TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    virtual bool SectionExists(const std::string& section) = 0;
    virtual bool ValueExists(const std::string& section, const std::string& key) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
    virtual void EraseSection(const std::string& section) = 0;
    // Makes the file hold what was written (a no-op where writes go to the file at once).
    virtual void UpdateFile() = 0;

    // A value that is not a whole decimal number in range reads as the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Read as an integer that is not 0; written as "1" or "0".
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string fileName_;
};

// Reads and writes go straight to the file: every read reads it, every write rewrites it. A file
// that exists but cannot be read reads as empty and is not rewritten (EIniFileException).
class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool SectionExists(const std::string& section) override;
    bool ValueExists(const std::string& section, const std::string& key) override;
    void DeleteKey(const std::string& section, const std::string& key) override;
    void EraseSection(const std::string& section) override;
    void UpdateFile() override {}
};

// The whole file is read into memory when built (an empty image when it does not exist or
// cannot be read); `UpdateFile` writes the image back as a whole. Throws EIniFileException when
// the file cannot be written, or when it exists but could not be read (writing would lose it).
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(std::string fileName);
    ~TMemIniFile() override;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool SectionExists(const std::string& section) override;
    bool ValueExists(const std::string& section, const std::string& key) override;
    void DeleteKey(const std::string& section, const std::string& key) override;
    void EraseSection(const std::string& section) override;
    void UpdateFile() override;

private:
    std::unique_ptr<IniImage> image_;
};

} // namespace vcl
