/*
 * Reads and writes PNG pictures through libpng, using a CPictureFile as the byte source or sink
 * through the readData, writeData and flushData callbacks. Decode reads the header and, when
 * Escape() returns -1, stops after storing the size. Otherwise it creates the picture, sets
 * resolution, palette, transparency and alpha plane, and then reads rows, the file's first row
 * landing in the picture's last row. Interlaced files are read pass by pass, each pass seeded from
 * what is decoded so far, and that choice is kept as codec option 1, which Encode reads back to
 * write Adam7. Encode may move the transparent palette entry to index 0 while writing, and swaps
 * it back on success and on failure. Each function recovers from libpng errors at its own setjmp.
 */
#include "picture/png.h"

#include "picture/streams.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

// libpng reports failures by jumping back to the setjmp of the function that called it. Between
// that setjmp and the jump only C frames and the callbacks below run, none of which holds an
// object with a destructor; what the recovery code reads is volatile.

namespace {

CPictureFile* streamOf(png_structp png) {
    // The io pointer is the stream handed to png_set_read_fn or png_set_write_fn.
    return static_cast<CPictureFile*>(png_get_io_ptr(png));
}

void readData(png_structp png, png_bytep data, size_t length) {
    // A short read or write raises a libpng error. That error does not return; it ends at the
    // setjmp of the running Decode or Encode.
    if (streamOf(png)->Read(data, 1, length) != length) png_error(png, "Read Error");
}

void writeData(png_structp png, png_bytep data, size_t length) {
    if (streamOf(png)->Write(data, 1, length) != length) png_error(png, "Write Error");
}

void flushData(png_structp png) {
    if (!streamOf(png)->Flush()) png_error(png, "Flush Error");
}

// The reader's libpng messages become the picture's last-error text.
[[noreturn]] void readError(png_structp png, png_const_charp message) {
    // The error pointer is the decoding picture, set by png_set_error_fn. png_longjmp then returns
    // 1 to Decode's setjmp.
    static_cast<CPicture*>(png_get_error_ptr(png))->SetLastError(message);
    png_longjmp(png, 1);
}

// Warnings are dropped and leave the last error untouched.
void ignoreWarning(png_structp, png_const_charp) {}

// Gives the samples per pixel for each colour type; 0 marks a type that Decode rejects.
int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 0;
    }
}

int dpiFromPixelsPerMetre(png_uint_32 ppm) {
    // Converts pixels per metre to dots per inch as ppm × 0.0254, rounded half up. For example,
    // 2835 gives 72.009, so 72. Results past INT32_MAX give 0.
    const double dpi = std::floor(ppm * 254.0 / 10000 + 0.5);
    return dpi <= INT32_MAX ? static_cast<int>(dpi) : 0;
}

} // namespace

CPicturePNG::~CPicturePNG() = default;

// Rewrites a row of 2-bit pixels in place as 4-bit nibbles, high nibble first. For example, pixel
// 5 comes from bits 5..4 of byte 1 and goes to the low nibble of byte 2.
void CPicturePNG::ExpandRow(uint8_t* row) const {
    if (row == nullptr) return;
    // From the last pixel back, so that no 2-bit pixel is overwritten before it is read: pixel n
    // lands in byte n / 2, which only pixels n - 1 and later share.
    for (int n = GetWidth() - 1; n >= 0; --n) {
        const uint8_t value = (row[n / 4] >> (6 - 2 * (n % 4))) & 3;
        uint8_t& target = row[n / 2];
        target = (n % 2 == 0) ? static_cast<uint8_t>((target & 0x0F) | (value << 4))
                              : static_cast<uint8_t>((target & 0xF0) | value);
    }
}

bool CPicturePNG::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    // volatile, so a value stored after setjmp is still seen by finish after a longjmp.
    uint8_t* volatile buffer = nullptr;
    // Single exit for every path once the structures exist: it frees the row buffer and both
    // libpng structures.
    auto finish = [&](bool result) {
        std::free(buffer);
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    };
    // libpng's message is already the last-error text.
    if (setjmp(png_jmpbuf(png))) return finish(false);

    png_set_read_fn(png, stream, readData);
    png_set_error_fn(png, this, readError, ignoreWarning);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    // -1 asks for the size only, so no pixels are decoded.
    if (Escape() == -1) {
        StoreSize(static_cast<int>(width), static_cast<int>(height));
        SetFormatId(IMAGE_PNG);
        return finish(true);
    }

    const int channels = channelsOf(colourType);
    if (channels == 0) {
        SetLastError("unknown PNG color type");
        return finish(false);
    }
    const int pixelDepth = bitDepth * channels;
    // One-channel files keep up to 8 bits, and 16-bit grey is cut to 8 further down. Grey with
    // alpha becomes 8-bit grey plus an alpha plane, and RGB with or without alpha becomes 24-bit.
    const int bitCount = channels == 1 ? std::min(pixelDepth, 8) : channels == 2 ? 8 : 24;
    if (Create(static_cast<int>(width), static_cast<int>(height), bitCount, IMAGE_PNG) == nullptr)
        return finish(false);

    png_uint_32 xPerUnit = 0, yPerUnit = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerUnit, &yPerUnit, &unit)) {
        // With an unknown unit the raw ratio is stored, clamped to int. Only metres are converted
        // to dots per inch.
        if (unit == PNG_RESOLUTION_UNKNOWN) {
            SetXResolution(static_cast<int>(std::min<png_uint_32>(xPerUnit, INT32_MAX)));
            SetYResolution(static_cast<int>(std::min<png_uint_32>(yPerUnit, INT32_MAX)));
        } else if (unit == PNG_RESOLUTION_METER) {
            SetXResolution(dpiFromPixelsPerMetre(xPerUnit));
            SetYResolution(dpiFromPixelsPerMetre(yPerUnit));
        }
    }

    png_colorp palette = nullptr;
    int paletteLength = 0;
    if (png_get_PLTE(png, info, &palette, &paletteLength)) {
        SetPaletteFromTriples(reinterpret_cast<const uint8_t*>(palette), paletteLength);
        // Limits NearestPaletteIndex to the entries the file defines.
        SetImportantColours(static_cast<uint32_t>(paletteLength));
    } else if (bitDepth == 2) {
        for (uint8_t i = 0; i < 4; ++i) {
            const uint8_t grey = static_cast<uint8_t>(i * 85);
            SetPaletteEntry(i, grey, grey, grey, 0);
        }
    } else {
        MakeGreyPalette();
    }

    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    if (png_get_tRNS(png, info, &transAlpha, &transCount, &transColour)) {
        // 16-bit key samples keep only their high byte.
        const int shift = bitDepth == 16 ? 8 : 0;
        // A palette file's entries are the alphas of its first palette entries: a single fully
        // transparent one is a key, a single opaque one changes nothing.
        if (colourType == PNG_COLOR_TYPE_PALETTE && transCount >= 1 && transAlpha != nullptr) {
            if (transCount == 1 && transAlpha[0] == 0) {
                SetTransparentIndex(0);
            } else if (transCount > 1 || transAlpha[0] != 255) {
                for (uint32_t i = 0; i < ColoursUsed(); ++i) {
                    PictureColour entry = PaletteEntry(static_cast<uint8_t>(i));
                    entry.rgbReserved = i < static_cast<uint32_t>(transCount) ? transAlpha[i] : 255;
                    SetPaletteEntry(static_cast<uint8_t>(i), entry);
                }
                SetPaletteAlpha(true);
            }
        } else if (transCount == 1 && transColour != nullptr) {
            // A grey key names a grey level, which the grey palette makes equal to an index.
            SetTransparentIndex(transColour->gray >> shift);
        }
        // For RGB, the key colour is stored and the transparent index is set to 0. ColourAt tests
        // for a non-negative index before returning the key colour.
        if (channels == 3 && transColour != nullptr) {
            SetTransparentColour({static_cast<uint8_t>(transColour->blue >> shift),
                                  static_cast<uint8_t>(transColour->green >> shift),
                                  static_cast<uint8_t>(transColour->red >> shift), 0});
            SetTransparentIndex(0);
        }
    }

    // Grey-alpha and RGBA files take their alpha plane from the file's own alpha channel.
    if ((channels == 2 || channels == 4) && !CreateAlphaPlane()) {
        SetLastError("CPicture::Create can't allocate memory");
        return finish(false);
    }
    // Makes libpng deliver blue, green, red, which matches the picture's byte order.
    if (channels >= 3) png_set_bgr(png);
    if (Escape() != 0) return finish(false);

    // Gives 7 passes for Adam7 files and 1 otherwise. Interlace is recorded as codec option 1, so
    // a later Encode writes interlaced too.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    SetCodecOption(passes > 1 ? 1 : 0, IMAGE_PNG);
    const size_t rowBytes = png_get_rowbytes(png, info);
    buffer = static_cast<uint8_t*>(std::calloc(rowBytes + 8, 1));
    if (buffer == nullptr) {
        SetLastError("CPicture::Create can't allocate memory");
        return finish(false);
    }
    // Bytes per channel and per pixel: 0 for sub-byte depths, 1 for 8-bit, 2 for 16-bit. For
    // example, 16-bit RGBA gives channelStep 2 and pixelStep 8.
    const int channelStep = bitDepth / 8;
    const int pixelStep = pixelDepth / 8;
    const int w = GetWidth(), h = GetHeight();
    const size_t copyBytes = std::min<size_t>(rowBytes, RowStride());
    const size_t samples = static_cast<size_t>(w) * channels;

    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            if (Escape() != 0) return finish(false);
            // PNG rows come top first, so file row y is stored at picture row h - 1 - y.
            const int r = h - 1 - y;
            uint8_t* row = RowAddress(static_cast<uint32_t>(r));
            uint8_t* alpha = AlphaPointerAt(0, r);
            uint8_t* b = buffer;
            if (alpha != nullptr) {
                // libpng fills only this pass's pixels: the others come from what is read so far.
                if (pass > 0) {
                    // Rebuilds the interleaved row from the picture row and the alpha plane. For
                    // 16-bit, only the high byte of each sample is set.
                    for (int x = 0; x < w; ++x) {
                        uint8_t* p = b + static_cast<size_t>(x) * pixelStep;
                        if (channels == 2) {
                            p[0] = row[x];
                        } else {
                            p[0] = row[3 * x];
                            p[channelStep] = row[3 * x + 1];
                            p[2 * channelStep] = row[3 * x + 2];
                        }
                        p[(channels - 1) * channelStep] = alpha[x];
                    }
                }
                png_read_row(png, b, nullptr);
                // Splits the row back out: channel k sits at byte k × channelStep, which for
                // 16-bit is the high byte of the big-endian sample, and alpha is the last channel.
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = b + static_cast<size_t>(x) * pixelStep;
                    if (channels == 2) {
                        row[x] = p[0];
                    } else {
                        row[3 * x] = p[0];
                        row[3 * x + 1] = p[channelStep];
                        row[3 * x + 2] = p[2 * channelStep];
                    }
                    alpha[x] = p[(channels - 1) * channelStep];
                }
            } else {
                if (pass > 0) {
                    // Later passes start from the row as it has been decoded so far.
                    std::memcpy(b, row, copyBytes);
                    // For 16-bit, the stored 8-bit samples are spread to even bytes from the end
                    // down, so none is overwritten before it has moved.
                    if (channelStep == 2)
                        for (size_t a = samples; a-- > 0;)
                            b[a * 2] = b[a];
                }
                png_read_row(png, b, nullptr);
                // Packs 16-bit samples down to their high bytes, going upward, which works because
                // a × 2 is never below a.
                if (channelStep == 2)
                    for (size_t a = 0; a < samples; ++a)
                        b[a] = b[a * 2];
                std::memcpy(row, b, copyBytes);
                // Expands only after the last pass, because earlier passes read the row back in
                // its packed 2-bit form.
                if (bitDepth == 2 && pass == passes - 1) ExpandRow(row);
            }
        }
    }
    std::free(buffer);
    buffer = nullptr;
    // Reads the chunks after the image data; the null info discards them.
    png_read_end(png, nullptr);
    return finish(true);
}

bool CPicturePNG::Encode(CPictureFile* stream) {
    // A true result stops before any libpng structure is made.
    if (CheckEncodeTarget(stream)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    // An indexed picture with a grey ramp is written as grey samples, because its indexes are the
    // grey levels.
    const bool greyRamp = IsIndexed() && HasGreyPalette();
    const int transparent = TransparentIndex();
    // Decode reads a one-entry tRNS as marking palette entry 0, so a transparent index above 0 is
    // moved to 0 for the file.
    const bool moveTransparentEntry = IsIndexed() && !greyRamp && transparent > 0;
    png_color* volatile paletteCopy = nullptr;
    uint8_t* volatile buffer = nullptr;
    // volatile, so the error block reads the values stored after setjmp.
    volatile bool entriesSwapped = false;
    // The caller's palette must not stay exchanged after a failure either: its transparent index
    // would name the wrong colour.
    auto restorePalette = [&] {
        // Swapping the same pair again undoes the exchange, since SwapPaletteIndexes also remaps
        // the pixels. The flag makes repeated calls harmless.
        if (entriesSwapped) SwapPaletteIndexes(0, static_cast<uint8_t>(transparent));
        entriesSwapped = false;
    };
    // Every libpng error, including the out-of-memory errors raised below, lands here with a fixed
    // message.
    if (setjmp(png_jmpbuf(png))) {
        std::free(buffer);
        std::free(paletteCopy);
        restorePalette();
        png_destroy_write_struct(&png, &info);
        SetLastError("Error saving PNG file");
        return false;
    }
    png_set_write_fn(png, stream, writeData, flushData);

    const int width = GetWidth(), height = GetHeight();
    int pixelDepth = BitCount();
    // 24-bit gives 3 channels of 8 bits. Indexed depths give one channel of 1, 4 or 8 bits.
    int channels = pixelDepth > 8 ? 3 : 1;
    int bitDepth = pixelDepth / channels;
    const int interlace = CodecOption(IMAGE_PNG) == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    int colourType = IsIndexed() ? (greyRamp ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE)
                                 : PNG_COLOR_TYPE_RGB;
    // An alpha plane adds an alpha channel and forces 8-bit samples.
    if (HasAlphaPlane()) {
        colourType |= PNG_COLOR_MASK_ALPHA;
        ++channels;
        bitDepth = 8;
        pixelDepth += 8;
    }

    png_color_16 background{};
    // With a key, the background is the key colour and the transparent index, moved to 0 if
    // moveTransparentEntry is set. Without one, it is white, with grey at the depth's top value:
    // 4-bit gives 15 and 1-bit gives 1.
    if (transparent >= 0) {
        const PictureColour c = TransparentColour();
        background.index = static_cast<png_byte>(moveTransparentEntry ? 0 : transparent);
        background.red = c.rgbRed;
        background.green = c.rgbGreen;
        background.blue = c.rgbBlue;
        background.gray = static_cast<png_uint_16>(transparent);
    } else {
        background.red = background.green = background.blue = 255;
        background.gray = static_cast<png_uint_16>(bitDepth >= 8 ? 255 : (1 << bitDepth) - 1);
    }
    png_set_bKGD(png, info, &background);
    // Pixels per metre go out as the header stores them, in the unit Decode converts back to dpi.
    png_set_pHYs(png, info, static_cast<png_uint_32>(Header().biXPelsPerMeter),
                 static_cast<png_uint_32>(Header().biYPelsPerMeter), PNG_RESOLUTION_METER);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitDepth, colourType, interlace, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

    // Zero-filled, so the one-entry tRNS below makes palette entry 0 fully transparent.
    png_byte transAlpha[256] = {};
    if (transparent >= 0) {
        const PictureColour c = TransparentColour();
        png_color_16 key{};
        key.index = static_cast<png_byte>(transparent);
        key.red = c.rgbRed;
        key.green = c.rgbGreen;
        key.blue = c.rgbBlue;
        key.gray = static_cast<png_uint_16>(transparent);
        if (moveTransparentEntry) {
            // Swapped before the palette copy below, so the file holds the moved entry at 0.
            SwapPaletteIndexes(0, static_cast<uint8_t>(transparent));
            entriesSwapped = true;
        }
        png_set_tRNS(png, info, transAlpha, 1, &key);
    }

    if (IsIndexed() && !greyRamp) {
        // Writes the important entries, or all used entries when that count is 0, and never more
        // than are used.
        const uint32_t count =
            std::min(ImportantColours() != 0 ? ImportantColours() : ColoursUsed(), ColoursUsed());
        paletteCopy = static_cast<png_color*>(std::malloc(count * sizeof(png_color)));
        if (paletteCopy == nullptr) png_error(png, "out of memory");
        const PictureColour* entries = PaletteEntries();
        for (uint32_t i = 0; i < count; ++i) {
            paletteCopy[i] = {entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue};
            // Collects each entry's alpha. When the palette carries alpha, this full list is set
            // as tRNS again over the one-entry tRNS above.
            transAlpha[i] = entries[i].rgbReserved;
        }
        png_set_PLTE(png, info, paletteCopy, static_cast<int>(count));
        if (PaletteAlpha()) png_set_tRNS(png, info, transAlpha, static_cast<int>(count), nullptr);
    }

    // Pixels that match the key's RGB get alpha 0 in this picture's own alpha plane, not just in
    // the output.
    if (BitCount() == 24 && HasAlphaPlane() && transparent >= 0) {
        const PictureColour key = TransparentColour();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const PictureColour c = ColourAtUnchecked(x, y, false);
                if (c.rgbBlue == key.rgbBlue && c.rgbGreen == key.rgbGreen &&
                    c.rgbRed == key.rgbRed)
                    SetAlphaAt(x, y, 0);
            }
    }

    // Large enough for either a copied picture row or an interleaved row with alpha.
    const size_t rowSize =
        std::max<size_t>(RowStride(), static_cast<size_t>(width) * channels * (bitDepth / 8));
    buffer = static_cast<uint8_t*>(std::calloc(rowSize, 1));
    if (buffer == nullptr) png_error(png, "out of memory");
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    // Interlaced writing needs every row handed over in each pass.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            const int r = height - 1 - y;
            uint8_t* b = buffer;
            if (HasAlphaPlane()) {
                // Builds interleaved samples per pixel: a grey level plus alpha, or red, green,
                // blue, alpha, since no png_set_bgr is set for writing.
                for (int x = width - 1; x >= 0; --x) {
                    const PictureColour c = ColourAtUnchecked(x, r, false);
                    uint8_t* p = b + static_cast<size_t>(x) * channels;
                    if (greyRamp) {
                        p[0] = c.rgbBlue;
                        p[1] = AlphaAtUnchecked(x, r);
                    } else {
                        p[0] = c.rgbRed;
                        p[1] = c.rgbGreen;
                        p[2] = c.rgbBlue;
                        p[3] = AlphaAtUnchecked(x, r);
                    }
                }
            } else {
                // Rows without alpha are copied as stored, and RGB rows have blue and red
                // exchanged.
                std::memcpy(b, RowAddress(static_cast<uint32_t>(r)),
                            std::min<size_t>(rowSize, RowStride()));
                if (colourType == PNG_COLOR_TYPE_RGB)
                    SwapRedBlue(b, static_cast<uint32_t>(rowSize));
            }
            png_write_row(png, b);
        }
    }
    std::free(buffer);
    buffer = nullptr;
    // Puts the caller's palette back before finishing.
    restorePalette();
    png_write_end(png, info);
    // The palette copy is freed only after png_write_end.
    std::free(paletteCopy);
    paletteCopy = nullptr;
    png_destroy_write_struct(&png, &info);
    return true;
}
