// TIFF files: fixtures written with the TIFF library itself for each reading path, our written
// files read back by the library's own RGBA reader and by ours, and malformed input.
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"
#include "picture/tiff.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream's default mode replaces any file already at path.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// Closes a file the test wrote through the library and gives its bytes.
Bytes closeAndRead(TIFF* tiff, const std::string& path) {
    // The handle is closed first, so the library finishes the file before it is read.
    TIFFClose(tiff);
    return readFile(path);
}

// A file made by the TIFF library: `tags` sets the fields, then each row of `rows` is written.
Bytes libraryFile(const std::function<void(TIFF*)>& tags, const std::vector<Bytes>& rows) {
    // Each fixture gets its own scratch folder, so a fixed file name is enough.
    const ScratchFolder scratch;
    const std::string path = (scratch / "fixture.tif").string();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    // If the library cannot create the file, the test fails and no bytes are returned.
    if (tiff == nullptr) return {};
    tags(tiff);
    for (size_t y = 0; y < rows.size(); ++y) {
        // The row is copied because TIFFWriteScanline takes a non-const buffer; rows stays
        // untouched.
        Bytes row = rows[y];
        // Only a negative result marks a write error.
        EXPECT_GE(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0), 0);
    }
    return closeAndRead(tiff, path);
}

// Always sets contiguous samples. Tests that want separate planes set PLANARCONFIG again
// afterwards.
void basicTags(TIFF* tiff, uint32_t width, uint32_t height, int bits, int samples,
               int photometric) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

bool decode(CPicture& picture, Bytes bytes, int formatId = IMAGE_TIF) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

Bytes encode(CPicture& picture) {
    CPictureMemFile file;
    file.OpenNew();
    if (!picture.Encode(&file, IMAGE_TIF)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// The library's view of a file we wrote: opened from a temporary copy.
struct LibraryView {
    // path is built from scratch in the initialiser list. This only works because scratch is
    // declared before path.
    explicit LibraryView(const Bytes& bytes) : path((scratch / "written.tif").string()) {
        writeFile(path, bytes);
        tiff = TIFFOpen(path.c_str(), "r");
    }
    // Closes the handle in the body, before the scratch member is destroyed.
    ~LibraryView() {
        if (tiff != nullptr) TIFFClose(tiff);
    }
    // The raster is oriented top-left, so its row 0 is the picture's top row. The final 1 makes
    // the reader stop at the first error.
    std::vector<uint32_t> Rgba(uint32_t width, uint32_t height) const {
        std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
        EXPECT_TRUE(
            TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1));
        return raster;
    }
    const ScratchFolder scratch;
    std::string path;
    TIFF* tiff = nullptr;
};

// Picture rows are bottom-up; this counts y from the top, as library rows do.
int indexFromTop(const CPicture& p, int x, int y) {
    return p.IndexAt(x, p.GetHeight() - 1 - y);
}

} // namespace

TEST(TiffRead, OneBitPhotometricsGiveTheirPalettes) {
    for (int photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
        SCOPED_TRACE(photometric);
        // A 10 x 2 file at 1 bit, so each row is two bytes with 6 padding bits. 0xA0 is 1010 0000,
        // setting x 0 and x 2; 0x40 is 0100 0000, setting x 9; row 1 is all zero.
        const Bytes file = libraryFile(
            [&](TIFF* t) {
                basicTags(t, 10, 2, 1, 1, photometric);
                // 118 and 59 pixels per centimetre.
                TIFFSetField(t, TIFFTAG_XRESOLUTION, 118.0);
                TIFFSetField(t, TIFFTAG_YRESOLUTION, 59.0);
                TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
            },
            {{0xA0, 0x40}, {0x00, 0x00}});
        CPicture p;
        ASSERT_TRUE(decode(p, file, IMAGE_ANY)) << p.LastError();
        EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_TIF));
        ASSERT_EQ(p.BitCount(), 1);
        // Indexes stay as stored. Min-is-white flips the palette instead, making entry 0 white.
        const int first = photometric == PHOTOMETRIC_MINISBLACK ? 0 : 255;
        EXPECT_EQ(p.PaletteEntry(0).rgbRed, first);
        EXPECT_EQ(p.PaletteEntry(1).rgbRed, 255 - first);
        EXPECT_EQ(indexFromTop(p, 0, 0), 1);
        EXPECT_EQ(indexFromTop(p, 1, 0), 0);
        EXPECT_EQ(indexFromTop(p, 9, 0), 1);
        EXPECT_EQ(indexFromTop(p, 9, 1), 0);
        // 118 x 2.54 = 299.7 and 59 x 2.54 = 149.9, giving 300 and 150.
        EXPECT_EQ(p.XResolution(), 300); // 118 per cm
        EXPECT_EQ(p.YResolution(), 150);
        // The codec option records the file's compression, none here.
        EXPECT_EQ(p.CodecOption(IMAGE_TIF), static_cast<uint32_t>(COMPRESSION_NONE));
    }
}

TEST(TiffRead, SixteenBitGreyRowsShareTheFinestShift) {
    // Samples are copied in native byte order, the order the library writes from.
    auto row = [](std::initializer_list<uint16_t> samples) {
        Bytes b;
        for (uint16_t s : samples) {
            b.resize(b.size() + 2);
            std::memcpy(&b[b.size() - 2], &s, 2);
        }
        return b;
    };
    const Bytes file = libraryFile(
        [](TIFF* t) {
            basicTags(t, 3, 3, 16, 1, PHOTOMETRIC_MINISBLACK);
            // Two rows per strip, so the third row is a strip of its own.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
        },
        {row({4095, 2048, 16}), row({255, 32, 17}), row({3000, 2100, 0})});
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    ASSERT_EQ(p.BitCount(), 8);
    // The largest sample, 4095, fills 12 bits, so every row shifts right by 4: 4095 >> 4 = 255 and
    // 3000 >> 4 = 187. Row 1 alone would need no shift, yet its 255 becomes 15.
    const int expected[3][3] = {{255, 128, 1}, {15, 2, 1}, {187, 131, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(indexFromTop(p, x, y), expected[y][x]) << x << "," << y;
    // The result is 8-bit with a grey palette.
    EXPECT_EQ(p.PaletteEntry(200).rgbGreen, 200);
}

TEST(TiffRead, OrientationTurnsThePicture) {
    // File rows a b c / d e f as 8-bit grey.
    auto file = [](int orientation) {
        // Builds the same two-row file each time; only the orientation tag changes.
        return libraryFile(
            [&](TIFF* t) {
                basicTags(t, 3, 2, 8, 1, PHOTOMETRIC_MINISBLACK);
                TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
            },
            {{1, 2, 3}, {4, 5, 6}});
    };
    CPicture half;
    ASSERT_TRUE(decode(half, file(ORIENTATION_BOTRIGHT))) << half.LastError();
    // Bottom-right turns the picture by half: the file's last pixel, 6, lands top left.
    const int turned[2][3] = {{6, 5, 4}, {3, 2, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(indexFromTop(half, x, y), turned[y][x]) << x << "," << y;

    CPicture right;
    ASSERT_TRUE(decode(right, file(ORIENTATION_RIGHTTOP))) << right.LastError();
    // Right-top swaps width and height, giving 2 x 3.
    ASSERT_EQ(right.GetWidth(), 2);
    ASSERT_EQ(right.GetHeight(), 3);
    // The top row is 4, 1: the file's first column read bottom to top, a clockwise turn.
    const int clockwise[3][2] = {{4, 1}, {5, 2}, {6, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(indexFromTop(right, x, y), clockwise[y][x]) << x << "," << y;
}

TEST(TiffRead, TiledPaletteFileWithPartialLastTileColumn) {
    // 20 x 18 in 16 x 16 tiles gives 2 x 2 tiles. The right tile column uses 4 of its 16 columns,
    // the bottom tile row 2 of its 16 rows.
    constexpr uint32_t kW = 20, kH = 18;
    const ScratchFolder scratch;
    const std::string path = (scratch / "tiled.tif").string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    basicTags(t, kW, kH, 8, 1, PHOTOMETRIC_PALETTE);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    // The colour map holds 16-bit levels: red i x 257, green (255 - i) x 257, blue 0.
    std::vector<uint16_t> map(3 * 256);
    for (int i = 0; i < 256; ++i) {
        map[i] = static_cast<uint16_t>(i * 257);
        map[256 + i] = static_cast<uint16_t>((255 - i) * 257);
        map[512 + i] = 0;
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    Bytes tile(16 * 16);
    for (uint32_t ty = 0; ty < kH; ty += 16)
        for (uint32_t tx = 0; tx < kW; tx += 16) {
            // Each pixel holds x * 10 + y in image coordinates. Tile parts outside the image may
            // wrap in uint8 but are not checked.
            for (uint32_t r = 0; r < 16; ++r)
                for (uint32_t c = 0; c < 16; ++c)
                    tile[r * 16 + c] = static_cast<uint8_t>((tx + c) * 10 + (ty + r));
            ASSERT_GE(TIFFWriteTile(t, tile.data(), tx, ty, 0, 0), 0);
        }
    const Bytes file = closeAndRead(t, path);

    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    ASSERT_EQ(p.BitCount(), 8);
    // The largest value checked is 19 x 10 + 17 = 207, so no checked value wraps.
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            ASSERT_EQ(indexFromTop(p, static_cast<int>(x), static_cast<int>(y)),
                      static_cast<uint8_t>(x * 10 + y))
                << x << "," << y;
    // Entry 3 holds 3 x 257 and 252 x 257, read back as 3 and 252.
    EXPECT_EQ(p.PaletteEntry(3).rgbRed, 3);
    EXPECT_EQ(p.PaletteEntry(3).rgbGreen, 252);
}

TEST(TiffRead, SeparatedAndRgbGoThroughTheRgbaReader) {
    const Bytes cmyk = libraryFile(
        [](TIFF* t) {
            // Four 8-bit inks per pixel: pixel 0 is full cyan, pixel 1 full black.
            basicTags(t, 2, 1, 8, 4, PHOTOMETRIC_SEPARATED);
            TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
        },
        {{255, 0, 0, 0, 0, 0, 0, 255}});
    CPicture p;
    ASSERT_TRUE(decode(p, cmyk)) << p.LastError();
    // Separated files come out as 24-bit colour.
    ASSERT_EQ(p.BitCount(), 24);
    const PictureColour cyan = p.ColourAt(0, 0, false), black = p.ColourAt(1, 0, false);
    // Full cyan with no black gives red 0 with green and blue at 255.
    EXPECT_EQ(cyan.rgbRed, 0);
    EXPECT_EQ(cyan.rgbGreen, 255);
    EXPECT_EQ(cyan.rgbBlue, 255);
    EXPECT_EQ(black.rgbGreen, 0);

    const Bytes rgba = libraryFile(
        [](TIFF* t) {
            // A 1 x 2 RGB file whose fourth sample is declared associated alpha.
            basicTags(t, 1, 2, 8, 4, PHOTOMETRIC_RGB);
            const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        },
        {{10, 20, 30, 40}, {50, 60, 70, 80}});
    CPicture q;
    ASSERT_TRUE(decode(q, rgba)) << q.LastError();
    ASSERT_TRUE(q.HasAlphaPlane());
    // Picture row 1 is the top, the file's first row.
    const PictureColour top = q.ColourAt(0, 1, true);
    EXPECT_EQ(top.rgbRed, 10);
    EXPECT_EQ(top.rgbBlue, 30);
    EXPECT_EQ(top.rgbReserved, 40);
}

// Strips of red, green and blue read straight into the rows give what the library's own RGBA
// reader gives, in strips of several rows, the last one short, and in any orientation.
TEST(TiffRead, RgbStripsMatchTheLibrarysRgbaReader) {
    // 7 x 5 in strips of 2 rows gives 3 strips, the last one row high.
    constexpr uint32_t kW = 7, kH = 5;
    for (uint16_t orientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTRIGHT}) {
        SCOPED_TRACE(orientation);
        std::vector<Bytes> rows;
        for (uint32_t y = 0; y < kH; ++y) {
            Bytes row;
            for (uint32_t x = 0; x < kW; ++x)
                row.insert(row.end(),
                           {static_cast<uint8_t>(x * 30 + y), static_cast<uint8_t>(y * 50),
                            static_cast<uint8_t>(255 - x * y)});
            rows.push_back(row);
        }
        const Bytes file = libraryFile(
            [&](TIFF* t) {
                basicTags(t, kW, kH, 8, 3, PHOTOMETRIC_RGB);
                TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
                TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
                // LZW with horizontal differencing, so reading must undo the prediction per strip.
                TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
                TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
            },
            rows);
        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        LibraryView view(file);
        ASSERT_NE(view.tiff, nullptr);
        const std::vector<uint32_t> raster = view.Rgba(kW, kH);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const uint32_t v = raster[y * kW + x];
                // Picture row kH - 1 - y matches raster row y, which counts from the top.
                const PictureColour c =
                    p.ColourAt(static_cast<int>(x), static_cast<int>(kH - 1 - y), false);
                ASSERT_EQ(c.rgbRed, TIFFGetR(v)) << x << "," << y;
                ASSERT_EQ(c.rgbGreen, TIFFGetG(v)) << x << "," << y;
                ASSERT_EQ(c.rgbBlue, TIFFGetB(v)) << x << "," << y;
            }
    }
}

// Colours stored beside an unassociated alpha come back as stored, for both plane layouts: the
// drawing applies the alpha itself.
TEST(TiffRead, UnassociatedAlphaKeepsTheStoredColours) {
    for (uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
        SCOPED_TRACE(planar);
        const ScratchFolder scratch;
        const std::string path = (scratch / "unassociated.tif").string();
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(t, nullptr);
        basicTags(t, 3, 1, 8, 4, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, planar);
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        // Pixel 1 has alpha 1, so multiplying by the alpha would all but erase its colour.
        const uint8_t pixels[3][4] = {{78, 141, 192, 175}, {10, 20, 30, 1}, {200, 100, 50, 255}};
        if (planar == PLANARCONFIG_CONTIG) {
            // Contiguous layout: one scanline write of all 12 bytes.
            ASSERT_GE(TIFFWriteScanline(t, const_cast<uint8_t*>(&pixels[0][0]), 0, 0), 0);
        } else {
            for (uint16_t sample = 0; sample < 4; ++sample) {
                // Separate layout: one scanline per sample plane, numbered 0 to 3.
                uint8_t plane[3] = {pixels[0][sample], pixels[1][sample], pixels[2][sample]};
                ASSERT_GE(TIFFWriteScanline(t, plane, 0, sample), 0);
            }
        }
        const Bytes file = closeAndRead(t, path);

        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        ASSERT_TRUE(p.HasAlphaPlane());
        for (int x = 0; x < 3; ++x) {
            const PictureColour c = p.ColourAt(x, 0, true);
            // The stored colours are expected unchanged, not multiplied by their alpha.
            EXPECT_EQ(c.rgbRed, pixels[x][0]) << x;
            EXPECT_EQ(c.rgbGreen, pixels[x][1]) << x;
            EXPECT_EQ(c.rgbBlue, pixels[x][2]) << x;
            EXPECT_EQ(c.rgbReserved, pixels[x][3]) << x;
        }
    }
}

// Grey and alpha stored as two planes, in strips and in tiles, 13 x 23 pixels.
TEST(TiffRead, SeparateGreyAndAlphaPlanes) {
    // 13 x 23: strips of 5 give 5 strips, the last 3 rows high. Tiles of 16 give 2 tile rows in
    // one tile column.
    constexpr uint32_t kW = 13, kH = 23;
    auto grey = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 19 + y); };
    // Stays positive over the picture: the smallest value is 255 - 12 - 154 = 89.
    auto alpha = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>(255 - x - 7 * y); };
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled);
        const ScratchFolder scratch;
        const std::string path = (scratch / "separate.tif").string();
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(t, nullptr);
        basicTags(t, kW, kH, 8, 2, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        if (tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
            Bytes tile(16 * 16);
            // Each sample's plane is written whole, grey tiles before alpha tiles. Tile columns
            // past the 13-pixel width are filled but lie outside the image.
            for (uint16_t sample = 0; sample < 2; ++sample)
                for (uint32_t ty = 0; ty < kH; ty += 16) {
                    for (uint32_t r = 0; r < 16; ++r)
                        for (uint32_t c = 0; c < 16; ++c)
                            tile[r * 16 + c] = sample == 0 ? grey(c, ty + r) : alpha(c, ty + r);
                    ASSERT_GE(TIFFWriteTile(t, tile.data(), 0, ty, 0, sample), 0);
                }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 5);
            Bytes row(kW);
            for (uint16_t sample = 0; sample < 2; ++sample)
                for (uint32_t y = 0; y < kH; ++y) {
                    for (uint32_t x = 0; x < kW; ++x)
                        row[x] = sample == 0 ? grey(x, y) : alpha(x, y);
                    ASSERT_GE(TIFFWriteScanline(t, row.data(), y, sample), 0);
                }
        }
        const Bytes file = closeAndRead(t, path);

        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 8);
        ASSERT_TRUE(p.HasAlphaPlane());
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                // y counts from the top, picture rows from the bottom.
                const int row = static_cast<int>(kH - 1 - y);
                ASSERT_EQ(p.IndexAt(static_cast<int>(x), row), grey(x, y)) << x << "," << y;
                ASSERT_EQ(p.AlphaAt(static_cast<int>(x), row), alpha(x, y)) << x << "," << y;
            }
    }
}

// Colour maps written as v << 8 and as v x 257 both round to the nearest of 256 levels.
TEST(TiffRead, ColourMapRoundsToNearestLevel) {
    // Each pair is a map level and the expected 8-bit entry. 255 << 8 = 65280 is 254.0 x 257,
    // giving 254; 1 << 8 = 256 is nearest 1 x 257; 128 << 8 = 32768 is 127.5 x 257 and gives 128.
    const std::vector<std::pair<uint16_t, uint8_t>> levels = {
        {1 << 8, 1}, {100 << 8, 100},  {128 << 8, 128}, {255 << 8, 254},
        {257, 1},    {100 * 257, 100}, {65535, 255},    {0, 0}};
    const Bytes file = libraryFile(
        [&](TIFF* t) {
            basicTags(t, 8, 1, 8, 1, PHOTOMETRIC_PALETTE);
            std::vector<uint16_t> map(3 * 256, 0);
            for (size_t i = 0; i < levels.size(); ++i) {
                map[i] = levels[i].first;
                // Green takes the levels in reverse, so each entry checks two different values.
                map[256 + i] = levels[levels.size() - 1 - i].first;
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
        },
        {{0, 1, 2, 3, 4, 5, 6, 7}});
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(p.PaletteEntry(static_cast<uint8_t>(i)).rgbRed, levels[i].second) << i;
        EXPECT_EQ(p.PaletteEntry(static_cast<uint8_t>(i)).rgbGreen,
                  levels[levels.size() - 1 - i].second)
            << i;
    }
}

TEST(TiffRead, GreyAlphaPairsAndCieLab) {
    // Two 8-bit samples per pixel, with no extra-samples tag.
    const Bytes pairs = libraryFile(
        [](TIFF* t) { basicTags(t, 2, 1, 8, 2, PHOTOMETRIC_MINISBLACK); }, {{10, 200, 30, 40}});
    CPicture grey;
    ASSERT_TRUE(decode(grey, pairs)) << grey.LastError();
    ASSERT_EQ(grey.BitCount(), 8);
    // Even without the tag, the second sample becomes the alpha plane.
    ASSERT_TRUE(grey.HasAlphaPlane());
    EXPECT_EQ(grey.IndexAt(0, 0), 10);
    EXPECT_EQ(grey.AlphaAt(0, 0), 200);
    EXPECT_EQ(grey.IndexAt(1, 0), 30);
    EXPECT_EQ(grey.AlphaAt(1, 0), 40);

    // L = 0 is near black (the conversion has no linear toe); L = 100 with a = b = 0 is white (to
    // within the truncation of 255 x 1.0); a = +127 at mid lightness is a strong red.
    const Bytes lab = libraryFile([](TIFF* t) { basicTags(t, 3, 1, 8, 3, PHOTOMETRIC_CIELAB); },
                                  {{0, 0, 0, 255, 0, 0, 128, 127, 0}});
    // In 8-bit Lab, L 0..255 stands for 0..100 and a and b are signed. Pixel 1 has L 255; pixel 2
    // has L 128 with a 127.
    CPicture colour;
    ASSERT_TRUE(decode(colour, lab)) << colour.LastError();
    ASSERT_EQ(colour.BitCount(), 24);
    const PictureColour black = colour.ColourAt(0, 0, false);
    const PictureColour white = colour.ColourAt(1, 0, false);
    const PictureColour red = colour.ColourAt(2, 0, false);
    EXPECT_LE(std::max({black.rgbRed, black.rgbGreen, black.rgbBlue}), 10);
    EXPECT_GE(white.rgbRed, 254);
    EXPECT_GE(white.rgbGreen, 254);
    EXPECT_GE(white.rgbBlue, 254);
    EXPECT_GT(red.rgbRed, 200);
    EXPECT_LT(red.rgbGreen, 60);
}

TEST(TiffRead, PagesSizeQueryAndMalformedFiles) {
    const Bytes file = libraryFile(
        [](TIFF* t) { basicTags(t, 3, 2, 8, 1, PHOTOMETRIC_MINISBLACK); }, {{1, 2, 3}, {4, 5, 6}});
    CPicture page2;
    // Frame 1 is the second page, which this one-page file does not have.
    page2.SetFrameNumber(1);
    EXPECT_FALSE(decode(page2, file));
    EXPECT_STREQ(page2.LastError(), "Error: page not present in TIFF file");
    // The page count is filled in even when the page is missing.
    EXPECT_EQ(page2.FrameCount(), 1);

    // The 3 x 2 size is what the size-only read must report.
    expectSizeOnlyAndCancel(file, IMAGE_TIF, 3, 2);

    CPicture text;
    EXPECT_FALSE(decode(text, Bytes{'h', 'e', 'l', 'l', 'o', ' ', 't', 'i', 'f', 'f'}));
    EXPECT_STREQ(text.LastError(), "Error encountered while opening TIFF file");

    // Truncations and single-byte mutations of a small file never crash or over-read.
    for (size_t n = 0; n < file.size(); ++n) {
        CPicture p;
        decode(p, Bytes(file.begin(), file.begin() + static_cast<long>(n)));
        Bytes mutated = file;
        // XOR with 0xFF flips every bit of byte n.
        mutated[n] ^= 0xFF;
        CPicture q;
        decode(q, mutated);
    }
}

TEST(TiffWrite, TrueColourPageIsJpegRgbWithStripsOfEight) {
    // 33 x 21 is not a multiple of 8 either way, so the last strip and the right-hand blocks are
    // partial.
    CPicture p(33, 21, 24, IMAGE_ANY);
    p.SetXResolution(150);
    p.SetYResolution(150);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            p.SetColourAt(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 12), 90, 0},
                          false);
    const Bytes bytes = encode(p);
    ASSERT_FALSE(bytes.empty()) << p.LastError();
    LibraryView view(bytes);
    ASSERT_NE(view.tiff, nullptr);
    // A single picture gives one directory.
    EXPECT_EQ(TIFFNumberOfDirectories(view.tiff), 1u);
    uint16_t photometric = 0, compression = 0, unit = 0;
    uint32_t rowsPerStrip = 0;
    float xResolution = 0;
    char* pageName = nullptr;
    TIFFGetField(view.tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(view.tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(view.tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(view.tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(view.tiff, TIFFTAG_XRESOLUTION, &xResolution);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(compression, COMPRESSION_JPEG);
    // JPEG codes bands of 8 rows, so each strip is a whole number of bands.
    EXPECT_EQ(rowsPerStrip % 8, 0u);
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(xResolution, 150);
    // A single page carries no page name; TIFFGetField gives 0 for an absent tag.
    EXPECT_EQ(TIFFGetField(view.tiff, TIFFTAG_PAGENAME, &pageName), 0);

    const std::vector<uint32_t> raster = view.Rgba(33, 21);
    CPicture back;
    ASSERT_TRUE(decode(back, bytes)) << back.LastError();
    EXPECT_EQ(back.CodecOption(IMAGE_TIF), static_cast<uint32_t>(COMPRESSION_JPEG));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x) {
            const PictureColour c = p.ColourAt(x, 20 - y, false);
            const uint32_t v = raster[static_cast<size_t>(y) * 33 + x];
            // A tolerance of 12 levels allows for JPEG loss.
            EXPECT_NEAR(static_cast<int>(TIFFGetR(v)), c.rgbRed, 12) << x << "," << y;
            EXPECT_NEAR(static_cast<int>(TIFFGetG(v)), c.rgbGreen, 12) << x << "," << y;
            // Our own decoder's blue is held to the same tolerance.
            EXPECT_NEAR(back.ColourAt(x, 20 - y, false).rgbBlue, c.rgbBlue, 12);
        }
}

TEST(TiffWrite, PaletteGreyOneBitAndAlphaPicturesRoundTrip) {
    struct Case {
        int bits;
        bool grey, alpha;
        uint16_t photometric, compression;
    };
    // Each case gives the bit count, whether the palette is grey, whether an alpha plane is added,
    // and the photometric and compression the file should carry.
    const Case cases[] = {
        {1, false, false, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4},
        {4, false, false, PHOTOMETRIC_PALETTE, COMPRESSION_LZW},
        {8, true, false, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW},
        {8, false, false, PHOTOMETRIC_PALETTE, COMPRESSION_LZW},
        {24, false, true, PHOTOMETRIC_RGB, COMPRESSION_LZW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        CPicture p(19, 7, c.bits, IMAGE_ANY);
        if (c.grey) {
            p.MakeGreyPalette();
        } else {
            // A 1-bit picture with black first must be written inverted (min-is-white).
            for (uint32_t i = 0; i < p.ColoursUsed(); ++i) {
                // Levels are evenly spread: 0 and 255 for 1 bit, steps of 17 for 4 bits, steps of
                // 1 for 8 bits.
                const auto level = static_cast<uint8_t>(i * 255 / (p.ColoursUsed() - 1));
                // Green is i x 3 except at 1 bit. This keeps the larger palettes from being grey,
                // while the 1-bit palette stays black then white.
                const auto green = c.bits == 1 ? level : static_cast<uint8_t>(i * 3);
                p.SetPaletteEntry(static_cast<uint8_t>(i), level, green, level, 0);
            }
        }
        if (c.alpha) {
            ASSERT_TRUE(p.CreateAlphaPlane());
        }
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 19; ++x) {
                // Indexed pictures get (x + 3y) modulo the palette size. The colour case gets blue
                // 80, green 160, red 240 and alpha x * 10, up to 180.
                if (p.IsIndexed())
                    p.SetIndexAt(x, y, static_cast<uint8_t>((x + 3 * y) % p.ColoursUsed()));
                else
                    p.SetColourAt(x, y, {80, 160, 240, static_cast<uint8_t>(x * 10)}, true);
            }
        const Bytes bytes = encode(p);
        ASSERT_FALSE(bytes.empty()) << p.LastError();
        LibraryView view(bytes);
        ASSERT_NE(view.tiff, nullptr);
        uint16_t photometric = 0, compression = 0;
        TIFFGetField(view.tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(view.tiff, TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(photometric, c.photometric);
        EXPECT_EQ(compression, c.compression);
        // The library's RGBA reader multiplies colours by an unassociated alpha.
        const std::vector<uint32_t> raster = view.Rgba(19, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 19; ++x) {
                const PictureColour expected = p.ColourAt(x, 6 - y, true);
                const uint32_t v = raster[static_cast<size_t>(y) * 19 + x];
                // For example, x 5 gives alpha 50, so red becomes 240 x 50 / 255 = 47.
                const int a = c.alpha ? x * 10 : 255;
                ASSERT_NEAR(static_cast<int>(TIFFGetR(v)), expected.rgbRed * a / 255, 1)
                    << x << "," << y;
                ASSERT_NEAR(static_cast<int>(TIFFGetB(v)), expected.rgbBlue * a / 255, 1)
                    << x << "," << y;
                ASSERT_EQ(static_cast<int>(TIFFGetA(v)), a);
            }
        CPicture back;
        ASSERT_TRUE(decode(back, bytes)) << back.LastError();
        ASSERT_EQ(back.HasAlphaPlane(), c.alpha);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 19; ++x) {
                const PictureColour a = p.ColourAt(x, y, true), b = back.ColourAt(x, y, true);
                ASSERT_EQ(a.rgbRed, b.rgbRed) << x << "," << y;
                ASSERT_EQ(a.rgbGreen, b.rgbGreen) << x << "," << y;
                if (c.alpha) {
                    ASSERT_EQ(a.rgbReserved, b.rgbReserved) << x << "," << y;
                }
            }
        // The picture written is left as it was.
        EXPECT_EQ(p.PaletteEntry(0).rgbRed, 0);
    }
}

// An alpha plane is written as an unassociated extra sample and never JPEG-compressed, even when
// JPEG is asked for.
TEST(TiffWrite, AlphaIsAnUnassociatedExtraSample) {
    struct Case {
        int bits;
        uint32_t compressionAsked;
        uint16_t samples, compression;
    };
    // Compression 0 gives LZW; JPEG asked with alpha falls back to LZW; grey with alpha has 2
    // samples; asking for none stays uncompressed.
    const Case cases[] = {
        {24, 0, 4, COMPRESSION_LZW},
        {24, COMPRESSION_JPEG, 4, COMPRESSION_LZW},
        {8, 0, 2, COMPRESSION_LZW},
        {24, COMPRESSION_NONE, 4, COMPRESSION_NONE},
    };
    for (const Case& c : cases) {
        // The trace label combines the bit count and the compression asked for.
        SCOPED_TRACE(c.bits * 1000 + static_cast<int>(c.compressionAsked));
        CPicture p(5, 3, c.bits, IMAGE_ANY);
        // Indexed pictures get a grey palette, so 8 bits plus alpha is grey with alpha.
        if (p.IsIndexed()) p.MakeGreyPalette();
        ASSERT_TRUE(p.CreateAlphaPlane());
        p.SetAlphaAt(1, 1, 90);
        p.SetCodecOption(c.compressionAsked, IMAGE_TIF);
        const Bytes bytes = encode(p);
        ASSERT_FALSE(bytes.empty()) << p.LastError();
        LibraryView view(bytes);
        ASSERT_NE(view.tiff, nullptr);
        uint16_t samples = 0, compression = 0, extraCount = 0;
        uint16_t* extra = nullptr;
        TIFFGetField(view.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(view.tiff, TIFFTAG_COMPRESSION, &compression);
        ASSERT_TRUE(TIFFGetField(view.tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra));
        EXPECT_EQ(samples, c.samples);
        EXPECT_EQ(compression, c.compression);
        ASSERT_EQ(extraCount, 1);
        EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
        CPicture back;
        ASSERT_TRUE(decode(back, bytes)) << back.LastError();
        EXPECT_EQ(back.AlphaAt(1, 1), 90);
    }
}

TEST(TiffWrite, AppendedPagesAndRefusals) {
    CPictureTIF writer;
    CPicture a(4, 3, 8, IMAGE_ANY), b(5, 2, 8, IMAGE_ANY), c(6, 1, 8, IMAGE_ANY);
    CPictureMemFile file;
    file.OpenNew();
    CPicture* pages[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        pages[i]->MakeGreyPalette();
        pages[i]->Clear(static_cast<uint8_t>(10 * (i + 1)));
        // Ghost gets each page before Encode on the same writer and stream. The flag is true for
        // the first two pages and false for the last, and the stream ends with three directories.
        writer.Ghost(pages[i]);
        ASSERT_TRUE(writer.Encode(&file, i < 2)) << writer.LastError();
    }
    const uint8_t* data = file.Buffer(false);
    const Bytes bytes(data, data + file.Size());
    LibraryView view(bytes);
    ASSERT_NE(view.tiff, nullptr);
    ASSERT_EQ(TIFFNumberOfDirectories(view.tiff), 3u);
    // Directory 1 is the second page, named "Page 2".
    ASSERT_TRUE(TIFFSetDirectory(view.tiff, 1));
    char* pageName = nullptr;
    ASSERT_TRUE(TIFFGetField(view.tiff, TIFFTAG_PAGENAME, &pageName));
    EXPECT_STREQ(pageName, "Page 2");

    CPicture third;
    third.SetFrameNumber(2);
    ASSERT_TRUE(decode(third, bytes)) << third.LastError();
    EXPECT_EQ(third.FrameCount(), 3);
    EXPECT_EQ(third.GetWidth(), 6);
    // The third page was cleared to 10 x 3 = 30.
    EXPECT_EQ(third.IndexAt(5, 0), 30);

    CPicture empty;
    CPictureMemFile target;
    target.OpenNew();
    EXPECT_FALSE(empty.Encode(&target, IMAGE_TIF));
    EXPECT_STREQ(empty.LastError(), "null image!!!");
    // A null stream is refused with its own text.
    EXPECT_FALSE(a.Encode(nullptr, IMAGE_TIF));
    EXPECT_STREQ(a.LastError(), "null file handler");
}
