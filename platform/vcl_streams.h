// Byte streams: the abstract stream with checked whole-buffer reads and writes, a growable
// stream in memory and a stream over a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

enum class SeekOrigin { Beginning, Current, End };

class TStream {
public:
    virtual ~TStream() = default;

    // Deliver or accept at most `count` bytes and answer how many moved; a count below 1 moves
    // nothing.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Answers the new position; a position before the start is refused (the old one stays).
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t size) = 0;
    virtual std::int64_t GetSize();

    std::int64_t GetPosition() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Beginning); }
    // Bytes between the position and the end (0 when the position is past the end).
    std::int64_t GetRemaining();

    // Move exactly `count` bytes or throw EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);

    // Copies `count` bytes from the source's position; a count of 0 copies the whole source from
    // its start. Throws when the source has fewer bytes or this stream takes fewer.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    std::int64_t GetSize() override { return static_cast<std::int64_t>(data_.size()); }

    const std::uint8_t* Memory() const { return data_.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return data_; }
    void Clear();

    // Replace the whole content by the source's (from its start) or a file's; position 0.
    // EReadError when the source has no size (a pipe) or delivers fewer bytes.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& path);
    // Write the whole content, whatever the position.
    void SaveToStream(TStream& target);
    void SaveToFile(const std::string& path);

private:
    std::vector<std::uint8_t> data_;
    std::int64_t position_ = 0;
};

// Open modes, with the class library's values.
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;
constexpr std::uint16_t fmCreate = 0xFF00;

class TFileStream : public TStream {
public:
    // fmCreate creates or empties the file for reading and writing; the open modes need an
    // existing file. Throws EFCreateError / EFOpenError with the path and the system's reason.
    // Never waits on a pipe in the file's place: one that nobody writes reads as ended, one
    // that nobody reads (or one opened for reading and writing) is refused, as is a directory.
    TFileStream(const std::string& path, std::uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    const std::string& FileName() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace vcl
