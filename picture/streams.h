// The byte streams every picture reader and writer works on: a file of the C library or a
// growable block of memory behind one interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CPictureFile {
public:
    virtual ~CPictureFile() = default;
    virtual bool Close() = 0;
    // Number of whole items read or written.
    virtual size_t Read(void* destination, size_t size, size_t count) = 0;
    virtual size_t Write(const void* source, size_t size, size_t count) = 0;
    // Origin 0 start, 1 current position, 2 end.
    virtual bool Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool AtEnd() = 0;
    virtual int32_t HasError() = 0;
    virtual bool PutChar(uint8_t byte);
    // The next byte as 0 to 255, or -1 at the end.
    virtual int GetChar() = 0;
    virtual char* ReadLine(char* buffer, int capacity) = 0;
    virtual int ScanFormatted(const char* format, void* output) = 0;
};

// A stdio stream. A stream handed in is never closed by the wrapper; its opener closes it.
class CPictureIOFile : public CPictureFile {
public:
    explicit CPictureIOFile(FILE* stream = nullptr);

    bool Close() override;
    size_t Read(void* destination, size_t size, size_t count) override;
    size_t Write(const void* source, size_t size, size_t count) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool AtEnd() override;
    int32_t HasError() override;
    bool PutChar(uint8_t byte) override;
    int GetChar() override;
    char* ReadLine(char* buffer, int capacity) override;
    int ScanFormatted(const char* format, void* output) override;

private:
    FILE* stream_;
};

// A growable memory block, grown in steps of 65536 bytes.
class CPictureMemFile : public CPictureFile {
public:
    static constexpr int32_t kGrowthStep = 65536;

    // The buffer is taken as holding size bytes of data; it stays the caller's unless the stream
    // has to grow it, and must then come from malloc.
    explicit CPictureMemFile(uint8_t* buffer = nullptr, int32_t size = 0);
    ~CPictureMemFile() override;
    CPictureMemFile(const CPictureMemFile&) = delete;
    CPictureMemFile& operator=(const CPictureMemFile&) = delete;

    bool OpenNew();
    // With detach set the caller takes the memory over and frees it with free().
    uint8_t* Buffer(bool detach);
    bool Reserve(int64_t bytes);
    int32_t Allocated() const { return allocated_; }

    bool Close() override;
    size_t Read(void* destination, size_t size, size_t count) override;
    size_t Write(const void* source, size_t size, size_t count) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool AtEnd() override;
    int32_t HasError() override;
    bool PutChar(uint8_t byte) override;
    int GetChar() override;
    char* ReadLine(char* buffer, int capacity) override;
    int ScanFormatted(const char* format, void* output) override;

private:
    // Writing past the end of the data: the gap between them reads as zeros.
    void ZeroGapTo(int64_t position);

    uint8_t* buffer_;
    int32_t dataSize_;
    bool freeBuffer_;
    int32_t position_;
    int32_t allocated_;
};
