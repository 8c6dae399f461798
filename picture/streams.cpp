/*
 * Implements the two picture byte streams. CPictureIOFile passes each call on to the C library's
 * stdio functions for a FILE it does not own, and returns failure values when it has no stream.
 * CPictureMemFile keeps a malloc'd buffer along with a position, a data size and an allocated
 * capacity. Writes grow the buffer through Reserve in whole steps, zero any gap left by seeking
 * past the data, and then extend the data size. Reads and GetChar stop at the data size, and every
 * size and position is kept within INT32_MAX.
 */
#include "picture/streams.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// Sends the single byte through Write, so a stream that implements only Write still has a working
// PutChar.
bool CPictureFile::PutChar(uint8_t byte) {
    return Write(&byte, 1, 1) == 1;
}

// ---- CPictureIOFile ----

CPictureIOFile::CPictureIOFile(FILE* stream) : stream_(stream) {}

// The stream belongs to whoever opened it; the wrapper only lets go of it.
bool CPictureIOFile::Close() {
    // There is no fclose here, because the FILE stays with whoever opened it.
    return true;
}

size_t CPictureIOFile::Read(void* destination, size_t size, size_t count) {
    return stream_ != nullptr ? std::fread(destination, size, count, stream_) : 0;
}

size_t CPictureIOFile::Write(const void* source, size_t size, size_t count) {
    return stream_ != nullptr ? std::fwrite(source, size, count, stream_) : 0;
}

bool CPictureIOFile::Seek(int32_t offset, int origin) {
    return stream_ != nullptr && std::fseek(stream_, offset, origin) == 0;
}

int32_t CPictureIOFile::Tell() {
    return stream_ != nullptr ? static_cast<int32_t>(std::ftell(stream_)) : 0;
}

// Finds the size by seeking to the end and then back to the saved position, and returns -1 when
// there is no stream.
int32_t CPictureIOFile::Size() {
    if (stream_ == nullptr) return -1;
    const long position = std::ftell(stream_);
    std::fseek(stream_, 0, SEEK_END);
    const long size = std::ftell(stream_);
    std::fseek(stream_, position, SEEK_SET);
    return static_cast<int32_t>(size);
}

bool CPictureIOFile::Flush() {
    return stream_ != nullptr && std::fflush(stream_) == 0;
}

bool CPictureIOFile::AtEnd() {
    return stream_ == nullptr || std::feof(stream_) != 0;
}

int32_t CPictureIOFile::HasError() {
    return stream_ != nullptr ? std::ferror(stream_) : -1;
}

bool CPictureIOFile::PutChar(uint8_t byte) {
    // fputc returns the byte it wrote as an unsigned char, or EOF on failure, so a result equal to
    // byte means success.
    return stream_ != nullptr && std::fputc(byte, stream_) == byte;
}

int CPictureIOFile::GetChar() {
    return stream_ != nullptr ? std::getc(stream_) : -1;
}

char* CPictureIOFile::ReadLine(char* buffer, int capacity) {
    return stream_ != nullptr ? std::fgets(buffer, capacity, stream_) : nullptr;
}

int CPictureIOFile::ScanFormatted(const char* format, void* output) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format string comes from the caller, which is why the nonliteral-format warning is
    // silenced around this call.
    return stream_ != nullptr ? std::fscanf(stream_, format, output) : -1;
#pragma GCC diagnostic pop
}

// ---- CPictureMemFile ----

CPictureMemFile::CPictureMemFile(uint8_t* buffer, int32_t size)
    : buffer_(buffer), dataSize_(buffer != nullptr ? std::max(size, 0) : 0),
      freeBuffer_(buffer == nullptr), position_(0), allocated_(dataSize_) {}

CPictureMemFile::~CPictureMemFile() {
    Close();
}

// Works only on a stream that has no buffer yet. The one-byte block marks the stream as open while
// it still holds no data.
bool CPictureMemFile::OpenNew() {
    if (buffer_ != nullptr) return false;
    dataSize_ = position_ = allocated_ = 0;
    buffer_ = static_cast<uint8_t*>(std::malloc(1));
    freeBuffer_ = true;
    return buffer_ != nullptr;
}

// Frees only memory the stream owns, so a caller's buffer, or one detached through Buffer, is left
// alone.
bool CPictureMemFile::Close() {
    if (buffer_ != nullptr && freeBuffer_) {
        std::free(buffer_);
        buffer_ = nullptr;
        dataSize_ = 0;
    }
    return true;
}

uint8_t* CPictureMemFile::Buffer(bool detach) {
    // A detached buffer can come back under the stream's ownership, because Reserve sets
    // freeBuffer_ again whenever it has to realloc.
    if (detach) freeBuffer_ = false;
    return buffer_;
}

bool CPictureMemFile::Reserve(int64_t bytes) {
    if (allocated_ < bytes) {
        // Rounds up to the next whole step beyond bytes: 100 gives 65536, and exactly 65536 gives
        // 131072. A size over INT32_MAX or a failed realloc leaves the old buffer in place.
        const int64_t size = (bytes / kGrowthStep + 1) * kGrowthStep;
        if (size > INT32_MAX) return false;
        auto* grown = static_cast<uint8_t*>(std::realloc(buffer_, static_cast<size_t>(size)));
        if (grown == nullptr) return false;
        buffer_ = grown;
        freeBuffer_ = true;
        allocated_ = static_cast<int32_t>(size);
    }
    return buffer_ != nullptr;
}

size_t CPictureMemFile::Read(void* destination, size_t size, size_t count) {
    if (destination == nullptr || buffer_ == nullptr || position_ >= dataSize_) return 0;
    if (size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
    // Copies at most what is left, moves the position by the bytes copied and returns whole items.
    // For example, 3 items of 4 bytes with 10 bytes left copy 10 bytes and return 2.
    const size_t n = std::min(size * count, static_cast<size_t>(dataSize_ - position_));
    std::memcpy(destination, buffer_ + position_, n);
    position_ += static_cast<int32_t>(n);
    return n / size;
}

void CPictureMemFile::ZeroGapTo(int64_t position) {
    // After a Seek past the data, the bytes between the old end and the write position are zeroed
    // so they read as zeros. The caller has already reserved that far.
    if (position > dataSize_) std::memset(buffer_ + dataSize_, 0, position - dataSize_);
}

size_t CPictureMemFile::Write(const void* source, size_t size, size_t count) {
    if (buffer_ == nullptr || source == nullptr || size == 0 || count == 0) return 0;
    // Keeps size * count within INT32_MAX, so neither the product nor the end position can
    // overflow.
    if (count > static_cast<size_t>(INT32_MAX) / size) return 0;
    const int64_t n = static_cast<int64_t>(size * count);
    const int64_t end = position_ + n;
    if (end > INT32_MAX) return 0;
    if (end > allocated_ && !Reserve(end)) return 0;
    ZeroGapTo(position_);
    std::memcpy(buffer_ + position_, source, static_cast<size_t>(n));
    position_ = static_cast<int32_t>(end);
    dataSize_ = std::max(dataSize_, position_);
    return count;
}

bool CPictureMemFile::Seek(int32_t offset, int origin) {
    if (buffer_ == nullptr) return false;
    int64_t position;
    switch (origin) {
    case 0:
        position = offset;
        break;
    case 1:
        position = static_cast<int64_t>(position_) + offset;
        break;
    case 2:
        position = static_cast<int64_t>(dataSize_) + offset;
        break;
    default:
        return false;
    }
    // The result is clamped to 0..INT32_MAX. A position past the data is allowed, and a later
    // write fills the gap.
    position_ = static_cast<int32_t>(std::clamp<int64_t>(position, 0, INT32_MAX));
    return true;
}

int32_t CPictureMemFile::Tell() {
    return buffer_ != nullptr ? position_ : -1;
}

int32_t CPictureMemFile::Size() {
    return buffer_ != nullptr ? dataSize_ : -1;
}

bool CPictureMemFile::Flush() {
    return buffer_ != nullptr;
}

bool CPictureMemFile::AtEnd() {
    return buffer_ == nullptr || position_ >= dataSize_;
}

int32_t CPictureMemFile::HasError() {
    if (buffer_ == nullptr) return -1;
    // Returns 1 when a seek has left the position beyond the data.
    return position_ > dataSize_ ? 1 : 0;
}

bool CPictureMemFile::PutChar(uint8_t byte) {
    if (buffer_ == nullptr || position_ == INT32_MAX) return false;
    if (position_ >= allocated_ && !Reserve(static_cast<int64_t>(position_) + 1)) return false;
    ZeroGapTo(position_);
    buffer_[position_++] = byte;
    dataSize_ = std::max(dataSize_, position_);
    return true;
}

int CPictureMemFile::GetChar() {
    if (AtEnd()) return -1;
    return buffer_[position_++];
}

// Reads like fgets: it stops after a newline, which is kept, or after capacity - 1 bytes, and then
// terminates the text.
char* CPictureMemFile::ReadLine(char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return nullptr;
    int stored = 0;
    while (stored < capacity - 1) {
        const int c = GetChar();
        if (c < 0) return nullptr;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[stored] = '\0';
    return buffer;
}

// Formatted reading is not offered from memory, so this always reports 0 items.
int CPictureMemFile::ScanFormatted(const char*, void*) {
    return 0;
}
