/*
 * Reads and writes run-length encoded PCX pictures. Decode checks the 128-byte header and expands
 * the whole encoded stream into one buffer of height lines, each holding planes consecutive plane
 * rows of bytesPerLine bytes. It then sets the palette and converts line by line, storing the
 * file's first line in the picture's last row. Encode writes the header, encodes rows into a
 * memory file through RunPacker (8 bits per plane) or through splitPlane and packRow (1 bit per
 * plane), then copies that file to the stream in one write. Decode throws its errors as PcxError
 * and turns them into the last error at its end.
 */
#include "picture/pcx.h"

#include "picture/streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kPaletteMarker = 12;

// Little-endian 16-bit fields, as the header stores them; put16 drops bits above 16.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A text raised inside the codec, caught at its end.
struct PcxError {
    const char* message;
};

// Run-length output of single values: equal values gather into runs of at most 63.
class RunPacker {
public:
    explicit RunPacker(CPictureFile& out) : out_(out) {}

    // Flushing first keeps a run from crossing a row end: after a negative value last_ is -1,
    // which no pixel value equals.
    void Put(int value) {
        if (value != last_ && count_ > 0) {
            Flush();
        }
        if (value < 0) {
            // The end of a plane row; an odd width pads the row to its even length.
            if (value == -2) out_.PutChar(0);
            last_ = -1;
            return;
        }
        // A run that reaches 63, the largest count a byte can hold, goes out as 0xFF and its
        // value, and counting starts over for the same value.
        if (count_ == 63) {
            out_.PutChar(0xFF);
            out_.PutChar(static_cast<uint8_t>(last_));
            count_ = 0;
        }
        last_ = value;
        ++count_;
    }

private:
    void Flush() {
        // A lone value below 0xC0 is written bare. Any other run gets a count byte, since a bare
        // 0xC0 or higher would be read back as a count: one 0xC5 becomes 0xC1 0xC5, and three 7s
        // become 0xC3 0x07.
        if (count_ == 1 && last_ < 0xC0) {
            out_.PutChar(static_cast<uint8_t>(last_));
        } else {
            out_.PutChar(static_cast<uint8_t>(0xC0 | count_));
            out_.PutChar(static_cast<uint8_t>(last_));
        }
        count_ = 0;
    }

    CPictureFile& out_;
    int last_ = 0;
    int count_ = 0;
};

// Run-length output of a whole packed plane row.
void packRow(CPictureFile& out, const uint8_t* bytes, int length) {
    // Same rules as RunPacker over a ready buffer: bytes 00 00 00 C7 become C3 00 C1 C7. Runs stop
    // at the row length.
    for (int i = 0; i < length;) {
        int run = 1;
        while (i + run < length && run < 63 && bytes[i + run] == bytes[i])
            ++run;
        if (run > 1 || bytes[i] >= 0xC0) out.PutChar(static_cast<uint8_t>(0xC0 | run));
        out.PutChar(bytes[i]);
        i += run;
    }
}

// Bit `plane` of every value, packed most significant bit first.
void splitPlane(uint8_t* packed, const uint8_t* values, int width, int bytesPerLine, int plane) {
    // Clearing first leaves the padding bits beyond width at zero; pixel x lands in byte x / 8 at
    // bit 7 - x % 8.
    std::memset(packed, 0, static_cast<size_t>(bytesPerLine));
    for (int x = 0; x < width; ++x)
        if ((values[x] >> plane) & 1) packed[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

} // namespace

// For 8, 4, 2 or 1 bits, expands every one of the bytesPerLine bytes into one byte per value,
// highest bits first. The output therefore holds bytesPerLine * 8 / bits entries, which can run
// past the width.
bool PCX_UnpackPixels(uint8_t* pixels, const uint8_t* data, int bytesPerLine, int planes,
                      int bits) {
    if (planes != 1) return false;
    switch (bits) {
    case 8:
        std::memcpy(pixels, data, static_cast<size_t>(bytesPerLine));
        break;
    case 4:
        for (int i = 0; i < bytesPerLine; ++i) {
            *pixels++ = static_cast<uint8_t>(data[i] >> 4);
            *pixels++ = static_cast<uint8_t>(data[i] & 15);
        }
        break;
    case 2:
        for (int i = 0; i < bytesPerLine; ++i)
            for (int shift = 6; shift >= 0; shift -= 2)
                *pixels++ = static_cast<uint8_t>((data[i] >> shift) & 3);
        break;
    case 1:
        for (int i = 0; i < bytesPerLine; ++i)
            for (int shift = 7; shift >= 0; --shift)
                *pixels++ = static_cast<uint8_t>((data[i] >> shift) & 1);
        break;
    default:
        break;
    }
    return true;
}

// Joins up to four 1-bit planes into indices: plane p supplies bit p, so a pixel set in planes 0
// and 2 gets index 5. The output has bytesPerLine * 8 entries.
bool PCX_PlanesToPixels(uint8_t* pixels, const uint8_t* data, int bytesPerLine, int planes,
                        int bits) {
    if (planes > 4 || bits != 1) return false;
    const size_t count = static_cast<size_t>(bytesPerLine) * 8;
    std::memset(pixels, 0, count);
    for (int p = 0; p < planes; ++p) {
        const uint8_t* plane = data + static_cast<size_t>(p) * bytesPerLine;
        for (size_t x = 0; x < count; ++x)
            if (plane[x >> 3] & (0x80 >> (x & 7))) pixels[x] |= static_cast<uint8_t>(1 << p);
    }
    return true;
}

CPicturePCX::~CPicturePCX() = default;

bool CPicturePCX::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    try {
        uint8_t header[kHeaderSize] = {};
        if (stream->Read(header, 1, kHeaderSize) == 0) throw PcxError{"Can't read PCX image"};
        if (header[0] != kManufacturer) throw PcxError{"Error: Not a PCX file"};
        if (header[2] != 1) throw PcxError{"PCX file has unknown encoding scheme"};
        const int bits = header[3];
        // The window is inclusive: xmin 0 and xmax 639 give a width of 640.
        const int width = le16(header + 8) - le16(header + 4) + 1;
        const int height = le16(header + 10) - le16(header + 6) + 1;
        const int planes = header[65];
        const int bytesPerLine = le16(header + 66);
        SetXResolution(le16(header + 12));
        SetYResolution(le16(header + 14));

        // An Escape() of -1 asks only for the size, which is stored without allocating or reading
        // pixels.
        if (Escape() == -1) {
            StoreSize(width, height);
            SetFormatId(IMAGE_PCX);
            return true;
        }
        if (planes > 4) throw PcxError{"Can't handle image with more than 4 planes"};
        const bool rgb = (planes == 3 || planes == 4) && bits == 8;
        // Two to four planes of one bit index up to 16 colours.
        const int bitCount = rgb ? 24 : (planes >= 2 && planes <= 4 && bits == 1) ? 4 : bits;
        if (Create(width, height, bitCount, IMAGE_PCX) == nullptr) return false;
        if (planes == 4 && bits == 8) CreateAlphaPlane();
        if (Escape() != 0) throw PcxError{"Cancelled"};

        // The file's line length must cover the picture's width in every plane, or the pixel
        // loops below would read past the lines; the whole buffer stays under the memory limit.
        const int64_t needed = (static_cast<int64_t>(width) * std::max(bits, 1) + 7) / 8;
        // Every line of every plane: 640 bytes per line, 3 planes and 480 lines need 921600 bytes.
        const int64_t total = static_cast<int64_t>(bytesPerLine) * planes * height;
        if (planes < 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8) ||
            bytesPerLine < needed || total > static_cast<int64_t>(kMaxPixelBytes))
            throw PcxError{"corrupted PCX"};

        std::vector<uint8_t> data(static_cast<size_t>(total));
        for (size_t at = 0; at < data.size();) {
            const int byte = stream->GetChar();
            if (byte < 0) throw PcxError{"corrupted PCX"};
            // A byte with both top bits set is a count, held in its low six bits, for the next
            // byte. Because the buffer fills as one stream, runs may cross line and plane
            // boundaries, and a count of zero writes nothing.
            if (byte >= 0xC0) {
                const size_t count = static_cast<size_t>(byte & 0x3F);
                if (count > data.size() - at) throw PcxError{"repeat count spans end of image"};
                const int value = stream->GetChar();
                if (value < 0) throw PcxError{"corrupted PCX"};
                std::memset(&data[at], value, count);
                at += count;
            } else {
                data[at++] = static_cast<uint8_t>(byte);
            }
        }

        // Pictures of two planes index up to 256 entries; the table is zeroed beyond the file's.
        uint8_t colourMap[256 * 3] = {};
        // The header's 48 bytes give 16 colour triples, used as they stand for 4-bit pictures.
        std::memcpy(colourMap, header + 16, 48);
        if (bits == 8 && planes == 1) {
            // An 8-bit single-plane file keeps its 256-entry palette after the image data, behind
            // a marker byte.
            if (stream->GetChar() != kPaletteMarker) throw PcxError{"bad color map signature"};
            stream->Read(colourMap, 1, sizeof colourMap);
        } else if (bits == 1 && planes == 1) {
            // Single-plane 1-bit pictures get black at index 0 and white at 1, whatever the header
            // holds.
            std::memset(colourMap, 0, 3);
            std::memset(colourMap + 3, 255, 3);
        }
        for (uint32_t i = 0; i < ColoursUsed(); ++i)
            SetPaletteEntry(static_cast<uint8_t>(i), colourMap[3 * i], colourMap[3 * i + 1],
                            colourMap[3 * i + 2], 0);

        std::vector<uint8_t> pixels(static_cast<size_t>(bytesPerLine) * 8);
        const size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
        for (int y = 0; y < height; ++y) {
            if (Escape() != 0) throw PcxError{"Cancelled"};
            const int row = height - 1 - y;
            const uint8_t* line = data.data() + lineBytes * y;
            // Colour lines take red, green, blue and alpha from successive plane rows at the same
            // x.
            if (rgb) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t red = line[x];
                    const uint8_t green = line[bytesPerLine + x];
                    const uint8_t blue = line[2 * bytesPerLine + x];
                    SetColourAtRef(x, row, win::RGB(red, green, blue));
                    if (planes == 4) SetAlphaAt(x, row, line[3 * bytesPerLine + x]);
                }
                continue;
            }
            if (planes == 1) {
                if (!PCX_UnpackPixels(pixels.data(), line, bytesPerLine, planes, bits))
                    throw PcxError{
                        "PCX_UnpackPixels: Can't handle packed pixels with more than 1 plane"};
            } else if (!PCX_PlanesToPixels(pixels.data(), line, bytesPerLine, planes, bits)) {
                throw PcxError{
                    "PCX_PlanesToPixels: more than 4 planes or more than 1 bit per pixel"};
            }
            for (int x = 0; x < width; ++x)
                SetIndexAt(x, row, pixels[x]);
        }
        return true;
    } catch (const PcxError& error) {
        // An empty message leaves the last error untouched.
        if (*error.message != '\0') SetLastError(error.message);
        return false;
    }
}

bool CPicturePCX::Encode(CPictureFile* stream) {
    if (CheckEncodeTarget(stream)) return false;
    const int width = GetWidth();
    const int height = GetHeight();
    const int bitCount = BitCount();
    // 8 and 24-bit pictures use 8-bit planes: one for indices, or three or four for colour and
    // alpha. 1 and 4-bit pictures use 1-bit planes, four of them for 4-bit indices.
    const bool wide = bitCount == 8 || bitCount == 24;
    int planes = 1;
    if (bitCount == 24) planes = HasAlphaPlane() ? 4 : 3;
    if (bitCount == 4) planes = 4;
    int bytesPerLine = wide ? width : (width + 7) / 8;
    // Lines round up to an even byte count: width 5 at 8 bits gives 6, and width 13 at 1 bit gives
    // 2.
    bytesPerLine += bytesPerLine & 1;

    uint8_t header[kHeaderSize] = {};
    header[0] = kManufacturer;
    header[1] = 5;
    header[2] = 1;
    header[3] = wide ? 8 : 1;
    put16(header + 8, static_cast<uint32_t>(width - 1));
    put16(header + 10, static_cast<uint32_t>(height - 1));
    put16(header + 12, static_cast<uint32_t>(XResolution()));
    put16(header + 14, static_cast<uint32_t>(YResolution()));
    // Bytes 19 to 21 are palette entry 1, made white; entry 0 stays black, matching what Decode
    // assumes for 1-bit files.
    if (bitCount == 1) std::memset(header + 19, 255, 3);
    if (bitCount == 4)
        for (int i = 0; i < 16; ++i) {
            const PictureColour c = PaletteEntry(static_cast<uint8_t>(i));
            header[16 + 3 * i] = c.rgbRed;
            header[17 + 3 * i] = c.rgbGreen;
            header[18 + 3 * i] = c.rgbBlue;
        }
    header[65] = static_cast<uint8_t>(planes);
    put16(header + 66, static_cast<uint32_t>(bytesPerLine));
    put16(header + 68, IsIndexed() ? 0 : 1);
    if (stream->Write(header, 1, kHeaderSize) == 0) {
        SetLastError("cannot write PCX header");
        return false;
    }

    CPictureMemFile data;
    data.OpenNew();
    // With 8-bit planes, an odd width leaves one pad byte per plane row, which the -2 row end
    // writes as a bare zero.
    const int rowEnd = (width & 1) ? -2 : -1;
    if (!IsIndexed()) {
        RunPacker packer(data);
        // Rows go from the last to the first, mirroring Decode's row order, and each row writes
        // its planes in turn, the fourth carrying alpha.
        for (int y = height - 1; y >= 0; --y)
            for (int p = 0; p < planes; ++p) {
                for (int x = 0; x < width; ++x) {
                    const PictureColour c = ColourAtUnchecked(x, y, false);
                    const uint8_t values[4] = {c.rgbRed, c.rgbGreen, c.rgbBlue,
                                               p == 3 ? AlphaAtUnchecked(x, y) : uint8_t{0}};
                    packer.Put(values[p]);
                }
                packer.Put(rowEnd);
            }
    } else if (bitCount == 8) {
        RunPacker packer(data);
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x)
                packer.Put(IndexAtUnchecked(x, y));
            packer.Put(rowEnd);
        }
        // The 256-entry palette follows the image data behind its marker, where Decode looks for
        // it.
        data.PutChar(kPaletteMarker);
        for (int i = 0; i < 256; ++i) {
            const PictureColour c = PaletteEntry(static_cast<uint8_t>(i));
            const uint8_t triple[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
            data.Write(triple, 1, 3);
        }
    } else {
        // The header always states index 0 as black and 1 as white for 1-bit pictures, so indices
        // are flipped when CompareGrey of entries 0 and 1 is positive.
        const bool invert = bitCount == 1 && CompareGrey(PaletteEntry(0), PaletteEntry(1)) > 0;
        std::vector<uint8_t> values(static_cast<size_t>(width));
        std::vector<uint8_t> packed(static_cast<size_t>(bytesPerLine));
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t v = IndexAtUnchecked(x, y);
                values[static_cast<size_t>(x)] = invert ? static_cast<uint8_t>(1 - v) : v;
            }
            // Each row goes out as planes packed rows of bytesPerLine bytes, plane 0 first, the
            // layout PCX_PlanesToPixels reads back.
            for (int p = 0; p < planes; ++p) {
                splitPlane(packed.data(), values.data(), width, bytesPerLine, p);
                packRow(data, packed.data(), bytesPerLine);
            }
        }
    }
    const size_t size = static_cast<size_t>(data.Size());
    // A short write (a full disk) must not pass for a saved picture.
    if (stream->Write(data.Buffer(false), 1, size) != size) {
        SetLastError("Error writing PCX file");
        return false;
    }
    return true;
}
