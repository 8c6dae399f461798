// Bitmap files: fixtures written by an independent script (make_bmp_fixtures.py), files written
// and read by Qt, malformed input, and the loading and saving dispatch around the reader.
#include "picture/bmp.h"
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"
#include "testsupport/scratch_folder.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixture formulas of make_bmp_fixtures.py; y counts from the top row.
constexpr int kW = 5, kH = 3;

// Palette formulas: 1-bit pictures use two fixed colours, and 4- and 8-bit pictures use ramps in
// i. Fields run blue, green, red, reserved, so entry 0 of a 1-bit palette is blue 30, green 20,
// red 10.
PictureColour paletteEntry(int bits, int i) {
    if (bits == 1) return i == 0 ? PictureColour{30, 20, 10, 0} : PictureColour{220, 210, 200, 0};
    if (bits == 4)
        return {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16),
                static_cast<uint8_t>(i * 7), 0};
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 0};
}

// For 4 bits, x = 2 and y = 1 give index 5; for 8 bits, x = 4 and y = 2 give (160 + 14) & 255 =
// 174.
int indexAt(int bits, int x, int y) {
    if (bits == 1) return (x + y) & 1;
    if (bits == 4) return (x + 3 * y) % 16;
    return (x * 40 + y * 7) & 255;
}

// With x up to 4 and y up to 2, every channel fits in a byte: (4, 2) gives blue 201, green 162,
// red 143.
PictureColour rgbAt(int x, int y) {
    return {static_cast<uint8_t>(x * 50 + 1), static_cast<uint8_t>(y * 80 + 2),
            static_cast<uint8_t>(x * 20 + y * 30 + 3), 0};
}

std::string fixture(const char* name) {
    return std::string(LETTORA_TEST_DATA) + "data/" + name;
}

// Reads the whole file; a missing file gives an empty vector.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Decodes bytes from memory with the given format id.
bool decode(CPicture& picture, std::vector<uint8_t> bytes, int formatId = IMAGE_BMP) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Writes little-endian, the byte order of every bitmap header field.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap file with a 40-byte header, a palette of `colours` entries and the given pixel bytes.
std::vector<uint8_t> bmpFile(int width, int height, int bits, uint32_t compression,
                             uint32_t colours, const std::vector<uint8_t>& pixels) {
    // A 14-byte file header and a 40-byte info header come first, then 4 bytes per palette entry;
    // 256 colours put the pixels at offset 1078.
    const std::size_t pixelsAt = 54 + colours * 4;
    std::vector<uint8_t> b(pixelsAt + pixels.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    // Offsets used: 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes, 28 bits per
    // pixel, 30 compression, 46 colours used. The image size at 34 stays 0.
    put32(b, 10, static_cast<uint32_t>(pixelsAt));
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(width));
    put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    put32(b, 30, compression);
    put32(b, 46, colours);
    for (uint32_t i = 0; i < colours; ++i)
        b[54 + 4 * i] = static_cast<uint8_t>(i); // blue = i
    std::copy(pixels.begin(), pixels.end(), b.begin() + static_cast<std::ptrdiff_t>(pixelsAt));
    // The file size is written last, once the vector holds everything.
    put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// Ignores the reserved byte, which these tests also use for alpha.
bool sameRgb(PictureColour a, PictureColour b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

} // namespace

// Every indexed form of the same 5 by 3 picture must give the same palette and indices. Rows are
// compared as kH - 1 - y because the picture keeps the bottom row at y = 0, while the formulas
// count from the top.
TEST(BmpRead, IndexedFixturesReadPixelExact) {
    struct Case {
        const char* file;
        int bits;
    };
    for (const Case& c :
         {Case{"plain1.bmp", 1}, Case{"plain4.bmp", 4}, Case{"plain8.bmp", 8}, Case{"rle8.bmp", 8},
          Case{"rle4.bmp", 4}, Case{"headerless8.bmp", 8}, Case{"os2_core8.bmp", 8},
          Case{"colours1000.bmp", 8}, Case{"v4_colours16.bmp", 4}, Case{"v5_colours256.bmp", 8},
          Case{"v5_rle8_colours256.bmp", 8}}) {
        SCOPED_TRACE(c.file);
        CPicture p;
        ASSERT_TRUE(p.LoadFile(fixture(c.file).c_str(), IMAGE_ANY)) << p.LastError();
        EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_BMP));
        ASSERT_EQ(p.GetWidth(), kW);
        ASSERT_EQ(p.GetHeight(), kH);
        EXPECT_EQ(p.BitCount(), c.bits);
        ASSERT_EQ(p.ColoursUsed(), 1u << c.bits);
        for (int i = 0; i < (1 << c.bits); ++i) {
            const PictureColour e = p.PaletteEntry(static_cast<uint8_t>(i));
            ASSERT_TRUE(sameRgb(e, paletteEntry(c.bits, i))) << "entry " << i;
            // The palette's reserved bytes must read as 0 whatever header the file has.
            ASSERT_EQ(e.rgbReserved, 0);
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(p.IndexAt(x, kH - 1 - y), indexAt(c.bits, x, y)) << x << "," << y;
    }
}

TEST(BmpRead, TrueColourFixturesReadPixelExact) {
    struct Case {
        const char* file;
        int alpha; // -1 no alpha plane, -2 opaque plane, else alpha = x * 60 + y
    };
    for (const Case& c : {Case{"rgb24.bmp", -1}, Case{"rgb24_topdown.bmp", -1},
                          Case{"rgb32_alpha.bmp", 0}, Case{"rgb32_noalpha.bmp", -2}}) {
        SCOPED_TRACE(c.file);
        CPicture p;
        ASSERT_TRUE(p.LoadFile(fixture(c.file).c_str(), IMAGE_BMP)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 24);
        ASSERT_EQ(p.GetHeight(), kH);
        // Only the 24-bit files are expected to have no alpha plane. rgb32_noalpha.bmp is expected
        // to get a plane of 255 everywhere, and rgb32_alpha.bmp one following x * 60 + y.
        EXPECT_EQ(p.HasAlphaPlane(), c.alpha != -1);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                ASSERT_TRUE(sameRgb(p.ColourAt(x, kH - 1 - y, false), rgbAt(x, y)))
                    << x << "," << y;
                if (c.alpha == -2) {
                    ASSERT_EQ(p.AlphaAt(x, kH - 1 - y), 255);
                } else if (c.alpha == 0) {
                    ASSERT_EQ(p.AlphaAt(x, kH - 1 - y), x * 60 + y);
                }
            }
    }
}

TEST(BmpRead, SixteenBitMasksExpandPerChannel) {
    for (const char* file : {"rgb16.bmp", "rgb16_565.bmp"}) {
        SCOPED_TRACE(file);
        CPicture p;
        ASSERT_TRUE(p.LoadFile(fixture(file).c_str(), IMAGE_ANY)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 24);
        // Each 5-bit field is expected to be shifted left by 3 with zero low bits, so 31 becomes
        // 248.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const PictureColour c = p.ColourAt(x, kH - 1 - y, false);
                ASSERT_EQ(c.rgbRed, ((x * 7 + y) & 31) << 3);
                ASSERT_EQ(c.rgbGreen, ((x + y * 9) & 31) << 3);
                ASSERT_EQ(c.rgbBlue, ((x * 3 + y * 5 + 1) & 31) << 3);
            }
    }
    // The default 5-5-5 white word.
    CPicture white;
    // With compression 0 and 16 bits, the word 0x7FFF (bytes FF 7F) sets all three 5-bit fields to
    // 31.
    ASSERT_TRUE(decode(white, bmpFile(1, 1, 16, 0, 0, {0xFF, 0x7F, 0, 0})));
    EXPECT_TRUE(sameRgb(white.ColourAt(0, 0, false), {248, 248, 248, 0}));
}

TEST(BmpRead, QtWrittenFilesReadPixelExact) {
    // Qt converts this source to each depth under test. The expected colours are read back from
    // the converted image, so Qt's own quantisation does not affect the result.
    QImage source(7, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, qRgba(x * 30, y * 60, x * y * 9, 40 + x * 20));
    struct Case {
        QImage::Format format;
        const char* name;
        int fileBits;
    };
    for (const Case& c :
         {Case{QImage::Format_Mono, "mono", 1}, Case{QImage::Format_Indexed8, "index8", 8},
          Case{QImage::Format_RGB32, "rgb32", 24}}) { // Qt writes no other depths
        SCOPED_TRACE(c.name);
        const QImage image = source.convertToFormat(c.format);
        const ScratchFolder scratch;
        const std::string path = (scratch / (std::string(c.name) + ".bmp")).string();
        ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        // Byte 28 holds the bit count, confirming that Qt wrote the depth under test; RGB32 is
        // saved as 24 bits.
        ASSERT_EQ(readFile(path)[28], c.fileBits);
        CPicture p;
        ASSERT_TRUE(p.LoadFile(path.c_str(), IMAGE_ANY)) << p.LastError();
        ASSERT_EQ(p.GetWidth(), 7);
        ASSERT_EQ(p.GetHeight(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x) {
                const QRgb expected = image.pixel(x, y);
                const PictureColour got = p.ColourAt(x, 3 - y, false);
                ASSERT_EQ(got.rgbRed, qRed(expected)) << x << "," << y;
                ASSERT_EQ(got.rgbGreen, qGreen(expected));
                ASSERT_EQ(got.rgbBlue, qBlue(expected));
            }
    }
}

TEST(BmpWrite, FilesWeWriteReadBackInQt) {
    struct Case {
        int bits;
        bool alpha;
    };
    for (const Case& c :
         {Case{1, false}, Case{4, false}, Case{8, false}, Case{24, false}, Case{24, true}}) {
        SCOPED_TRACE(testing::Message() << c.bits << (c.alpha ? " with alpha" : ""));
        // One picture per depth, with any palette filled by formula, and an alpha plane in the
        // last case.
        CPicture p(9, 5, c.bits, IMAGE_BMP);
        for (uint32_t i = 0; i < p.ColoursUsed(); ++i)
            p.SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7),
                              static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 13), 0);
        if (c.alpha) p.CreateAlphaPlane();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                if (p.IsIndexed())
                    p.SetIndexAt(x, y, static_cast<uint8_t>((x * 3 + y) % p.ColoursUsed()));
                else
                    p.SetColourAt(
                        x, y, {uint8_t(x * 25), uint8_t(y * 50), uint8_t(x + y), uint8_t(x * 28)},
                        true);
            }
        const ScratchFolder scratch;
        const std::string path = (scratch / "written.bmp").string();
        ASSERT_TRUE(p.SaveFile(path.c_str(), IMAGE_BMP)) << p.LastError();
        const std::vector<uint8_t> bytes = readFile(path);
        // A picture with an alpha plane is written with 32 bits per pixel.
        ASSERT_EQ(bytes[28], c.alpha ? 32 : c.bits);
        const QImage image(QString::fromStdString(path), "BMP");
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), 9);
        ASSERT_EQ(image.height(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                // The picture's y counts from the bottom and Qt's from the top, hence 4 - y.
                const PictureColour want = p.ColourAt(x, 4 - y, true);
                const QRgb got = image.pixel(x, y);
                ASSERT_EQ(qRed(got), want.rgbRed) << x << "," << y;
                ASSERT_EQ(qGreen(got), want.rgbGreen);
                ASSERT_EQ(qBlue(got), want.rgbBlue);
                if (c.alpha) { // Qt ignores a fourth byte of plain 32-bit rows: read it raw
                    // With no palette the pixels start at 54. Rows are 9 * 4 = 36 bytes with no
                    // padding, bottom row first, and alpha is the fourth byte of each pixel.
                    ASSERT_EQ(bytes[54 + ((4 - y) * 9 + x) * 4 + 3], want.rgbReserved);
                }
            }
    }
}

TEST(BmpWrite, SizesOffsetsAndAlphaRoundTrip) {
    struct Case {
        int width, height;
        size_t fileSize;
    };
    // 24-bit rows are padded to 4 bytes. A 1-pixel row of 3 bytes takes 4, giving 54 + 4 = 58; a
    // 2-pixel row of 6 bytes takes 8, giving 54 + 16 = 70.
    for (const Case& c : {Case{1, 1, 58}, Case{2, 2, 70}}) {
        CPicture p(c.width, c.height, 24, IMAGE_BMP);
        CPictureMemFile out;
        ASSERT_TRUE(out.OpenNew());
        ASSERT_TRUE(p.Encode(&out, IMAGE_BMP));
        ASSERT_EQ(static_cast<size_t>(out.Size()), c.fileSize);
        const uint8_t* b = out.Buffer(false);
        EXPECT_EQ(b[2] | (b[3] << 8), static_cast<int>(c.fileSize));
        EXPECT_EQ(b[10], 54);
    }
    CPicture p(3, 2, 24, IMAGE_BMP);
    p.CreateAlphaPlane();
    p.SetColourAt(1, 1, {10, 20, 30, 77}, true);
    CPictureMemFile out;
    ASSERT_TRUE(out.OpenNew());
    ASSERT_TRUE(p.Encode(&out, IMAGE_BMP));
    // With alpha, 32-bit rows need no padding, so the size is 54 + 3 * 2 * 4 = 78.
    EXPECT_EQ(out.Size(), 54 + 3 * 2 * 4);
    EXPECT_EQ(out.Buffer(false)[10], 54);
    CPicture back;
    // Rewinds the stream, because encoding left the position at the end.
    out.Seek(0, 0);
    ASSERT_TRUE(back.Decode(&out, IMAGE_ANY));
    EXPECT_TRUE(back.HasAlphaPlane());
    EXPECT_EQ(back.AlphaAt(1, 1), 77);
    // Pixels never given an alpha value are expected to read back as 255.
    EXPECT_EQ(back.AlphaAt(0, 0), 255);
    EXPECT_TRUE(sameRgb(back.ColourAt(1, 1, false), {10, 20, 30, 0}));
}

TEST(BmpRead, RunLengthDataStaysInsideItsRow) {
    // 4 x 3 pixels, 8 bits: a run longer than the row, a delta past the last row and a literal
    // past the row end. Nothing may spill into the next row or outside the picture.
    const std::vector<uint8_t> rle8 = {
        200, 7, 0, 0,        // row 0: 7 7 7 7, the rest of the run dropped
        0,   3, 1, 2,  3, 0, // row 1: literal 1 2 3 and its pad byte
        0,   2, 0, 1,  5, 9, // one row up, same column: 9, the rest dropped
        0,   2, 0, 90, 5, 5, // far above the top: nothing written
        0,   1};
    CPicture p;
    // Compression 1 is RLE8. After a 0 byte, 0 ends a line, 1 ends the picture, 2 moves by the
    // next two bytes, and higher counts start a literal run.
    ASSERT_TRUE(decode(p, bmpFile(4, 3, 8, 1, 256, rle8))) << p.LastError();
    const int expected[3][4] = {{7, 7, 7, 7}, {1, 2, 3, 0}, {0, 0, 0, 9}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.IndexAt(x, y), expected[y][x]) << x << "," << y;

    // RLE4: a run of 9 pixels on a 5-pixel row, then an odd literal of 3 on the next row.
    const std::vector<uint8_t> rle4 = {9, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 0, 1};
    CPicture q;
    // Compression 2 is RLE4.
    ASSERT_TRUE(decode(q, bmpFile(5, 3, 4, 2, 16, rle4))) << q.LastError();
    const int expected4[3][5] = {{1, 2, 1, 2, 1}, {3, 4, 5, 0, 0}, {0, 0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(q.IndexAt(x, y), expected4[y][x]) << x << "," << y;
}

TEST(BmpRead, BadFieldsFailWithTheirTexts) {
    const std::vector<uint8_t> pixels(64, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Each case builds a file with one bad field and names the error text the reader must leave.
    std::vector<Case> cases = {
        {"width 0", bmpFile(0, 2, 24, 0, 0, pixels),
         "CPicture::Create : width and height must be greater than zero"},
        {"negative width", bmpFile(-4, 2, 24, 0, 0, pixels), "PICTURE_MAX_MEMORY exceeded"},
        {"height INT_MIN", bmpFile(4, INT_MIN, 24, 0, 0, pixels), "Error reading BMP info"},
        {"huge", bmpFile(100000, 100000, 24, 0, 0, pixels), "PICTURE_MAX_MEMORY exceeded"},
        // Image size 0 is computed from width and height: no 64-bit overflow on the way.
        {"INT_MIN wide", bmpFile(INT_MIN, -1500000000, 32, 0, 0, pixels),
         "PICTURE_MAX_MEMORY exceeded"},
        {"24 bits RLE8", bmpFile(2, 2, 24, 1, 0, pixels), "unknown compression"},
        {"32 bits RLE4", bmpFile(2, 2, 32, 2, 0, pixels), "unknown compression"},
        {"8 bits bit fields", bmpFile(2, 2, 8, 3, 256, pixels), "compression type not supported"},
        {"4 bits RLE8", bmpFile(2, 2, 4, 1, 16, pixels), "compression type not supported"},
        {"short", {'B', 'M', 0, 0}, "Not a BMP"},
    };
    auto cut = bmpFile(2, 2, 24, 0, 0, {});
    // Cuts the file inside the 40-byte info header.
    cut.resize(30);
    cases.push_back({"header cut short", cut, "Error reading BMP info"});
    auto v5 = readFile(fixture("v5_size0.bmp"));
    cases.push_back({"v5 with image size 0", v5, "Error reading BMP info"});
    // Long headers take a stated palette only when it fits the bit depth and the file.
    auto v5colours = readFile(fixture("v5_colours256.bmp"));
    // Offset 14 + 32 is the info header's colours-used field.
    put32(v5colours, 14 + 32, 257);
    cases.push_back({"v5 with 257 colours of 8 bits", v5colours, "Error reading BMP info"});
    auto v5cut = readFile(fixture("v5_colours256.bmp"));
    // The file keeps the 124-byte version 5 header and 255 palette entries, one short of the 256
    // it states.
    v5cut.resize(14 + 124 + 4 * 255);
    cases.push_back({"v5 palette cut short", v5cut, "Error reading BMP info"});
    auto bigHeader = bmpFile(2, 2, 24, 0, 0, pixels);
    put32(bigHeader, 14, 0xFFFFFFF0); // an unknown header size far beyond the file
    cases.push_back({"header size", bigHeader, "Error reading BMP info"});
    for (Case& c : cases) {
        CPicture p;
        EXPECT_FALSE(decode(p, c.bytes)) << c.what;
        EXPECT_STREQ(p.LastError(), c.error) << c.what;
    }
    // Colours used of four billion with no file header: skipped in one step, pixels read as far
    // as the file goes.
    auto headerless = bmpFile(2, 2, 8, 0, 0, pixels);
    // Dropping the 14-byte file header leaves a headerless bitmap, in which offset 32 is colours
    // used.
    headerless.erase(headerless.begin(), headerless.begin() + 14);
    put32(headerless, 32, 0xFFFFFFFF);
    CPicture p;
    EXPECT_TRUE(decode(p, headerless));
    // The palette is expected to be capped at 256 entries for 8 bits.
    EXPECT_EQ(p.ColoursUsed(), 256u);
}

TEST(BmpRead, EveryTruncationOfEveryFixtureIsSafe) {
    for (const char* file : {"plain1.bmp", "plain4.bmp", "rle8.bmp", "rle4.bmp", "rgb16_565.bmp",
                             "rgb24_topdown.bmp", "rgb32_alpha.bmp", "os2_core8.bmp"}) {
        const std::vector<uint8_t> whole = readFile(fixture(file));
        ASSERT_FALSE(whole.empty()) << file;
        // Decodes every prefix of each file, from empty up to one byte short of the whole.
        for (size_t n = 0; n < whole.size(); ++n) {
            CPicture p;
            const bool ok =
                decode(p, std::vector<uint8_t>(whole.begin(), whole.begin() + n), IMAGE_ANY);
            // Below 14 bytes not even the file header fits, so no format claims the bytes.
            if (n < 14) {
                EXPECT_FALSE(ok) << file << " cut at " << n;
                EXPECT_STREQ(p.LastError(), "Decode: Unknown or wrong format");
            } else if (ok) {
                EXPECT_TRUE(p.IsValid()); // whatever was read is a whole picture
            }
        }
    }
}

TEST(BmpRead, SizeOnlyAndCancel) {
    const std::vector<uint8_t> bytes = readFile(fixture("rgb24.bmp"));
    CPicture p(2, 2, 8, IMAGE_BMP);
    // An escape of -1 is expected to ask for the size only. The decode succeeds with width, height
    // and format set, but the picture holds no pixels.
    p.SetEscape(-1);
    ASSERT_TRUE(decode(p, bytes, IMAGE_ANY));
    EXPECT_EQ(p.GetWidth(), kW);
    EXPECT_EQ(p.GetHeight(), kH);
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_BMP));
    EXPECT_FALSE(p.IsValid());
    EXPECT_STREQ(p.LastError(), "output dimensions returned");

    CPicture q;
    // An escape of 1 is expected to cancel the decode.
    q.SetEscape(1);
    EXPECT_FALSE(decode(q, bytes));
    EXPECT_STREQ(q.LastError(), "Cancelled");
}

TEST(PictureDispatch, FormatIdsStreamsAndTexts) {
    CPicture p;
    // A null stream is rejected before any format is tried.
    EXPECT_FALSE(p.Decode(nullptr, IMAGE_BMP));
    EXPECT_STREQ(p.LastError(), "null file handler");
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 't', 'e', 'x', 't', '\n',
                                       'm', 'o', 'r', 'e', ' ', 'l', 'i', 'n', 'e', 's', '\n'};
    // Ids outside the table, and probing every built format, end in the dispatcher's own text.
    for (int id : {11, -1, static_cast<int>(IMAGE_ANY)}) {
        EXPECT_FALSE(decode(p, text, id)) << id;
        EXPECT_STREQ(p.LastError(), "Decode: Unknown or wrong format") << id;
    }
    CPicture empty;
    CPictureMemFile sink;
    ASSERT_TRUE(sink.OpenNew());
    // Encoding needs a concrete format id before it looks at the picture.
    EXPECT_FALSE(empty.Encode(&sink, IMAGE_ANY));
    EXPECT_STREQ(empty.LastError(), "Encode: Unknown format");
    EXPECT_FALSE(empty.Encode(&sink, IMAGE_BMP));
    EXPECT_STREQ(empty.LastError(), "null image!!!");
    CPicture valid(1, 1, 24, IMAGE_BMP);
    EXPECT_FALSE(valid.Encode(nullptr, IMAGE_BMP));
    EXPECT_STREQ(valid.LastError(), "null file handler");

    // Saving an empty picture leaves an empty file behind.
    const ScratchFolder scratch;
    const std::string path = (scratch / "empty.bmp").string();
    // SaveFile creates the file before Encode fails on the empty picture.
    EXPECT_FALSE(empty.SaveFile(path.c_str(), IMAGE_BMP));
    EXPECT_STREQ(empty.LastError(), "null image!!!");
    EXPECT_TRUE(readFile(path).empty());

    // A missing file keeps the text there was.
    EXPECT_FALSE(empty.LoadFile("/nonexistent/picture.bmp", IMAGE_ANY));
    // Loading a missing file sets no new text, so the previous text remains.
    EXPECT_STREQ(empty.LastError(), "null image!!!");
}

TEST(PictureDispatch, ProbeRewindsOnFailureAndKeepsOldContent) {
    // Garbage after three bytes of something else: the probe comes back to where it started.
    std::vector<uint8_t> bytes = {1, 2, 3, 'x', 'y', 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The stream wraps the vector's bytes without owning them.
    CPictureMemFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Seek(3, 0);
    CPicture p(2, 2, 8, IMAGE_BMP);
    p.SetIndexAt(1, 1, 42);
    EXPECT_FALSE(p.Decode(&file, IMAGE_ANY));
    // A failed probe must leave the stream where it was, at offset 3.
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(p.IndexAt(1, 1), 42); // a failed decode leaves the picture as it was

    // A bitmap starting in the middle of a stream: its offsets count from there.
    std::vector<uint8_t> embedded = {9, 9, 9};
    const std::vector<uint8_t> bmp = readFile(fixture("plain8.bmp"));
    embedded.insert(embedded.end(), bmp.begin(), bmp.end());
    embedded.push_back(0xAA);
    CPictureMemFile inner(embedded.data(), static_cast<int32_t>(embedded.size()));
    inner.Seek(3, 0);
    ASSERT_TRUE(p.Decode(&inner, IMAGE_ANY)) << p.LastError();
    // Top row, column 1: indexAt(8, 1, 0) is 40.
    EXPECT_EQ(p.IndexAt(1, kH - 1), indexAt(8, 1, 0));
    // Reading stops at the end of the bitmap, before the trailing 0xAA.
    EXPECT_EQ(inner.Tell(), static_cast<int32_t>(3 + bmp.size()));
}

TEST(BmpRead, MalformedFixturesFailOrReadSafely) {
    struct Case {
        const char* file;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {"height_int_min.bmp", false, "Error reading BMP info"},
        {"header_size.bmp", false, "Error reading BMP info"},
        {"truncated_rows.bmp", true, nullptr},
        {"colours_huge.bmp", true, nullptr},
        {"rle8_overrun.bmp", true, nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(LETTORA_TEST_DATA) + "../fuzz/corpus/" + c.file;
        CPicture p;
        EXPECT_EQ(p.LoadFile(path.c_str(), IMAGE_BMP), c.ok) << c.file;
        if (c.error != nullptr) {
            EXPECT_STREQ(p.LastError(), c.error) << c.file;
        }
    }
    // The cut rows read as far as the file goes and as zeros after it.
    CPicture cut;
    ASSERT_TRUE(cut.LoadFile(
        (std::string(LETTORA_TEST_DATA) + "../fuzz/corpus/truncated_rows.bmp").c_str(), IMAGE_BMP));
    // The bottom row, stored first in the file, is read in full, and the missing top row reads as
    // zeros.
    EXPECT_TRUE(sameRgb(cut.ColourAt(0, 0, false), rgbAt(0, kH - 1)));
    EXPECT_TRUE(sameRgb(cut.ColourAt(4, kH - 1, false), {0, 0, 0, 0}));
}

TEST(BmpRead, LongHeadersWithBitFieldsTakeTheirMasksFromTheHeader) {
    // A 108-byte header, 16 bits 5-6-5 with bit fields: the masks are the header's own fields at
    // offset 40, and the pixels start at the file header's offset.
    auto withLongHeader = [](int bits, uint32_t imageSize, const std::vector<uint32_t>& masks,
                             const std::vector<uint8_t>& pixels) {
        // A file header plus a 108-byte info header, with the pixels starting right after it at
        // 122.
        std::vector<uint8_t> b(14 + 108, 0);
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 10, static_cast<uint32_t>(b.size()));
        put32(b, 14, 108);
        put32(b, 18, 2);
        put32(b, 22, 1);
        b[26] = 1;
        b[28] = static_cast<uint8_t>(bits);
        // Compression 3 is bit fields. Offset 34 holds the image size, and the masks start at 54,
        // which is offset 40 of the info header.
        put32(b, 30, 3);
        put32(b, 34, imageSize);
        for (size_t i = 0; i < masks.size(); ++i)
            put32(b, 54 + 4 * i, masks[i]);
        b.insert(b.end(), pixels.begin(), pixels.end());
        put32(b, 2, static_cast<uint32_t>(b.size()));
        return b;
    };
    CPicture p;
    // The pixel words are 0xF800 and 0x07E0. Full red gives 248 and full 6-bit green gives 252,
    // each shifted to the top of its byte.
    ASSERT_TRUE(
        decode(p, withLongHeader(16, 4, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0xE0, 0x07})))
        << p.LastError();
    EXPECT_TRUE(sameRgb(p.ColourAt(0, 0, false), {0, 0, 248, 0}));
    EXPECT_TRUE(sameRgb(p.ColourAt(1, 0, false), {0, 252, 0, 0}));

    // 32 bits with the channels in the upper three bytes.
    CPicture q;
    // The words 0x0A141E00 and 0x28323C00 read as red 10, green 20, blue 30 and as red 40, green
    // 50, blue 60, listed blue first in PictureColour.
    ASSERT_TRUE(decode(q, withLongHeader(32, 8, {0xFF000000, 0x00FF0000, 0x0000FF00},
                                         {0, 30, 20, 10, 0, 60, 50, 40})))
        << q.LastError();
    EXPECT_TRUE(sameRgb(q.ColourAt(0, 0, false), {30, 20, 10, 0}));
    EXPECT_TRUE(sameRgb(q.ColourAt(1, 0, false), {60, 50, 40, 0}));
    // No alpha mask is given, so no alpha plane is made.
    EXPECT_FALSE(q.HasAlphaPlane());
}
