/*
 * Reads and writes TIFF pictures through libtiff, with the library's I/O routed to a CPictureFile
 * by OpenTiffClient. Decode opens the file, picks the page given by FrameNumber, reads its tags
 * and sizes the picture. It then takes one of three routes: ReadRgbStrips for plain top-down 8-bit
 * RGB strips, ReadRgba for other colour models through the library's RGBA reader, and ReadBands
 * for grey, palette, CIELab and other sample layouts, after which orientation is applied. Encode
 * keeps one writer open in writer_ across appended pages until a call without append, or a
 * failure, closes it through ResetWriter. Every error is raised as TiffError and caught at the end
 * of Decode or Encode.
 */
#include "picture/tiff.h"

#include "picture/streams.h"
#include "picture/tiff_client.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A text raised inside the codec, caught at its end.
struct TiffError {
    // Decode's catch tells the size-only exit apart from real errors by this pointer's address,
    // not by its text.
    const char* message;
};

// Compared by address in Decode's catch, so the text may change freely.
constexpr const char* kSizeOnly = "output dimensions returned";
constexpr const char* kNoMemory = "CPictureTIF can't allocate memory";

// A resolution or position read from the file as a whole number; values no int can hold
// (infinities, NaN, huge floats) count as 0.
int wholeNumber(double value) {
    if (!std::isfinite(value) || value <= INT32_MIN || value >= INT32_MAX) return 0;
    // The cast truncates toward zero: 299.9 gives 299 and -0.7 gives 0.
    return static_cast<int>(value);
}

// Buffers sized from the file stay within the picture memory limit.
std::vector<uint8_t> allocate(uint64_t bytes) {
    // The limit applies to the requested size; the four spare bytes come on top of it.
    if (bytes > CPicture::kMaxPixelBytes) throw TiffError{kNoMemory};
    // Four spare bytes let the widest sample window read past the last field safely.
    return std::vector<uint8_t>(static_cast<size_t>(bytes) + 4, 0);
}

// The n-bit field at bit offset o, most significant bit first.
uint32_t bitField(const uint8_t* data, uint64_t o, int n) {
    uint32_t value = 0;
    // Example: data[0] = 0xA0 (bits 1010 0000), o = 0, n = 3 gives binary 101 = 5.
    for (int i = 0; i < n; ++i, ++o)
        value = (value << 1) | ((data[o >> 3] >> (7 - (o & 7))) & 1u);
    return value;
}

// One sample of n bits as one byte: small fields as they are, wider ones by their top byte.
uint8_t sampleByte(const uint8_t* data, uint64_t index, int n) {
    // A 32-bit sample gives its fourth byte, the one at offset 3 within its four bytes.
    if (n >= 32) return data[index * (static_cast<uint64_t>(n) / 8) + 3];
    const uint32_t field = bitField(data, index * static_cast<uint64_t>(n), n);
    // Fields of 8 bits or fewer keep their value, so a 4-bit field stays 0..15; a 12-bit field
    // 0xABC gives 0xAB.
    return static_cast<uint8_t>(n <= 8 ? field : field >> (n - 8));
}

// Copies the samples of one plane into their places among `samples` interleaved samples.
void interleavePlane(const uint8_t* plane, uint64_t planeLine, uint8_t* band, uint64_t bandLine,
                     uint32_t rows, int width, int bits, int samples, int sample) {
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* in = plane + r * planeLine;
        uint8_t* out = band + r * bandLine;
        // Byte-sized samples move whole bytes. Example: 16 bits, 3 samples, sample 1: pixel x
        // lands at byte (3x + 1) * 2 of the band row.
        if (bits % 8 == 0) {
            const size_t bytes = static_cast<size_t>(bits / 8);
            for (int x = 0; x < width; ++x)
                std::memcpy(out + (static_cast<size_t>(x) * samples + sample) * bytes,
                            in + static_cast<size_t>(x) * bytes, bytes);
            continue;
        }
        // Other sizes go bit by bit. Each target bit is set or cleared, never only set, because
        // `band` is reused from band to band and would otherwise keep stale bits.
        for (int x = 0; x < width; ++x) {
            const uint64_t from = static_cast<uint64_t>(x) * bits;
            const uint64_t to = (static_cast<uint64_t>(x) * samples + sample) * bits;
            for (int i = 0; i < bits; ++i) {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> ((to + i) & 7));
                if ((in[(from + i) >> 3] >> (7 - ((from + i) & 7))) & 1)
                    out[(to + i) >> 3] |= bit;
                else
                    out[(to + i) >> 3] &= static_cast<uint8_t>(~bit);
            }
        }
    }
}

// Pixels of three bytes copied with the first and third byte exchanged. All but the last pixel
// move as one four-byte word each, whose fourth byte the next pixel then overwrites.
void copySwappingRedBlueWords(uint8_t* out, const uint8_t* in, uint32_t pixels) {
    if (pixels == 0) return;
    // Each step reads four bytes, so the last pixel is left out: reading it as a word would go one
    // byte past the row.
    for (uint32_t x = 0; x + 1 < pixels; ++x, in += 3, out += 3) {
        uint32_t v;
        std::memcpy(&v, in, 4);
        // Little-endian bytes 10 20 30 40 load as 0x40302010 and store back as 30 20 10 40: the
        // first and third bytes trade places, and the fourth is written unchanged.
        v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        std::memcpy(out, &v, 4);
    }
    // The last pixel is copied byte by byte, so nothing is read or written past its three bytes.
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
}

#if defined(__x86_64__)
// The same, four pixels per byte shuffle. Each step reads and writes 16 bytes of which the last
// four belong to the next step, so the last pixels of a row are left to the word copy: nothing is
// written past the row.
__attribute__((target("ssse3"))) void copySwappingRedBlueShuffled(uint8_t* out, const uint8_t* in,
                                                                  uint32_t pixels) {
    // Bytes 0..11 reverse each group of three; bytes 12..15 keep their place and are rewritten by
    // the next step or by the word copy.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    uint32_t x = 0;
    // A 16-byte read from pixel x reaches the first byte of pixel x + 5, so pixel x + 5 must
    // exist: x + 6 <= pixels. With 6 pixels one step runs and 2 pixels remain.
    for (; x + 6 <= pixels; x += 4, in += 12, out += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, order));
    }
    copySwappingRedBlueWords(out, in, pixels - x);
}
#endif

void copySwappingRedBlue(uint8_t* out, const uint8_t* in, uint32_t pixels) {
#if defined(__x86_64__)
    // The CPU is asked once, on the first call, and the answer is kept for the rest of the
    // process.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return copySwappingRedBlueShuffled(out, in, pixels);
#endif
    copySwappingRedBlueWords(out, in, pixels);
}

uint8_t labChannel(double c) {
    // sRGB transfer curve, with 0.41667 close to 1/2.4. Example: c = 0.5 gives 1.055 * 0.7354 -
    // 0.055 = 0.721, i.e. 183; anything above 1 clamps to 255.
    c = c > 0.00304 ? 1.055 * std::pow(c, 0.41667) - 0.055 : 12.92 * c;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(c * 255), 0, 255));
}

// CIELab with signed a and b, through XYZ (D65 white) to sRGB.
PictureColour fromLab(uint8_t l, int8_t a, int8_t b) {
    // l spans 0..255 and becomes L* 0..100 by dividing by 2.55. Example: l = 255 with a = b = 0
    // gives p = 1, XYZ = (0.95047, 1, 1.0883), and each channel ends near 1.0, i.e. white 255.
    const double p = (l / 2.55 + 16) / 116;
    const double x = std::pow(p + a * 0.002, 3) * 0.95047;
    const double y = p * p * p;
    const double z = std::pow(p - b * 0.005, 3) * 1.0883;
    const double red = 3.240479 * x - 1.53715 * y - 0.498535 * z;
    const double green = -0.969256 * x + 1.875992 * y + 0.041556 * z;
    const double blue = 0.055648 * x - 0.204043 * y + 1.057311 * z;
    // Blue goes first, in the same field order as the palette entries that ReadBands builds.
    return {labChannel(blue), labChannel(green), labChannel(red), 0};
}

} // namespace

CPictureTIF::~CPictureTIF() {
    // A writer left open by pages saved with append is closed here.
    if (writer_ != nullptr) TIFFClose(writer_);
}

// Closes any open writer and clears the multipage state, so the next Encode opens the stream
// afresh and counts pages from 1.
void CPictureTIF::ResetWriter() {
    if (writer_ != nullptr) TIFFClose(writer_);
    writer_ = nullptr;
    multipage_ = false;
    pageCounter_ = 0;
}

// Returns true with pixels for a page that was read, and also true after a size-only request
// (Escape() == -1), once StoreSize has recorded the dimensions. Any other exit returns false after
// recording the message.
bool CPictureTIF::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    TIFF* tiff = nullptr;
    try {
        tiff = OpenTiffClient(stream, "r");
        if (tiff == nullptr) throw TiffError{"Error encountered while opening TIFF file"};
        const int pages = static_cast<int>(TIFFNumberOfDirectories(tiff));
        // The picture core has no setter for the frame count yet.
        SetFrameCount(pages);
        // The page index comes from FrameNumber and must lie in 0..pages-1; TIFFSetDirectory then
        // positions every later tag read on that page.
        const int page = FrameNumber();
        if (page < 0 || page >= pages || !TIFFSetDirectory(tiff, static_cast<tdir_t>(page)))
            throw TiffError{"Error: page not present in TIFF file"};

        uint32_t width = 0, height = 0, rowsPerStrip = 0;
        uint16_t samples = 1, bitsPerSample = 1, photometric = 0, orientation = 1;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
        // The dimensions are passed on as int below, so larger values are refused here.
        if (width > INT32_MAX || height > INT32_MAX) throw TiffError{"Corrupted TIFF file!"};

        // Escape() == -1 asks for the size only: it is stored, and the codec leaves through the
        // catch with kSizeOnly.
        if (Escape() == -1) {
            StoreSize(static_cast<int>(width), static_cast<int>(height));
            SetFormatId(IMAGE_TIF);
            throw TiffError{kSizeOnly};
        }

        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        float xResolution = 0, yResolution = 0, xPosition = 0, yPosition = 0;
        const bool hasX = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution) != 0;
        const bool hasY = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution) != 0;
        TIFFGetField(tiff, TIFFTAG_XPOSITION, &xPosition);
        TIFFGetField(tiff, TIFFTAG_YPOSITION, &yPosition);
        // Centimetre resolutions become per-inch values, rounded. Example: 118.11 per cm * 2.54 +
        // 0.5 = 300.499, giving 300. Inch values are only truncated.
        auto dpi = [unit](float value) {
            return wholeNumber(unit == RESUNIT_CENTIMETER ? value * 2.54 + 0.5 : value);
        };
        // A rows-per-strip value above the height is cut down to it and written back, so the strip
        // buffers and the library's strip lookups both use real rows.
        if (rowsPerStrip > height) {
            rowsPerStrip = height;
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        }

        // These colour models become 24-bit pictures. As does a palette deeper than 8 bits, which
        // ReadBands expands into colours.
        const bool rgbLike = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR ||
                             photometric == PHOTOMETRIC_SEPARATED ||
                             photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
        const bool bigPalette = photometric == PHOTOMETRIC_PALETTE && bitsPerSample > 8;
        int bitCount = 8;
        // Example: a palette with 4 bits per sample gives a 4-bit picture. A 2-bit grey file gives
        // 8 bits, and ReadBands unpacks its samples one per byte.
        if (rgbLike || bigPalette) {
            bitCount = 24;
        } else if (photometric <= PHOTOMETRIC_PALETTE) {
            bitCount = bitsPerSample == 1 ? 1 : bitsPerSample == 4 ? 4 : 8;
        } else if (bitsPerSample == 4) {
            bitCount = 4;
        }

        // Any nonzero value other than -1 cancels the decode before the picture is created.
        if (Escape() != 0) throw TiffError{"Cancelled"};
        if (Create(static_cast<int>(width), static_cast<int>(height), bitCount, IMAGE_TIF) ==
            nullptr)
            throw TiffError{"CPictureTIF can't create image"};
        if (hasX) SetXResolution(dpi(xResolution));
        if (hasY) SetYResolution(dpi(yResolution));
        SetOffset(wholeNumber(xPosition), wholeNumber(yPosition));
        SetTransparentIndex(-1);
        // Four samples, or grey plus an 8-bit extra sample, carry alpha.
        if (samples == 4 || (samples == 2 && bitsPerSample == 8)) CreateAlphaPlane();
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        // Records the file's compression under IMAGE_TIF, the value EncodeBody later asks for
        // through CodecOption.
        SetCodecOption(compression, IMAGE_TIF);

        if (rgbLike) {
            uint16_t planar = PLANARCONFIG_CONTIG;
            TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
            // Only this exact layout can be copied strip by strip. Anything else goes through the
            // library's RGBA reader, which applies the orientation itself.
            if (photometric == PHOTOMETRIC_RGB && samples == 3 && bitsPerSample == 8 &&
                planar == PLANARCONFIG_CONTIG && orientation == ORIENTATION_TOPLEFT &&
                !TIFFIsTiled(tiff) && rowsPerStrip != 0)
                ReadRgbStrips(tiff, rowsPerStrip);
            else
                ReadRgba(tiff, samples == 4);
        } else {
            ReadBands(tiff, bitsPerSample, samples, photometric, bigPalette, rowsPerStrip);
            // ReadBands stores the file's first row at the top of the picture whatever the
            // orientation tag says. These flips and turns bring the other seven orientations to
            // top-left.
            switch (orientation) {
            case ORIENTATION_TOPRIGHT:
                FlipHorizontal(false, true);
                break;
            case ORIENTATION_BOTRIGHT:
                FlipVertical(false, true);
                FlipHorizontal(false, true);
                break;
            case ORIENTATION_BOTLEFT:
                FlipVertical(false, true);
                break;
            case ORIENTATION_LEFTTOP:
                TurnRight(nullptr);
                FlipHorizontal(false, true);
                break;
            case ORIENTATION_RIGHTTOP:
                TurnRight(nullptr);
                break;
            case ORIENTATION_RIGHTBOT:
                TurnLeft(nullptr);
                FlipHorizontal(false, true);
                break;
            case ORIENTATION_LEFTBOT:
                TurnLeft(nullptr);
                break;
            default:
                break;
            }
        }
        TIFFClose(tiff);
        return true;
    } catch (const TiffError& error) {
        if (*error.message != '\0') SetLastError(error.message);
        if (tiff != nullptr) TIFFClose(tiff);
        // Only the size-only exit counts as success, and only if StoreSize and SetFormatId ran
        // before it.
        return Escape() == -1 && FormatId() == IMAGE_TIF && error.message == kSizeOnly;
    }
}

// Top-down strips of 8-bit red, green and blue need nothing from the RGBA reader but the order
// of the channels: each strip goes straight into the rows, as that reader would give them.
void CPictureTIF::ReadRgbStrips(TIFF* tiff, uint32_t rowsPerStrip) {
    // The strip buffer holds rowsPerStrip rows of width * 3 bytes, which Decode has already capped
    // at the height.
    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t height = static_cast<uint32_t>(GetHeight());
    const uint64_t line = static_cast<uint64_t>(width) * 3;
    std::vector<uint8_t> strip = allocate(static_cast<uint64_t>(rowsPerStrip) * line);
    for (uint32_t ys = 0; ys < height; ys += rowsPerStrip) {
        if (Escape() != 0) throw TiffError{"Cancelled"};
        const uint32_t nrow = std::min(rowsPerStrip, height - ys);
        // The read is limited to the rows this strip really has, so the last, shorter strip fits
        // the same buffer.
        if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, ys, 0), strip.data(),
                                 static_cast<tmsize_t>(nrow * line)) < 0)
            throw TiffError{"Corrupted TIFF file!"};
        for (uint32_t r = 0; r < nrow; ++r)
            copySwappingRedBlue(RowAddress(height - 1 - (ys + r)), &strip[r * line], width);
    }
}

// Reads the whole page as 32-bit RGBA words through libtiff. The library returns the raster with
// its origin at the lower left, so raster row y is already memory row y of the bottom-up picture.
void CPictureTIF::ReadRgba(TIFF* tiff, bool withAlpha) {
    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t height = static_cast<uint32_t>(GetHeight());
    std::vector<uint32_t> raster;
    try {
        raster.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        throw TiffError{"No space for raster buffer"};
    }
    // The RGBA reader multiplies colours by an unassociated alpha, and the drawing applies the
    // alpha once more; told that the alpha is associated, it hands the stored colours over as
    // they are.
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // Only a single extra sample marked unassociated is relabelled; other alpha layouts go to the
    // reader unchanged.
    if (withAlpha && TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) &&
        extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA) {
        const uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &associated);
    }
    // The final 1 makes the reader stop at the first error rather than return a partly filled
    // raster.
    if (!TIFFReadRGBAImage(tiff, width, height, raster.data(), 1))
        throw TiffError{"Corrupted TIFF file!"};
    for (uint32_t y = 0; y < height; ++y) {
        if (Escape() != 0) throw TiffError{"Cancelled"};
        uint8_t* row = RowAddress(y);
        const uint32_t* in = raster.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            // Each pixel is stored blue, green, red, and alpha goes to the separate plane.
            row[3 * x] = static_cast<uint8_t>(TIFFGetB(in[x]));
            row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(in[x]));
            row[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(in[x]));
            if (withAlpha)
                SetAlphaAt(static_cast<int>(x), static_cast<int>(y),
                           static_cast<uint8_t>(TIFFGetA(in[x])));
        }
    }
}

// Decodes any sample layout the RGBA route does not take: strips or tiles, contiguous or separate
// planes, 1 to 32 bits and 1 to 8 samples. It builds a colour table, converts each band of rows
// into the picture bottom-up, and finally evens out the per-row scaling of 16-bit grey.
void CPictureTIF::ReadBands(TIFF* tiff, int bits, int samples, int photometric, bool bigPalette,
                            uint32_t rowsPerStrip) {
    const int width = GetWidth();
    const int height = GetHeight();
    // These bounds keep the shifts and buffer sizes below within range.
    if (samples < 1 || samples > 8 || bits < 1 || bits > 32)
        throw TiffError{"Corrupted TIFF file!"};

    // The palette: grey ramps, the file's colour map, or a big table of 3-byte colours.
    if (bigPalette && bits > 24) throw TiffError{"Too big palette to handle"};
    const int b = std::min(bits, 8);
    // Example: an 8-bit file gives b = 8 and 256 entries; a 16-bit palette gives 65536 entries; a
    // 24-bit palette gives 16 777 216.
    const uint32_t entries = 1u << (bigPalette ? bits : 8);
    std::vector<PictureColour> table;
    try {
        table.assign(entries, PictureColour{0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        throw TiffError{"Unable to allocate TIFF palette"};
    }
    const uint32_t levels = 1u << b;
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t i = 0; i < levels; ++i) {
            // The step is 255 / (levels - 1) in integers. Example: 2 bits give 0, 85, 170, 255; 3
            // bits give steps of 36 up to 252; 1 bit gives 0 and 255.
            const uint8_t v = static_cast<uint8_t>(i * (255 / (levels - 1)));
            const uint8_t grey = minIsWhite ? static_cast<uint8_t>(255 - v) : v;
            table[i] = {grey, grey, grey, 0};
        }
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            // The library holds 2^bits entries per channel.
            const uint32_t count = bigPalette ? entries : levels;
            bool wide = bigPalette;
            // The first 2^b entries decide whether the map holds 16-bit values; a deep palette is
            // always treated as 16-bit.
            for (uint32_t i = 0; i < levels && !wide; ++i)
                wide = red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
            // Wide values round to the nearest level, whether written as v x 257 or v << 8.
            auto channel = [wide](uint16_t v) {
                // Example: 32896 (128 * 257) gives 33024 / 257 = 128; a narrow value such as 200
                // keeps its low byte, 200.
                return static_cast<uint8_t>(wide ? (v + 128u) / 257u : v & 0xFF);
            };
            for (uint32_t i = count; i-- > 0;)
                table[i] = {channel(blue[i]), channel(green[i]), channel(red[i]), 0};
        }
    }
    // Palettes deeper than 8 bits stay in the table and are looked up pixel by pixel below.
    if (!bigPalette && IsIndexed())
        SetPaletteFromQuads(table.data(), static_cast<int>(std::min(levels, ColoursUsed())));

    // Three or more samples that the RGBA reader does not take are converted from CIELab.
    if (samples >= 3 && BitCount() != 24) {
        // The resolutions are read before the 24-bit picture is created and set again afterwards.
        const int xDpi = XResolution(), yDpi = YResolution();
        if (Create(width, height, 24, IMAGE_TIF) == nullptr)
            throw TiffError{"CPictureTIF can't create image"};
        SetXResolution(xDpi);
        SetYResolution(yDpi);
        if (samples == 4) CreateAlphaPlane();
    }

    const bool tiled = TIFFIsTiled(tiff) != 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    const bool wide16 = bits == 16 && !bigPalette;
    // Example: 12 bits, width 10, 3 samples gives (360 + 7) / 8 = 45 bytes per interleaved row.
    const uint64_t line = (static_cast<uint64_t>(bits) * width * samples + 7) / 8;
    // Separate planes hold one sample per pixel each; their rows are interleaved into `band`.
    const uint64_t planeLine = separate ? (static_cast<uint64_t>(bits) * width + 7) / 8 : line;
    // For tiled files the library's scanline size spaces the rows in `read`.
    const uint64_t scanline = static_cast<uint64_t>(TIFFScanlineSize64(tiff));
    uint32_t tileWidth = 0, tileLength = 0;
    if (tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        if (tileWidth == 0 || tileLength == 0) throw TiffError{"Corrupted tiled TIFF file!"};
    } else if (rowsPerStrip == 0) {
        throw TiffError{"Corrupted TIFF file!"};
    }
    const uint32_t bandRows = tiled ? tileLength : rowsPerStrip;
    const uint64_t tileBytes = tiled ? static_cast<uint64_t>(TIFFTileSize64(tiff)) : 0;
    const uint64_t tileRowBytes = tiled ? static_cast<uint64_t>(TIFFTileRowSize64(tiff)) : 0;
    const uint64_t stripBytes = tiled ? 0 : static_cast<uint64_t>(TIFFStripSize64(tiff));
    const uint64_t readLine = tiled ? scanline : planeLine;
    const uint64_t bandLine = separate ? line : readLine;
    // `read` must hold one band of rows as well as a whole encoded strip, whichever is larger.
    std::vector<uint8_t> read = allocate(std::max<uint64_t>(
        static_cast<uint64_t>(bandRows) * std::max(readLine, scanline), stripBytes));
    std::vector<uint8_t> band =
        separate ? allocate(static_cast<uint64_t>(bandRows) * line) : std::vector<uint8_t>();
    std::vector<uint8_t> tile = allocate(tileBytes);
    std::vector<uint8_t> row8 = allocate(static_cast<uint64_t>(width) * samples);
    std::vector<uint8_t> unpacked = allocate(static_cast<uint64_t>(width) * samples);
    // One shift per row, starting at 8, is kept only for 16-bit strips; tiled 16-bit data is
    // always cut to its top byte.
    std::vector<int> shifts(wide16 && !tiled ? static_cast<size_t>(height) : 0, 8);

    // One band of rows of one plane (0 for contiguous samples) into `read`, rows `readLine` apart.
    auto readPlane = [&](uint32_t ys, uint32_t nrow, uint16_t plane) {
        if (!tiled) {
            const tstrip_t strip = TIFFComputeStrip(tiff, ys, plane);
            return TIFFReadEncodedStrip(tiff, strip, read.data(),
                                        static_cast<tmsize_t>(nrow * planeLine)) >= 0;
        }
        // Tiles are laid side by side. Example: width 100 at 8 bits with 64-pixel tiles copies 64
        // bytes, then min(64, 36) = 36, then stops once column reaches 128.
        uint64_t column = 0;
        for (uint32_t c = 0; c < static_cast<uint32_t>(width); c += tileWidth) {
            // A failed tile ends the decode with an error, whereas a failed strip only ends the
            // picture early.
            if (TIFFReadTile(tiff, tile.data(), c, ys, 0, plane) < 0)
                throw TiffError{"Corrupted tiled TIFF file!"};
            // The last tile column may reach past the image row; only its inside is copied.
            const uint64_t copied = std::min(tileRowBytes, readLine - column);
            for (uint32_t r = 0; r < nrow; ++r)
                std::memcpy(&read[r * readLine + column], &tile[r * tileRowBytes], copied);
            column += tileRowBytes;
            if (column >= readLine) break;
        }
        return true;
    };

    // A strip that cannot be read ends the picture with the rows read so far.
    for (uint32_t ys = 0; ys < static_cast<uint32_t>(height); ys += bandRows) {
        if (Escape() != 0) throw TiffError{"Cancelled"};
        const uint32_t nrow = std::min(bandRows, static_cast<uint32_t>(height) - ys);
        bool complete = true;
        // Separate planes are read one after another into `read` and woven into `band` before the
        // rows are converted.
        for (uint16_t plane = 0; complete && plane < (separate ? samples : 1); ++plane) {
            complete = readPlane(ys, nrow, plane);
            if (complete && separate)
                interleavePlane(read.data(), readLine, band.data(), line, nrow, width, bits,
                                samples, plane);
        }
        // Rows not yet reached keep what Create left in them.
        if (!complete) break;
        const std::vector<uint8_t>& rows = separate ? band : read;

        for (uint32_t r = 0; r < nrow; ++r) {
            const int y = height - 1 - static_cast<int>(ys + r);
            const uint8_t* source = &rows[r * bandLine];
            int sampleBits = bits;
            if (wide16) {
                // The library delivers 16-bit samples in the host's byte order.
                const size_t count = static_cast<size_t>(width) * samples;
                auto sample = [source](size_t i) {
                    uint16_t w;
                    std::memcpy(&w, source + 2 * i, 2);
                    return w;
                };
                // Example: the largest high byte is 0x0F, so __builtin_clz gives 28 and the shift
                // is 4; samples become v >> 4, keeping 12 significant bits. All-zero high bytes
                // keep shift 8, so the low byte is used as it is.
                int shift = 8;
                if (!tiled) {
                    // Each row keeps as many low bits as its largest sample allows.
                    unsigned highest = 0;
                    for (size_t i = 0; i < count; ++i)
                        highest = std::max<unsigned>(highest, sample(i) >> 8);
                    if (highest != 0) shift = __builtin_clz(highest) - 24;
                    shifts[static_cast<size_t>(y)] = shift;
                }
                for (size_t i = 0; i < count; ++i)
                    row8[i] =
                        static_cast<uint8_t>(tiled ? sample(i) >> 8 : sample(i) >> (8 - shift));
                source = row8.data();
                sampleBits = 8;
            }
            if (samples == 1 && bigPalette) {
                for (int x = 0; x < width; ++x) {
                    uint32_t index;
                    // 16- and 24-bit indices are assembled low byte first; other depths are read
                    // as big-endian bit fields.
                    if (bits == 16 || bits == 24) {
                        index = source[x * bits / 8] | (source[x * bits / 8 + 1] << 8) |
                                (bits == 24 ? source[x * bits / 8 + 2] << 16 : 0);
                    } else {
                        index = bitField(source, static_cast<uint64_t>(x) * bits, bits);
                    }
                    // The mask keeps a stray index inside the table.
                    SetColourAtUnchecked(x, y, table[index & (entries - 1)], false);
                }
            } else if (samples == 1 && sampleBits == BitCount()) {
                // Samples already in the picture's own bit depth are copied packed as they are,
                // limited to the row stride.
                std::memcpy(RowAddress(static_cast<uint32_t>(y)), source,
                            std::min<uint64_t>((static_cast<uint64_t>(width) * sampleBits + 7) / 8,
                                               RowStride()));
            } else {
                const uint8_t* values = source;
                // Example: 2-bit grey samples unpack to 0..3, which index the 4-level ramp set
                // above.
                if (sampleBits != 8) {
                    for (int i = 0; i < width * samples; ++i)
                        unpacked[static_cast<size_t>(i)] = sampleByte(source, i, sampleBits);
                    values = unpacked.data();
                }
                for (int x = 0; x < width; ++x) {
                    const uint8_t* v = values + static_cast<size_t>(x) * samples;
                    if (samples == 1) {
                        // A lone sample is a palette or grey index; a second one is alpha.
                        SetIndexAtUnchecked(x, y, v[0]);
                    } else if (samples == 2) {
                        SetIndexAtUnchecked(x, y, v[0]);
                        SetAlphaAt(x, y, v[1]);
                    } else {
                        PictureColour c =
                            fromLab(v[0], static_cast<int8_t>(v[1]), static_cast<int8_t>(v[2]));
                        c.rgbReserved = samples >= 4 ? v[3] : 0;
                        SetColourAtUnchecked(x, y, c, samples >= 4);
                    }
                }
            }
        }
    }

    // Rows read at different shifts are brought to the finest one.
    if (!shifts.empty() && samples == 1) {
        // Each row holds v >> (8 - shift). Shifting by the difference brings every row to v >> (8
        // - finest). Example: shifts 4 and 8 give finest 4, and the shift-8 row moves 4 more bits
        // right.
        const int finest = *std::min_element(shifts.begin(), shifts.end());
        for (int y = 0; y < height; ++y) {
            const int extra = shifts[static_cast<size_t>(y)] - finest;
            if (extra <= 0) continue;
            uint8_t* row = RowAddress(static_cast<uint32_t>(y));
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<uint8_t>(row[x] >> extra);
        }
    }
}

// With append the page's directory is written and the writer stays open for the next page;
// otherwise the file is flushed and closed. Any failure closes the writer and returns false.
bool CPictureTIF::Encode(CPictureFile* stream, bool append) {
    try {
        if (stream == nullptr) throw TiffError{"null file handler"};
        if (!IsValid()) throw TiffError{"null image!!!"};
        if (writer_ == nullptr) {
            // The writer is opened once and reused by every following call until ResetWriter
            // closes it.
            writer_ = OpenTiffClient(stream, "a");
            if (writer_ == nullptr) throw TiffError{"initialization fail"};
        }
        // Once a call appends, every later page of the same writer is marked as a page, including
        // the last one saved without append.
        if (append || multipage_) multipage_ = true;
        ++pageCounter_;
        // Page number and page count are both the running counter, since the total is not known in
        // advance.
        if (!EncodeBody(writer_, multipage_, pageCounter_, pageCounter_))
            throw TiffError{"Error saving TIFF file"};
        if (append) {
            if (!TIFFWriteDirectory(writer_)) throw TiffError{"Error saving TIFF directory"};
            return true;
        }
        // Closing writes the directory; a failure there must not pass for a saved page.
        if (!TIFFFlush(writer_)) throw TiffError{"Error saving TIFF file"};
        ResetWriter();
        return true;
    } catch (const TiffError& error) {
        SetLastError(error.message);
        // After a failure the next call starts a new file rather than appending to a broken one.
        ResetWriter();
        return false;
    }
}

// Writes one page's tags and rows to an open writer and returns false if a row cannot be written;
// it never throws.
bool CPictureTIF::EncodeBody(TIFF* tiff, bool multipage, int page, int pageCount) {
    const int bitCount = BitCount();
    const bool alpha = HasAlphaPlane() && (bitCount == 24 || bitCount == 8);
    // Example: a 24-bit picture with alpha writes 4 samples of 8 bits, an 8-bit one with alpha
    // writes 2, and a 4-bit one writes 1 sample of 4 bits.
    const int samples = bitCount == 24 ? (alpha ? 4 : 3) : (alpha ? 2 : 1);
    const int bitsPerSample = bitCount == 24 ? 8 : bitCount;
    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t height = static_cast<uint32_t>(GetHeight());

    uint16_t photometric = PHOTOMETRIC_RGB;
    // A 1-bit picture whose first entry is the darker is written inverted, so that its values
    // follow the min-is-white convention; the picture itself is left as it is.
    bool invert = false;
    if (bitCount == 1) {
        photometric = PHOTOMETRIC_MINISWHITE;
        invert = CompareGrey(PaletteEntry(0), PaletteEntry(1)) < 0;
    } else if (bitCount == 4 || bitCount == 8) {
        // A grey palette needs no colour map; any other 4- or 8-bit palette is written as one.
        photometric = HasGreyPalette() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    }

    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(XResolution()));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(YResolution()));
    // Multipage files name and number each page; a single page is marked as an ordinary image.
    if (multipage) {
        char name[32];
        std::snprintf(name, sizeof name, "Page %d", page);
        TIFFSetField(tiff, TIFFTAG_PAGENAME, name);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page),
                     static_cast<uint16_t>(pageCount));
    } else {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> map(3 * 256, 0);
        for (uint32_t i = 0; i < std::min(ColoursUsed(), 256u); ++i) {
            const PictureColour c = PaletteEntry(static_cast<uint8_t>(i));
            // Each 8-bit channel widens by a factor of 257: 255 becomes 65535 and 128 becomes
            // 32896.
            map[i] = static_cast<uint16_t>(c.rgbRed * 65535u / 255u);
            map[256 + i] = static_cast<uint16_t>(c.rgbGreen * 65535u / 255u);
            map[512 + i] = static_cast<uint16_t>(c.rgbBlue * 65535u / 255u);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }

    if (alpha) {
        // The colours are stored as they are, not multiplied by their alpha.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    uint32_t compression = CodecOption(IMAGE_TIF);
    // A zero option picks a default by depth: CCITT group 4 for 1 bit, LZW up to 8 bits, JPEG for
    // colour.
    if (compression == 0)
        compression = bitCount == 1   ? COMPRESSION_CCITTFAX4
                      : bitCount <= 8 ? COMPRESSION_LZW
                                      : COMPRESSION_JPEG;
    // JPEG would blur the alpha channel: such pictures are kept lossless.
    if (alpha && compression == COMPRESSION_JPEG) compression = COMPRESSION_LZW;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tiff, 0);
    // The horizontal predictor is set only when a pixel spans at least a byte, which leaves 1- and
    // 4-bit LZW pages without it.
    if (compression == COMPRESSION_LZW && bitsPerSample * samples >= 8)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, JpegQuality());
        // JPEG codes the image in 8-row blocks, so the strip height is rounded up to a multiple of
        // 8: 45 becomes 48.
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    const size_t rowBytes = static_cast<size_t>(width) * samples * bitsPerSample / 8 + 4;
    // The plain path copies a whole RowStride, so the buffer is at least that long.
    std::vector<uint8_t> buffer(std::max<size_t>(rowBytes, RowStride()));
    for (uint32_t y = 0; y < height; ++y) {
        // File rows go top-down while memory rows are bottom-up, so file row y comes from memory
        // row height - 1 - y.
        const int memoryRow = static_cast<int>(height - 1 - y);
        const uint8_t* pixels = RowAddress(static_cast<uint32_t>(memoryRow));
        if (bitCount == 24) {
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* out = &buffer[static_cast<size_t>(x) * samples];
                // Memory holds blue, green, red; the file gets red, green, blue.
                out[0] = pixels[3 * x + 2];
                out[1] = pixels[3 * x + 1];
                out[2] = pixels[3 * x];
                if (alpha) out[3] = AlphaAtUnchecked(static_cast<int>(x), memoryRow);
            }
        } else if (alpha) {
            for (uint32_t x = 0; x < width; ++x) {
                buffer[2 * x] = pixels[x];
                buffer[2 * x + 1] = AlphaAtUnchecked(static_cast<int>(x), memoryRow);
            }
        } else {
            // Packed 1-, 4- and 8-bit rows go out as stored; inverting every byte turns a
            // dark-first 1-bit palette into min-is-white values.
            std::memcpy(buffer.data(), pixels, RowStride());
            if (invert)
                for (uint32_t i = 0; i < RowStride(); ++i)
                    buffer[i] = static_cast<uint8_t>(~buffer[i]);
        }
        if (TIFFWriteScanline(tiff, buffer.data(), y, 0) < 0) return false;
    }
    return true;
}
