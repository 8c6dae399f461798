/*
 * Reads and writes BMP files for CPicture. Decode accepts a stream with or without the 14-byte
 * file header, normalises the information header through ReadBitmapInfo, creates the picture, then
 * fills its palette, colour masks and pixel rows for the stated depth and compression. Escape() is
 * checked between stages: -1 asks for the size alone, and any other non-zero value cancels the
 * decode. Encode writes the picture's DIB unchanged when it is indexed or has no alpha plane;
 * otherwise it writes a 32-bit image that interleaves the 24-bit rows with the alpha plane.
 */
#include "picture/bmp.h"

#include "picture/streams.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kBmType = 0x4D42; // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// The header size in biSize tells the layouts apart: 12 is the core layout with 16-bit fields, 40
// the common one and 64 the OS/2 one with 24 extra bytes.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kOs2HeaderSize = 64;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    // The top byte is widened before its shift so that bit 31 never lands in a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Bytes are written low first, matching le16 and le32; put32 writes the two halves the same way.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Moves the stream on by a count read from the file, which may be far larger than the stream.
bool skip(CPictureFile* stream, int64_t bytes) {
    // Counts of zero or less move nothing and still count as success.
    if (bytes <= 0) return true;
    const int64_t remaining = static_cast<int64_t>(stream->Size()) - stream->Tell();
    // Overshooting parks the stream at its end, so later reads come up short instead of reading
    // past it.
    if (bytes > remaining) {
        stream->Seek(0, 2);
        return false;
    }
    return stream->Seek(static_cast<int32_t>(bytes), 1);
}

int dpiFromPixelsPerMetre(int32_t ppm) {
    // Converts with rounding to the nearest whole number: 2835 pixels per metre gives (720090 +
    // 5000) / 10000 = 72. Zero, negative and out-of-range results become 0.
    const int64_t dpi = (static_cast<int64_t>(ppm) * 254 + 5000) / 10000;
    return dpi > 0 && dpi <= INT_MAX ? static_cast<int>(dpi) : 0;
}

int64_t rowBytes(int64_t bitCount, int64_t width) {
    // Each row is padded to a multiple of 4 bytes: 24 bits at width 5 is 120 bits, which becomes
    // 151 / 32 = 4 words, or 16 bytes.
    return ((bitCount * width + 31) / 32) * 4;
}

// Run-length decoding into the picture's rows; every write is bounded by the row it belongs to,
// and reading stops at the end of the stream or at the end-of-bitmap code.
class RleDecoder {
public:
    RleDecoder(CPicture& picture, CPictureFile* stream, bool fourBit)
        : picture_(picture), stream_(stream), fourBit_(fourBit) {}

    void Run() {
        uint8_t pair[2];
        // A pair that cannot be read in full ends decoding quietly; rows not reached keep their
        // earlier contents.
        while (stream_->Read(pair, 1, 2) == 2) {
            // An encoded run repeats pair[1] pair[0] times; in RLE4 mode it alternates the high
            // and low nibble, so 05 AB gives A B A B A.
            if (pair[0] > 0) {
                for (int i = 0; i < pair[0]; ++i)
                    Put(fourBit_ ? ((i & 1) ? pair[1] & 15 : pair[1] >> 4) : pair[1]);
                continue;
            }
            // A zero count is an escape: 0 ends the line, 1 ends the bitmap, 2 is a move, and 3 or
            // more starts a literal run of that many pixels.
            switch (pair[1]) {
            case 0:
                ++row_;
                column_ = 0;
                break;
            case 1:
                return;
            case 2: {
                uint8_t move[2];
                if (stream_->Read(move, 1, 2) != 2) return;
                // In RLE4 mode a horizontal move is rounded down to an even count, so 5 moves 4
                // columns.
                column_ += fourBit_ ? (move[0] / 2) * 2 : move[0];
                row_ += move[1];
                break;
            }
            default:
                if (!Literal(pair[1])) return;
                break;
            }
        }
    }

private:
    bool Literal(int count) {
        // A literal run is padded to an even byte count: RLE4 with 5 pixels needs 3 bytes and
        // reads 4. The largest run of 255 bytes plus its pad fills the 256-byte buffer exactly.
        const int bytes = fourBit_ ? (count + 1) / 2 : count;
        uint8_t data[256];
        const int padded = bytes + (bytes & 1);
        if (stream_->Read(data, 1, padded) != static_cast<size_t>(padded)) return false;
        for (int i = 0; i < count; ++i)
            Put(fourBit_ ? ((i & 1) ? data[i / 2] & 15 : data[i / 2] >> 4) : data[i]);
        return true;
    }

    void Put(uint8_t value) {
        // Pixels outside the picture are dropped, but the column still advances so the stream
        // stays in step.
        if (row_ < picture_.GetHeight() && column_ < picture_.GetWidth())
            picture_.SetIndexAtUnchecked(static_cast<int>(column_), static_cast<int>(row_), value);
        ++column_;
    }

    CPicture& picture_;
    CPictureFile* stream_;
    bool fourBit_;
    // 64-bit positions keep repeated large moves from overflowing.
    int64_t row_ = 0;
    int64_t column_ = 0;
};

} // namespace

CPictureBMP::~CPictureBMP() = default;

bool ReadBitmapInfo(CPictureFile* stream, win::BITMAPINFOHEADER* header) {
    if (stream == nullptr || header == nullptr) return false;
    uint8_t b[kInfoHeaderSize];
    // 40 bytes are always read first; the shorter core layout gives the extra 28 back below.
    if (stream->Read(b, 1, sizeof b) != sizeof b) return false;
    win::BITMAPINFOHEADER& h = *header;
    h.biSize = le32(b);
    // Core headers hold 16-bit unsigned sizes, so the height is never negative there, and no field
    // beyond the bit count exists.
    if (h.biSize == kCoreHeaderSize) {
        h.biWidth = le16(b + 4);
        h.biHeight = le16(b + 6);
        h.biPlanes = le16(b + 8);
        h.biBitCount = le16(b + 10);
        h.biCompression = h.biSizeImage = h.biClrUsed = h.biClrImportant = 0;
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
        // Steps back so the stream sits just after the 12-byte header, where the 3-byte palette
        // entries begin.
        if (!stream->Seek(-static_cast<int32_t>(kInfoHeaderSize - kCoreHeaderSize), 1))
            return false;
    } else {
        h.biWidth = static_cast<int32_t>(le32(b + 4));
        h.biHeight = static_cast<int32_t>(le32(b + 8));
        h.biPlanes = le16(b + 12);
        h.biBitCount = le16(b + 14);
        h.biCompression = le32(b + 16);
        h.biSizeImage = le32(b + 20);
        h.biXPelsPerMeter = static_cast<int32_t>(le32(b + 24));
        h.biYPelsPerMeter = static_cast<int32_t>(le32(b + 28));
        h.biClrUsed = le32(b + 32);
        h.biClrImportant = le32(b + 36);
        if (h.biSize == kOs2HeaderSize) {
            // OS/2 headers carry 24 bytes after the common 40; they are skipped so the palette
            // comes next.
            if (!skip(stream, kOs2HeaderSize - kInfoHeaderSize)) return false;
        } else if (h.biSize != kInfoHeaderSize) {
            // A negative height reads as a huge unsigned row count here and is refused.
            const unsigned __int128 needed =
                static_cast<unsigned __int128>(rowBytes(h.biBitCount, h.biWidth)) *
                static_cast<uint32_t>(h.biHeight);
            // A stated palette must fit the bit depth and the rest of the file.
            const int64_t remaining = static_cast<int64_t>(stream->Size()) - stream->Tell();
            const bool paletteFits =
                h.biClrUsed == 0 ||
                (h.biBitCount <= 8 && h.biClrUsed <= (1u << h.biBitCount) &&
                 static_cast<int64_t>(h.biSize - kInfoHeaderSize) + h.biClrUsed * 4ll <= remaining);
            // Longer headers are refused when their size field is under 40, the width is negative,
            // the stated image is smaller than its rows need, there is more than one plane, or the
            // palette does not fit.
            if (h.biSize < kInfoHeaderSize || h.biWidth < 0 || h.biSizeImage < needed ||
                h.biPlanes != 1 || !paletteFits)
                return false;
            // Bit-field masks follow the first 40 bytes; with any other encoding the palette
            // comes after the whole header.
            if (h.biCompression != win::BI_BITFIELDS && !skip(stream, h.biSize - kInfoHeaderSize))
                return false;
        }
    }
    // Fills a missing image size from the row width: 24 bits at width 5 gives (120 + 31) & ~31 =
    // 128 bits, or 16 bytes a row, and height 3 then gives 48.
    if (h.biSizeImage == 0) {
        // Unsigned arithmetic keeps hostile sizes defined; the pixels are sized from the picture
        // created later, never from this field.
        const uint64_t row =
            ((static_cast<uint64_t>(h.biBitCount) * static_cast<uint32_t>(h.biWidth) + 31) &
             ~uint64_t(31)) /
            8;
        h.biSizeImage = static_cast<uint32_t>(row * static_cast<uint32_t>(h.biHeight));
    }
    // An indexed image that states no palette size gets the full one for its depth: 256 entries at
    // 8 bits, 2 at 1 bit.
    if (h.biClrUsed == 0 && h.biBitCount <= 8) h.biClrUsed = 1u << h.biBitCount;
    return true;
}

bool CPictureBMP::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    // The starting position is the base for the pixel offset and the point to rewind to when no
    // file header is found.
    const int32_t start = stream->Tell();
    const char* failure = nullptr;
    // Records a message only when one is given and not empty; the answer is always false so each
    // call can be returned directly.
    auto fail = [&](const char* message) {
        if (message != nullptr && *message != '\0') SetLastError(message);
        return false;
    };

    uint8_t fileHeader[kFileHeaderSize];
    if (stream->Read(fileHeader, 1, sizeof fileHeader) != sizeof fileHeader)
        return fail("Not a BMP");
    uint32_t pixelOffset = le32(fileHeader + 10);
    // Without the signature the stream is read again from the start as a bare information header,
    // and a zero pixel offset leaves the pixels to follow the palette or masks directly.
    if (le16(fileHeader) != kBmType) {
        pixelOffset = 0;
        stream->Seek(start, 0);
    }

    win::BITMAPINFOHEADER info{};
    // INT_MIN is refused because negating it for a top-down image would overflow.
    if (!ReadBitmapInfo(stream, &info) || info.biHeight == INT_MIN)
        return fail("Error reading BMP info");
    const bool topDown = info.biHeight < 0;
    const int width = info.biWidth;
    const int height = topDown ? -info.biHeight : info.biHeight;
    const int bitCount = info.biBitCount;
    const bool core = info.biSize == kCoreHeaderSize;

    // With Escape() at -1 only the size and format are recorded; the picture is never created and
    // no pixels are read.
    if (Escape() == -1) {
        StoreSize(width, height);
        SetFormatId(IMAGE_BMP);
        SetLastError("output dimensions returned");
        return true;
    }

    if (Create(width, height, bitCount, IMAGE_BMP) == nullptr) return false;
    const int xDpi = dpiFromPixelsPerMetre(info.biXPelsPerMeter);
    const int yDpi = dpiFromPixelsPerMetre(info.biYPelsPerMeter);
    SetXResolution(xDpi);
    SetYResolution(yDpi);
    if (Escape() != 0) return fail("Cancelled");

    if (bitCount <= 8) {
        // Core palettes store 3 bytes an entry; the others store 4.
        const uint32_t entrySize = core ? 3 : 4;
        // No more entries are read than the created picture holds; the rest of the stated palette
        // is skipped so the stream stays in place.
        const uint32_t stored = std::min(info.biClrUsed, ColoursUsed());
        auto* palette = reinterpret_cast<uint8_t*>(PaletteEntries());
        stream->Read(palette, entrySize, stored);
        skip(stream, static_cast<int64_t>(info.biClrUsed - stored) * entrySize);
        if (core) {
            // Spreads the 3-byte entries to 4 bytes in place, from the last entry back, because
            // entry i moves from 3i to 4i and walking forward would overwrite entries not yet
            // read.
            for (int i = static_cast<int>(stored) - 1; i >= 0; --i) {
                palette[4 * i + 2] = palette[3 * i + 2];
                palette[4 * i + 1] = palette[3 * i + 1];
                palette[4 * i] = palette[3 * i];
                palette[4 * i + 3] = 0;
            }
        } else {
            // The reserved byte of every entry is cleared, including entries the file did not
            // supply.
            for (uint32_t i = 0; i < ColoursUsed(); ++i)
                palette[4 * i + 3] = 0;
        }
    }
    if (Escape() != 0) return fail("Cancelled");

    uint32_t masks[3] = {0, 0, 0};
    // Masks come from the file only for bit-field images; a short read leaves them all zero.
    if ((bitCount == 16 || bitCount == 32) && info.biCompression == win::BI_BITFIELDS) {
        uint8_t m[12];
        if (stream->Read(m, 1, sizeof m) == sizeof m)
            for (int i = 0; i < 3; ++i)
                masks[i] = le32(m + 4 * i);
    } else if (bitCount == 16) {
        // Without bit fields, 16-bit pixels use five bits per channel and 32-bit pixels eight.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    // The pixel offset is honoured only when start plus offset fits the stream's 32-bit seek;
    // otherwise reading continues where the header and palette ended.
    if (pixelOffset != 0 && static_cast<int64_t>(start) + pixelOffset <= INT32_MAX)
        stream->Seek(static_cast<int32_t>(start + static_cast<int64_t>(pixelOffset)), 0);

    uint8_t* rows = RowAddress(0);
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        if (info.biCompression == win::BI_RGB) {
            // The amount read is the created picture's own image size, not the file's header
            // field.
            stream->Read(rows, 1, Header().biSizeImage);
        } else if ((info.biCompression == win::BI_RLE8 && bitCount == 8) ||
                   (info.biCompression == win::BI_RLE4 && bitCount == 4)) {
            RleDecoder(*this, stream, bitCount == 4).Run();
        } else {
            failure = "compression type not supported";
        }
        break;
    case 16:
        if (info.biCompression != win::BI_RGB && info.biCompression != win::BI_BITFIELDS) {
            failure = "unknown compression";
            break;
        }
        // Each 16-bit row is read as width * 2 bytes rounded up to 4: width 3 gives (3 + 1) / 2 *
        // 4 = 8 bytes.
        stream->Read(rows, 1, static_cast<size_t>(height) * ((width + 1) / 2) * 4);
        UnpackBitfields(rows, masks[0], masks[1], masks[2], 16);
        break;
    case 24:
        if (info.biCompression != win::BI_RGB)
            failure = "unknown compression";
        else
            stream->Read(rows, 1, Header().biSizeImage);
        break;
    case 32: {
        if (info.biCompression != win::BI_RGB && info.biCompression != win::BI_BITFIELDS) {
            failure = "unknown compression";
            break;
        }
        // 32-bit pixels are read into a separate zeroed block, so the alpha bytes can be taken out
        // before the masks are unpacked; the block is released with free because calloc made it.
        const size_t size = static_cast<size_t>(width) * height * 4;
        std::unique_ptr<uint8_t, decltype(&std::free)> block(
            static_cast<uint8_t*>(std::calloc(size, 1)), &std::free);
        if (!block) {
            failure = "can't allocate memory";
            break;
        }
        stream->Read(block.get(), 1, size);
        // Alpha is taken only from plain 32-bit images, and only when the picture could create an
        // alpha plane.
        if (info.biCompression == win::BI_RGB && CreateAlphaPlane()) {
            bool anyAlpha = false;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t a = block.get()[(static_cast<size_t>(y) * width + x) * 4 + 3];
                    SetAlphaAt(x, y, a);
                    anyAlpha |= a != 0;
                }
            // A plane whose every byte is zero is inverted instead of being kept as it is.
            if (!anyAlpha) InvertAlphaPlane();
        }
        UnpackBitfields(block.get(), masks[0], masks[1], masks[2], 32);
        break;
    }
    default:
        break;
    }
    if (failure != nullptr) return fail(failure);
    // Top-down files store their first row at the top, so the rows are flipped into the picture's
    // bottom-up order once they have all been read.
    if (topDown) FlipVertical(false, true);
    return true;
}

bool CPictureBMP::Encode(CPictureFile* stream) {
    // A true answer from CheckEncodeTarget ends the call at once with false, and nothing is
    // written.
    if (CheckEncodeTarget(stream)) return false;
    uint8_t fileHeader[kFileHeaderSize] = {};
    put16(fileHeader, kBmType);
    // Pixels start after the 14-byte file header, the 40-byte information header and the palette.
    put32(fileHeader + 10, kFileHeaderSize + kInfoHeaderSize + PaletteByteSize());
    bool written;
    if (IsIndexed() || !HasAlphaPlane()) {
        put32(fileHeader + 2, GetByteSize() + kFileHeaderSize);
        // The DIB begins with its information header, which is refreshed from Header() before the
        // whole block is written behind the file header.
        std::memcpy(Dib(), &Header(), kInfoHeaderSize);
        written = stream->Write(fileHeader, 1, sizeof fileHeader) == sizeof fileHeader &&
                  stream->Write(Dib(), 1, GetByteSize()) == GetByteSize();
    } else {
        // The alpha case writes 4 bytes a pixel, so rows need no padding: width 10 and height 2
        // give 80 bytes.
        const uint32_t imageSize = static_cast<uint32_t>(GetWidth()) * 4 * GetHeight();
        put32(fileHeader + 2, kInfoHeaderSize + imageSize + kFileHeaderSize);
        win::BITMAPINFOHEADER h = Header();
        h.biBitCount = 32;
        h.biCompression = win::BI_RGB;
        h.biSizeImage = imageSize;
        uint8_t infoHeader[kInfoHeaderSize];
        std::memcpy(infoHeader, &h, sizeof infoHeader);
        written = stream->Write(fileHeader, 1, sizeof fileHeader) == sizeof fileHeader &&
                  stream->Write(infoHeader, 1, sizeof infoHeader) == sizeof infoHeader;
        std::vector<uint8_t> row(static_cast<size_t>(GetWidth()) * 4);
        // Writing stops at the first short row, and the failure is reported below.
        for (int y = 0; written && y < GetHeight(); ++y) {
            const uint8_t* in = RowAddress(static_cast<uint32_t>(y));
            for (int x = 0; x < GetWidth(); ++x) {
                // Takes 3 colour bytes from each pixel of the 24-bit row and appends that pixel's
                // alpha byte.
                std::memcpy(&row[4 * x], in + 3 * x, 3);
                row[4 * x + 3] = AlphaAtUnchecked(x, y);
            }
            written = stream->Write(row.data(), 1, row.size()) == row.size();
        }
    }
    // A short write (a full disk) must not pass for a saved picture.
    if (!written) SetLastError("Error writing BMP file");
    return written;
}
