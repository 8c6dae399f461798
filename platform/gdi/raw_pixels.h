// How a raw pixel value (a palette index, or the colour for deeper formats) lies in a DIB row of
// each depth: the one place that writes raw values into rows, a pixel or a run at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::gdi {

// Writes one raw value into rows of `Bits` bits a pixel.
template <int Bits> struct PixelWriter {
    uint32_t value;

    void operator()(uint8_t* row, ptrdiff_t x) const {
        if constexpr (Bits == 1) {
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
            row[x >> 3] = (value & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        } else if constexpr (Bits == 4) {
            row[x >> 1] = (x & 1) ? ((row[x >> 1] & 0xF0) | (value & 0x0F))
                                  : ((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
        } else if constexpr (Bits == 8) {
            row[x] = static_cast<uint8_t>(value);
        } else if constexpr (Bits == 16) {
            row[2 * x] = static_cast<uint8_t>(value);
            row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
        } else if constexpr (Bits == 24) {
            row[3 * x] = static_cast<uint8_t>(value);
            row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        } else {
            std::memcpy(row + 4 * x, &value, 4);
        }
    }
};

// Calls f with the PixelWriter of `value` for the depth, so that a loop of pixels inside f is
// made for that depth alone.
template <class F> void withPixelWriter(int bitsPerPixel, uint32_t value, const F& f) {
    switch (bitsPerPixel) {
    case 1:
        f(PixelWriter<1>{value});
        break;
    case 4:
        f(PixelWriter<4>{value});
        break;
    case 8:
        f(PixelWriter<8>{value});
        break;
    case 16:
        f(PixelWriter<16>{value});
        break;
    case 24:
        f(PixelWriter<24>{value});
        break;
    default:
        f(PixelWriter<32>{value});
        break;
    }
}

// Sixteen 24-bit pixels of one raw value: three 16-byte words, so that a run is written in
// whole words, its last word overlapping the one before where the run ends between them.
struct Pixels24 {
    uint8_t bytes[48];

    explicit Pixels24(uint32_t value) {
        for (int i = 0; i < 16; ++i) {
            bytes[3 * i] = uint8_t(value);
            bytes[3 * i + 1] = uint8_t(value >> 8);
            bytes[3 * i + 2] = uint8_t(value >> 16);
        }
    }

    // Writes `count` pixels from `out` on. Every block starts on a pixel, so blocks that
    // overlap write the same bytes twice.
    void write(uint8_t* out, int count) const {
        uint8_t* const end = out + 3 * size_t(count);
        if (count >= 16) {
            for (; end - out > 48; out += 48)
                std::memcpy(out, bytes, 48);
            std::memcpy(end - 48, bytes, 48);
        } else if (count >= 4) {
            for (; end - out > 12; out += 12)
                std::memcpy(out, bytes, 12);
            std::memcpy(end - 12, bytes, 12);
        } else {
            // Fixed sizes, so that the tail is a few stores rather than a call.
            switch (count) {
            case 3:
                std::memcpy(out + 6, bytes, 3);
                [[fallthrough]];
            case 2:
                std::memcpy(out + 3, bytes, 3);
                [[fallthrough]];
            case 1:
                std::memcpy(out, bytes, 3);
                break;
            default:
                break;
            }
        }
    }
};

// Writes one raw value into runs of pixels [from, to) of rows of one depth.
class RunWriter {
public:
    RunWriter(int bitsPerPixel, uint32_t value)
        : bitsPerPixel_(bitsPerPixel), value_(value), pixels24_(value) {}

    void operator()(uint8_t* row, int from, int to) const {
        if (from >= to) return;
        switch (bitsPerPixel_) {
        case 1:
            belowByte(PixelWriter<1>{value_}, (value_ & 1u) ? 0xFF : 0x00, row, from, to);
            break;
        case 4:
            belowByte(PixelWriter<4>{value_}, static_cast<uint8_t>((value_ & 0x0Fu) * 0x11u), row,
                      from, to);
            break;
        case 8:
            std::memset(row + from, static_cast<uint8_t>(value_), size_t(to - from));
            break;
        case 16:
            for (int x = from; x < to; ++x)
                PixelWriter<16>{value_}(row, x);
            break;
        case 24:
            pixels24_.write(row + 3 * size_t(from), to - from);
            break;
        default:
            for (int x = from; x < to; ++x)
                std::memcpy(row + 4 * size_t(x), &value_, 4);
            break;
        }
    }

private:
    // Pixels that share a byte with pixels outside the run are set one by one; whole bytes
    // between them at once.
    template <int Bits>
    static void belowByte(PixelWriter<Bits> put, uint8_t wholeByte, uint8_t* row, int from,
                          int to) {
        constexpr int perByte = 8 / Bits;
        const int firstWhole = std::min(to, (from + perByte - 1) / perByte * perByte);
        const int wholeBytes = (to - firstWhole) / perByte;
        const int lastWhole = firstWhole + wholeBytes * perByte;
        for (int x = from; x < firstWhole; ++x)
            put(row, x);
        std::memset(row + firstWhole / perByte, wholeByte, static_cast<size_t>(wholeBytes));
        for (int x = lastWhole; x < to; ++x)
            put(row, x);
    }

    int bitsPerPixel_;
    uint32_t value_;
    Pixels24 pixels24_;
};

} // namespace platform::gdi
