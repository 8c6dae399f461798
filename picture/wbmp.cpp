#include "picture/wbmp.h"

#include "picture/streams.h"

#include <cstdint>

namespace {

// A file may chain any number of continuation bytes; more than five cannot be a 32-bit value and
// are refused, so the value never overflows.
constexpr int kMaxIntegerBytes = 5;

// Reads one multi-byte integer; false when the stream ends first or it runs too long (the value
// read so far stands).
bool readInteger(CPictureFile* stream, uint32_t& value) {
    value = 0;
    for (int i = 0; i < kMaxIntegerBytes; ++i) {
        const int byte = stream->GetChar();
        if (byte < 0) return false;
        value = (value << 7) | static_cast<uint32_t>(byte & 0x7F);
        if (byte < 128) return true;
    }
    return false;
}

bool writeInteger(CPictureFile* stream, uint32_t value) {
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0)
        shift -= 7;
    for (; shift > 0; shift -= 7)
        if (!stream->PutChar(static_cast<uint8_t>(0x80 | ((value >> shift) & 0x7F)))) return false;
    return stream->PutChar(static_cast<uint8_t>(value & 0x7F));
}

} // namespace

CPictureWBMP::~CPictureWBMP() = default;

bool CPictureWBMP::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    auto fail = [this](const char* message) {
        SetLastError(message);
        return false;
    };
    uint32_t type = 0, fixedHeader = 0, width = 0, height = 0;
    const bool complete = readInteger(stream, type) && readInteger(stream, fixedHeader) &&
                          readInteger(stream, width) && readInteger(stream, height);
    // Position and size, not the end flag, which a file stream sets only after a failed read.
    if (!complete || stream->Tell() >= stream->Size()) return fail("Not a WBMP");
    if (type != 0) return fail("Unsupported WBMP type");
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return fail("Corrupted WBMP");
    StoreSize(static_cast<int>(width), static_cast<int>(height));
    if (Escape() == -1) {
        SetFormatId(IMAGE_WBMP);
        return true;
    }
    if (Create(static_cast<int>(width), static_cast<int>(height), 1, IMAGE_WBMP) == nullptr)
        return fail("WBMP Create failed");
    MakeGreyPalette();
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    for (uint32_t y = 0; y < height; ++y)
        if (stream->Read(RowAddress(height - 1 - y), 1, rowBytes) != rowBytes) break;
    return true;
}

bool CPictureWBMP::Encode(CPictureFile* stream) {
    if (CheckEncodeTarget(stream)) return false;
    if (BitCount() != 1) {
        SetLastError("Can't save this image as WBMP");
        return false;
    }
    const uint32_t height = static_cast<uint32_t>(GetHeight());
    bool written = stream->PutChar(0) && stream->PutChar(0) &&
                   writeInteger(stream, static_cast<uint32_t>(GetWidth())) &&
                   writeInteger(stream, height);
    const size_t rowBytes = (static_cast<size_t>(GetWidth()) + 7) / 8;
    for (uint32_t y = 0; written && y < height; ++y)
        written = stream->Write(RowAddress(height - 1 - y), 1, rowBytes) == rowBytes;
    // A short write (a full disk) must not pass for a saved picture.
    if (!written) SetLastError("Error writing WBMP file");
    return written;
}
