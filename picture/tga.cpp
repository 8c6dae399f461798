/*
 * Reads and writes TGA images. Decode checks the 18-byte header, answers a size-only query when
 * Escape() is -1, skips the image ID and creates an 8-bit or 24-bit picture, adding an alpha plane
 * for 32-bit files. It then loads any colour map and hands each row to TgaRows, which decodes raw
 * pixels or run-length packets and keeps a packet's remainder across rows. Failures travel as
 * TgaError to one catch that records the text. Encode writes only uncompressed files: 8-bit
 * pictures with a 256-entry 24-bit map, and 24-bit ones as 24 or 32 bits per pixel, the latter
 * when an alpha plane exists.
 */
#include "picture/tga.h"

#include "picture/streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderSize = 18;

// Little-endian: the bytes 0x40 0x01 give 320.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Writes the low 16 bits little-endian; any higher bits are dropped.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Carries the text for SetLastError. An empty message leaves the last error as it was.
struct TgaError {
    const char* message;
};

// A 15- or 16-bit word: blue in bits 0-4, green 5-9, red 10-14, each widened by a shift of 3.
PictureColour fromWord(uint16_t word) {
    // Bit 15 is ignored, and a full 5-bit channel becomes 31 << 3 = 248, so the word 0x7FFF reads
    // as 248 in every channel, not 255.
    return {static_cast<uint8_t>((word & 0x1F) << 3),
            static_cast<uint8_t>(((word >> 5) & 0x1F) << 3),
            static_cast<uint8_t>(((word >> 10) & 0x1F) << 3), 0};
}

// Reads the file's rows, raw or as run-length packets that may run on into the next row.
class TgaRows {
public:
    // bytes_ rounds the depth up to whole bytes: 8 gives 1, 15 and 16 give 2, 24 gives 3, and 32
    // gives 4.
    TgaRows(CPicture& picture, CPictureFile* stream, int depth, bool runLength)
        : picture_(picture), stream_(stream), bytes_((depth + 7) / 8), runLength_(runLength) {}

    // False when the stream ended inside the row.
    bool Read(int row) {
        const int width = picture_.GetWidth();
        for (int x = 0; x < width;) {
            if (!runLength_) {
                if (!ReadPixel()) return false;
                Store(x++, row);
                continue;
            }
            // A new packet starts only when the last one is used up. Its header's low seven bits
            // hold the count minus one, so 0x83 is a run of 4 pixels. A run reads its single pixel
            // once, while a raw packet reads one pixel per column.
            if (left_ == 0) {
                uint8_t packet;
                if (stream_->Read(&packet, 1, 1) != 1) return false;
                run_ = (packet & 0x80) != 0;
                left_ = (packet & 0x7F) + 1;
                if (run_ && !ReadPixel()) return false;
            }
            // A packet that crosses the row end carries its rest into the next row.
            const int count = std::min(left_, width - x);
            for (int i = 0; i < count; ++i) {
                if (!run_ && !ReadPixel()) return false;
                Store(x++, row);
            }
            // What remains in left_ stays for the next Read call, which continues the same packet.
            left_ -= count;
        }
        return true;
    }

    // A run carried over from the row before needs no further bytes from the stream.
    bool CarriesRun() const { return run_ && left_ > 0; }

private:
    // A short read returns false. With three-byte pixels, pixel_[3] is never written and stays 0.
    bool ReadPixel() { return stream_->Read(pixel_, 1, bytes_) == static_cast<size_t>(bytes_); }

    // One byte is a palette index and two bytes are a 5-5-5 word. Three or four bytes are a
    // colour, and only the four-byte form passes its last byte on as alpha.
    void Store(int x, int row) {
        switch (bytes_) {
        case 1:
            picture_.SetIndexAtUnchecked(x, row, pixel_[0]);
            break;
        case 2:
            picture_.SetColourAtUnchecked(x, row, fromWord(le16(pixel_)), false);
            break;
        default:
            picture_.SetColourAtUnchecked(x, row, {pixel_[0], pixel_[1], pixel_[2], pixel_[3]},
                                          bytes_ == 4);
            break;
        }
    }

    CPicture& picture_;
    CPictureFile* stream_;
    int bytes_;
    bool runLength_;
    // The last pixel read. A run packet stores it again for each of its columns.
    uint8_t pixel_[4] = {};
    // Whether the current packet is a run; it and left_ survive from one row to the next.
    bool run_ = false;
    int left_ = 0;
};

} // namespace

CPictureTGA::~CPictureTGA() = default;

bool CPictureTGA::Decode(CPictureFile* stream) {
    // A null stream fails without setting an error text.
    if (stream == nullptr) return false;
    try {
        uint8_t header[kHeaderSize] = {};
        // Only an empty read is refused here. A shorter header keeps zeros in the bytes that were
        // not read, and the checks below see those zeros.
        if (stream->Read(header, 1, kHeaderSize) == 0) throw TgaError{"Not a TGA"};
        const int type = header[2];
        if ((type < 1 || type > 3) && (type < 9 || type > 11))
            throw TgaError{"Unknown TGA image type"};
        const int mapLength = le16(header + 5);
        const int mapEntryBits = header[7];
        const int width = le16(header + 12);
        const int height = le16(header + 14);
        const int depth = header[16];
        const bool rightToLeft = (header[17] & 0x10) != 0;
        const bool topDown = (header[17] & 0x20) != 0;
        // More than 256 map entries would overrun the map buffer filled below, so they are
        // refused.
        if (width == 0 || height == 0 || mapLength > 256 ||
            (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
            throw TgaError{"bad TGA header"};

        // A size query records the size and format and reads nothing further.
        if (Escape() == -1) {
            StoreSize(width, height);
            SetFormatId(IMAGE_TGA);
            return true;
        }
        // header[0] is the length of the image ID, at most 255, which the reader skips.
        uint8_t skipped[255];
        stream->Read(skipped, 1, header[0]);
        // Only 8-bit files stay indexed; 15- to 32-bit pixels all become 24-bit colour, and alpha
        // for 32-bit files goes to the separate plane.
        if (Create(width, height, depth == 8 ? 8 : 24, IMAGE_TGA) == nullptr)
            throw TgaError{"TGA Create failed"};
        if (depth == 32) CreateAlphaPlane();
        if (Escape() != 0) throw TgaError{"Cancelled"};

        if (header[1] != 0) {
            // Entries are as wide as the header says; 15- and 16-bit maps are common, and reading
            // them as three bytes would shift every pixel after the map.
            const int entryBytes = mapEntryBits <= 16 && mapEntryBits > 0 ? 2
                                   : mapEntryBits == 32                   ? 4
                                                                          : 3;
            uint8_t map[256 * 4] = {};
            // The map buffer starts zeroed, so entries past what the stream supplies stay black. A
            // four-byte entry's last byte is dropped.
            stream->Read(map, static_cast<size_t>(entryBytes), static_cast<size_t>(mapLength));
            for (int i = 0; i < mapLength; ++i) {
                const uint8_t* e = map + entryBytes * i;
                const PictureColour c =
                    entryBytes == 2 ? fromWord(le16(e)) : PictureColour{e[0], e[1], e[2], 0};
                SetPaletteEntry(static_cast<uint8_t>(i), c);
            }
        }
        // The grey types take a grey palette in place of any map that was read.
        if (type == 3 || type == 11) MakeGreyPalette();

        // Of the accepted types, only 9 to 11 are at or above 9, so exactly those are read as
        // run-length data.
        TgaRows rows(*this, stream, depth, type >= 9);
        bool ended = false;
        for (int y = 0; y < height; ++y) {
            if (Escape() != 0) throw TgaError{"Cancelled"};
            // A short read is acted on at the start of the following row. A stream already at its
            // end is accepted only while a carried run can fill the row without reading.
            if (ended || (stream->AtEnd() && !rows.CarriesRun())) throw TgaError{"corrupted TGA"};
            // Without the top-down bit, the file's first row is the bottom one, which is picture
            // row 0. With it set, the first row goes to height - 1.
            ended = !rows.Read(topDown ? height - 1 - y : y);
        }
        // Alpha went to each pixel's own row, so only the mirror is left to do.
        if (rightToLeft) FlipHorizontal(false, true);
        return true;
    } catch (const TgaError& error) {
        // The empty-message case keeps an earlier text.
        if (*error.message != '\0') SetLastError(error.message);
        return false;
    }
}

bool CPictureTGA::Encode(CPictureFile* stream) {
    // A true result means the stream cannot be written, and nothing is written.
    if (CheckEncodeTarget(stream)) return false;
    if (BitCount() < 8) {
        SetLastError("Bit depth must be 8 or 24");
        return false;
    }
    const bool mapped = BitCount() == 8;
    const bool withAlpha = !mapped && HasAlphaPlane();
    uint8_t header[kHeaderSize] = {};
    header[1] = IsIndexed() ? 1 : 0;
    header[2] = mapped ? 1 : 2;
    // The map always has 256 entries of 24 bits, whatever the palette holds.
    put16(header + 5, mapped ? 256 : 0);
    header[7] = mapped ? 24 : 0;
    put16(header + 12, static_cast<uint32_t>(GetWidth()));
    put16(header + 14, static_cast<uint32_t>(GetHeight()));
    header[16] = static_cast<uint8_t>(mapped ? 8 : withAlpha ? 32 : 24);
    bool written = stream->Write(header, 1, kHeaderSize) == kHeaderSize;
    if (mapped) {
        // Map entries go out in blue, green, red order, the order Decode reads three-byte entries
        // in.
        uint8_t map[256 * 3];
        for (int i = 0; i < 256; ++i) {
            const PictureColour c = PaletteEntry(static_cast<uint8_t>(i));
            map[3 * i] = c.rgbBlue;
            map[3 * i + 1] = c.rgbGreen;
            map[3 * i + 2] = c.rgbRed;
        }
        written = written && stream->Write(map, 1, sizeof map) == sizeof map;
    }
    const size_t width = static_cast<size_t>(GetWidth());
    // Sized for four bytes per pixel; only the alpha path uses it.
    std::vector<uint8_t> row(width * 4);
    // The descriptor byte stays 0, meaning bottom-up and left to right, so rows go out from y 0
    // upward. This is where Decode puts them back. The loop stops at the first failed write.
    for (int y = 0; written && y < GetHeight(); ++y) {
        const uint8_t* pixels = RowAddress(static_cast<uint32_t>(y));
        if (withAlpha) {
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(&row[4 * x], pixels + 3 * x, 3);
                row[4 * x + 3] = AlphaAtUnchecked(static_cast<int>(x), y);
            }
            written = stream->Write(row.data(), 1, row.size()) == row.size();
        } else {
            // Only the pixel bytes of each row are written: width bytes for 8-bit pictures and 3 ×
            // width for 24-bit ones.
            const size_t bytes = width * (BitCount() / 8);
            written = stream->Write(pixels, 1, bytes) == bytes;
        }
    }
    // A short write (a full disk) must not pass for a saved picture.
    if (!written) SetLastError("Error writing TGA file");
    return written;
}
