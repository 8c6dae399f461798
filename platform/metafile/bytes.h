// Little-endian reads inside one record. Every read is checked against the record's length in
// 64-bit arithmetic; a read that does not fit answers false and leaves the output alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::metafile {

class Bytes {
public:
    Bytes() = default;
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }

    // True when `count` items of `itemSize` bytes start at `offset` inside the record.
    bool fits(uint64_t offset, uint64_t count, uint64_t itemSize = 1) const {
        if (offset > size_) return false;
        if (itemSize != 0 && count > (size_ - offset) / itemSize) return false;
        return true;
    }
    bool u16(uint64_t offset, uint16_t& out) const { return read(offset, out); }
    bool i16(uint64_t offset, int16_t& out) const { return read(offset, out); }
    bool u32(uint64_t offset, uint32_t& out) const { return read(offset, out); }
    bool i32(uint64_t offset, int32_t& out) const { return read(offset, out); }
    bool f32(uint64_t offset, float& out) const { return read(offset, out); }
    // A sub-range; empty (and false) when it does not fit.
    bool slice(uint64_t offset, uint64_t length, Bytes& out) const {
        if (!fits(offset, length)) return false;
        out = Bytes(data_ + offset, static_cast<size_t>(length));
        return true;
    }

private:
    // The host is little-endian, like the files.
    template <class T> bool read(uint64_t offset, T& out) const {
        if (!fits(offset, 1, sizeof(T))) return false;
        std::memcpy(&out, data_ + offset, sizeof(T));
        return true;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace platform::metafile
