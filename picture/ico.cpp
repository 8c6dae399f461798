/*
 * Reads one image of a Windows icon or cursor file and writes a picture as an icon. Decode checks
 * the 6-byte header, reads the whole 16-byte-per-entry directory, picks the entry for
 * FrameNumber() and seeks to its offset, counted from where reading began. From there an embedded
 * PNG stream goes to the PNG decoder, and anything else goes to DecodeBitmap. DecodeBitmap reads
 * the 40-byte bitmap header, the palette, the pixels and the AND mask. MaskToTransparency then
 * turns the mask into an alpha plane or into a transparent palette index chosen by
 * IndexNoVisiblePixelShows. Encode writes the header, a directory entry and the image body, and
 * dataOffset_ carries the next image's file offset from one call to the next.
 */
#include "picture/ico.h"

#include "picture/streams.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Three little-endian 16-bit words: a reserved word, the type and the image count.
constexpr uint32_t kHeaderSize = 6;
// One directory entry: width and height bytes, colour count, reserved byte, two 16-bit words, then
// the 32-bit data size at offset 8 and the 32-bit data offset at offset 12.
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kBitmapHeaderSize = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian readers; the byte at the lowest address is the least significant.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Appends the low 16 bits of v, low byte first; higher bits are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

// Seek takes a 32-bit position, so a position below 0 or past INT32_MAX is refused here instead of
// being truncated; origin 0 is the absolute form used throughout.
bool seekTo(CPictureFile* stream, int64_t position) {
    return position >= 0 && position <= INT32_MAX &&
           stream->Seek(static_cast<int32_t>(position), 0);
}

// An embedded PNG stream is told by its signature; bitmaps start with their 40-byte header.
bool startsWithPng(CPictureFile* stream) {
    uint8_t signature[sizeof kPngSignature];
    // The position is restored afterwards, so the decoder that follows sees the image from its
    // first byte, signature included.
    const int32_t at = stream->Tell();
    const bool png = stream->Read(signature, 1, sizeof signature) == sizeof signature &&
                     std::memcmp(signature, kPngSignature, sizeof signature) == 0;
    stream->Seek(at, 0);
    return png;
}

// Mask rows are maskRow bytes long and bit 7 is the leftmost pixel of each byte: x = 10 reads byte
// 1 of the row, shifted right by 7 - 2 = 5.
bool maskBit(const uint8_t* mask, uint32_t maskRow, int x, int y) {
    return (mask[static_cast<size_t>(y) * maskRow + x / 8] >> (7 - x % 8)) & 1;
}

// Only the three colour channels are compared; rgbReserved is ignored.
bool sameColour(const PictureColour& a, const PictureColour& b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

} // namespace

CPictureICO::~CPictureICO() = default;

bool CPictureICO::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    // Directory offsets count from this position, so an icon that starts inside a larger stream
    // still works.
    const int64_t start = stream->Tell();
    uint8_t header[kHeaderSize];
    if (stream->Read(header, 1, sizeof header) != sizeof header) return false;
    const uint16_t type = le16(header + 2);
    // The reserved word must be 0; the type must be 1 or 2.
    if (le16(header) != 0 || (type != 1 && type != 2)) return false;
    const int count = le16(header + 4);
    SetFrameCount(count);
    // With a count of 0 the directory is empty and the frame check below fails.
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kEntrySize);
    if (stream->Read(directory.data(), 1, directory.size()) != directory.size()) return false;
    const int frame = FrameNumber();
    // FrameNumber() selects the one entry read; an out-of-range frame fails the decode.
    if (frame < 0 || frame >= count) return false;
    const uint8_t* entry = directory.data() + static_cast<size_t>(frame) * kEntrySize;
    // A side of 0 stands for 256 pixels.
    const int width = entry[0] == 0 ? 256 : entry[0];
    const int height = entry[1] == 0 ? 256 : entry[1];
    // The entry's data offset sits at byte 12 and is relative to the stream's start position.
    if (!seekTo(stream, start + le32(entry + 12))) return false;
    const bool png = startsWithPng(stream);

    // With Escape() at -1 only the size, frame count and format are stored; no pixels are read.
    if (Escape() == -1) {
        if (png) {
            CPicture size;
            size.CopyInfo(*this);
            // The PNG's own header supplies the true size, since the directory bytes cannot hold
            // sides above 256.
            if (!size.Decode(stream, IMAGE_PNG)) {
                SetLastError(size.LastError());
                return false;
            }
            StoreSize(size.GetWidth(), size.GetHeight());
        } else {
            StoreSize(width, height);
        }
        SetFrameCount(count);
        SetFormatId(IMAGE_ICO);
        return true;
    }

    if (png) {
        CPicture image;
        image.CopyInfo(*this);
        if (!image.Decode(stream, IMAGE_PNG)) {
            SetLastError(image.LastError());
            return false;
        }
        // The decoded PNG is moved into this picture; the frame count and format are then set to
        // the icon's values.
        if (!Transfer(image, true)) return false;
        SetFrameCount(count);
        SetFormatId(IMAGE_ICO);
        return true;
    }
    return DecodeBitmap(stream, width, height);
}

bool CPictureICO::DecodeBitmap(CPictureFile* stream, int width, int height) {
    uint8_t header[kBitmapHeaderSize];
    // The 40-byte header gives the bit count at offset 14 and the colours used at offset 32; width
    // and height come from the directory entry.
    if (stream->Read(header, 1, sizeof header) != sizeof header) return false;
    const int bits = le16(header + 14);
    const uint32_t coloursInFile = le32(header + 32);
    // Create must come first, because ColoursUsed() below depends on the created picture when the
    // file gives 0 colours.
    if (Create(width, height, bits, IMAGE_ICO) == nullptr) return false;

    const uint32_t entries = coloursInFile != 0 ? coloursInFile : ColoursUsed();
    // At most 256 palette entries fit the local array; unread entries stay zero after a short
    // read.
    const uint32_t stored = entries < 256 ? entries : 256;
    PictureColour palette[256] = {};
    stream->Read(palette, 4, stored);
    SetPaletteFromQuads(palette, static_cast<int>(stored));
    // Entries past 256 are skipped in one step, however many the file claims.
    if (entries > stored) {
        // Any surplus palette entries are skipped with a single seek. If that position cannot be
        // reached, the stream goes to its end instead, so the later reads come up short.
        const int64_t skipTo = static_cast<int64_t>(stream->Tell()) + (entries - stored) * 4ll;
        if (!seekTo(stream, skipTo)) stream->Seek(0, 2);
    }

    // With more than 24 bits per pixel the fourth byte of each pixel is read as alpha.
    const bool hadAlpha = bits > 24;
    if (hadAlpha) {
        const size_t size = static_cast<size_t>(width) * height * 4;
        std::vector<uint8_t> pixels(size, 0);
        stream->Read(pixels.data(), 1, size);
        if (!CreateAlphaPlane()) return false;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = RowAddress(static_cast<uint32_t>(y));
            uint8_t* alpha = AlphaPointerAt(0, y);
            // File rows are taken in stored order; each 4-byte pixel puts its three colour bytes
            // in the row and its fourth byte in the alpha plane.
            const uint8_t* in = pixels.data() + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x, in += 4) {
                std::memcpy(row + 3 * x, in, 3);
                alpha[x] = in[3];
            }
        }
    } else {
        // Other depths are read straight into the pixel buffer as one block of biSizeImage bytes
        // starting at row 0.
        stream->Read(RowAddress(0), 1, Header().biSizeImage);
    }

    // Each mask row is padded to 32 bits: a width of 20 gives (51 / 32) * 4 = 4 bytes, and a width
    // of 33 gives 8.
    const uint32_t maskRow = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
    std::vector<uint8_t> mask(static_cast<size_t>(maskRow) * height);
    // A missing or short mask still counts as success: the image is kept without transparency.
    if (stream->Read(mask.data(), 1, mask.size()) != mask.size()) return true;
    bool allSet = true;
    for (uint8_t b : mask)
        allSet = allSet && b == 0xFF;
    // When every mask bit is set, index 0 becomes the transparent index and the colours are
    // inverted, instead of hiding every pixel.
    if (allSet) {
        SetTransparentIndex(0);
        InvertColours();
        return true;
    }
    MaskToTransparency(mask.data(), maskRow, hadAlpha);
    return true;
}

// Each set mask bit zeroes that pixel's alpha. For an indexed picture the plane is then traded for
// a single transparent index whenever one can be found.
void CPictureICO::MaskToTransparency(const uint8_t* mask, uint32_t maskRow, bool hadAlpha) {
    const int width = GetWidth(), height = GetHeight();
    if (!CreateAlphaPlane()) return;
    bool anyMasked = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (maskBit(mask, maskRow, x, y)) {
                SetAlphaAt(x, y, 0);
                anyMasked = true;
            }
    // When no pixel is masked, a plane made only from the mask is dropped; a plane read from a
    // 32-bit image stays.
    if (!anyMasked) {
        if (!hadAlpha) FreeAlphaPlane();
        return;
    }
    // An icon's own alpha channel stays; a true-colour icon keeps the plane made from the mask,
    // since a key colour would also hide the visible pixels of that colour.
    if (hadAlpha || !IsIndexed()) return;
    // If no index is free, the indexed picture keeps the alpha plane built from the mask.
    const int index = IndexNoVisiblePixelShows(mask, maskRow);
    if (index < 0) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (maskBit(mask, maskRow, x, y))
                SetIndexAtUnchecked(x, y, static_cast<uint8_t>(index));
    SetTransparentIndex(index);
    FreeAlphaPlane();
}

// A palette index may stand for the masked pixels only when no visible pixel shows its index or
// its colour, since some drawing paths key by colour. The masked pixels' own index is preferred
// when they share one; otherwise the highest free index. -1 when there is none.
int CPictureICO::IndexNoVisiblePixelShows(const uint8_t* mask, uint32_t maskRow) const {
    const int width = GetWidth(), height = GetHeight();
    const int colours = static_cast<int>(ColoursUsed());
    // visible[i] is set when at least one unmasked pixel uses index i; indices at or past the
    // palette size are not recorded.
    std::vector<bool> visible(colours, false);
    int maskedIndex = -1;
    // With no masked pixel at all, maskedIndex stays -1 and usable() rejects it, so the scan from
    // the top decides.
    bool oneMaskedIndex = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t index = IndexAtUnchecked(x, y);
            if (!maskBit(mask, maskRow, x, y)) {
                if (index < colours) visible[index] = true;
            } else if (maskedIndex < 0) {
                maskedIndex = index;
            } else if (index != maskedIndex) {
                oneMaskedIndex = false;
            }
        }
    const PictureColour* palette = PaletteEntries();
    // An index is refused when a visible pixel uses it or when any visible index has the same
    // colour; each call checks the whole palette.
    auto usable = [&](int index) {
        if (index < 0 || index >= colours || visible[index]) return false;
        for (int other = 0; other < colours; ++other)
            if (visible[other] && sameColour(palette[other], palette[index])) return false;
        return true;
    };
    if (oneMaskedIndex && usable(maskedIndex)) return maskedIndex;
    // The fallback search runs from the highest index down; with a palette of 16 it tries 15
    // first.
    for (int index = colours - 1; index >= 0; --index)
        if (usable(index)) return index;
    return -1;
}

bool CPictureICO::Encode(CPictureFile* stream, bool append, int pageCount) {
    // A true result from CheckEncodeTarget stops the save.
    if (CheckEncodeTarget(stream)) return false;
    // Depths of 8 bits or less can only be written from a palette.
    if (BitCount() <= 8 && !IsIndexed()) return false;
    const int width = GetWidth(), height = GetHeight();
    const uint32_t maskRow = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
    const uint32_t maskSize = static_cast<uint32_t>(height) * maskRow;
    // An alpha plane is written as 32-bit BGRA, but only for pictures without a palette.
    const bool withAlpha = HasAlphaPlane() && !IsIndexed();
    const uint32_t bitCount = withAlpha ? 32 : static_cast<uint32_t>(BitCount());
    const uint32_t imageSize =
        withAlpha ? static_cast<uint32_t>(height) * 4 * width : Header().biSizeImage;
    const int pages = pageCount < 1 ? 1 : pageCount;
    // A non-appending call places the first image just past the header and every directory entry;
    // one page gives 6 + 16 = 22.
    if (!append) dataOffset_ = kHeaderSize + kEntrySize * pages;

    std::vector<uint8_t> entry;
    // Sides above 255 do not fit the entry's bytes, so they are stored as 0 and the image goes out
    // as PNG.
    const bool large = width > 255 || height > 255;
    entry.push_back(large ? 0 : static_cast<uint8_t>(width));
    entry.push_back(large ? 0 : static_cast<uint8_t>(height));
    // The colour count is cut to a byte, so 256 colours are stored as 0.
    entry.push_back(static_cast<uint8_t>(ColoursUsed()));
    entry.push_back(0);
    put16(entry, 0);
    put16(entry, bitCount);
    // The bitmap body consists of the palette quads, the pixels, the mask and the 40-byte header;
    // a PNG replaces this with its own size.
    uint32_t size = ColoursUsed() * 4 + imageSize + maskSize + kBitmapHeaderSize;
    CPictureMemFile png;
    if (large) {
        // The PNG is encoded into memory first, because its size must appear in the entry before
        // the data.
        if (!png.OpenNew() || !CPicture::Encode(&png, IMAGE_PNG)) return false;
        size = static_cast<uint32_t>(png.Size());
    }
    put32(entry, size);
    put32(entry, dataOffset_);

    // The file header is written only on a call that does not append.
    if (!append) {
        std::vector<uint8_t> header;
        put16(header, 0);
        put16(header, 1);
        put16(header, static_cast<uint32_t>(pages));
        if (stream->Write(header.data(), 1, header.size()) != header.size()) return false;
    }
    // The entry is written, and the offset advanced by its size, on a plain call with pageCount 0
    // or on an appending call whose pageCount equals FrameCount().
    if ((append && pageCount == FrameCount()) || (!append && pageCount == 0)) {
        if (stream->Write(entry.data(), 1, entry.size()) != entry.size()) return false;
        dataOffset_ += size;
    }
    // Image data follows only on a plain call with pageCount 0 or on an appending call with
    // pageCount below FrameCount(). The one-argument Encode takes the plain path and writes
    // header, entry and data.
    if ((!append || pageCount >= FrameCount()) && (append || pageCount != 0)) return true;

    if (large) {
        const size_t n = static_cast<size_t>(png.Size());
        return stream->Write(png.Buffer(false), 1, n) == n;
    }

    std::vector<uint8_t> body;
    // Bitmap header fields: its size, width, doubled height (colour rows plus mask rows), 1 plane,
    // bit count, no compression and image size, then four zero words.
    put32(body, kBitmapHeaderSize);
    put32(body, static_cast<uint32_t>(width));
    put32(body, static_cast<uint32_t>(height) * 2);
    put16(body, 1);
    put16(body, bitCount);
    put32(body, 0);
    put32(body, imageSize);
    for (int i = 0; i < 4; ++i)
        put32(body, 0);
    // The transparent entry is written black, so that the colour bitmap is black under the mask.
    const PictureColour* palette = PaletteEntries();
    for (uint32_t i = 0; i < ColoursUsed(); ++i) {
        PictureColour c = palette[i];
        if (IsTransparent() && static_cast<int>(i) == TransparentIndex()) c = {0, 0, 0, 0};
        body.insert(body.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, c.rgbReserved});
    }
    if (withAlpha) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = RowAddress(static_cast<uint32_t>(y)) + 3 * x;
                body.insert(body.end(), {p[0], p[1], p[2], AlphaAtUnchecked(x, y)});
            }
    } else {
        // Other depths are copied as stored, as imageSize contiguous bytes from row 0.
        body.insert(body.end(), RowAddress(0), RowAddress(0) + imageSize);
    }

    std::vector<uint8_t> mask(maskSize, 0);
    const PictureColour key = TransparentColour();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PictureColour c = ColourAtUnchecked(x, y, false);
            // A pixel is masked when its alpha is 0, when its palette entry has rgbReserved 0
            // while palette alpha is on, or when its colour matches the transparent key.
            const bool transparent = (HasAlphaPlane() && AlphaAtUnchecked(x, y) == 0) ||
                                     (IsIndexed() && PaletteAlpha() && c.rgbReserved == 0) ||
                                     (IsTransparent() && sameColour(c, key));
            if (transparent)
                mask[static_cast<size_t>(y) * maskRow + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
        }
    body.insert(body.end(), mask.begin(), mask.end());
    return stream->Write(body.data(), 1, body.size()) == body.size();
}
