// PNG files: fixtures written byte by byte by make_png_fixtures.py, pictures written by Qt and
// read here, pictures written here and read back by Qt, and damaged files.
#include "picture/picture.h"
#include "picture/png.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every PNG test asks for PNG explicitly by default. Tests that pass IMAGE_ANY also check that the
// format is found from the bytes.
bool decode(CPicture& picture, std::vector<uint8_t> bytes, int formatId = IMAGE_PNG) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Encodes into a fresh memory stream and copies its bytes out. An empty vector means Encode
// failed, so callers check for that before indexing header bytes.
std::vector<uint8_t> encode(CPicture& picture, int formatId = IMAGE_PNG) {
    CPictureMemFile file;
    EXPECT_TRUE(file.OpenNew());
    if (!picture.Encode(&file, formatId)) return {};
    // Buffer(false) leaves the buffer with the stream, so the bytes are copied before the stream
    // goes out of scope.
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// Qt is made to use its PNG reader. A null QImage means Qt refused the bytes.
QImage qtRead(const std::vector<uint8_t>& bytes) {
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
}

// Picture row y counted from the top, as the fixtures count it.
PictureColour topColour(const CPicture& p, int x, int y) {
    // Picture rows run bottom-up, so in a 3-row picture top row 0 is picture row 2.
    return p.ColourAt(x, p.GetHeight() - 1 - y, false);
}

uint8_t topAlpha(const CPicture& p, int x, int y) {
    return p.AlphaAt(x, p.GetHeight() - 1 - y);
}

// A stream that takes nothing.
class FullDisk : public CPictureMemFile {
public:
    // Reports zero items written for every call, so the encoder's write-failure path runs.
    size_t Write(const void*, size_t, size_t) override { return 0; }
};

} // namespace

TEST(PngRead, GreyTwoBitsBecomeFourBitIndexesOverFourGreys) {
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("grey2.png"))) << p.LastError();
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_PNG));
    // Two-bit grey is widened to 4-bit indexes rather than kept at 2 bits.
    EXPECT_EQ(p.BitCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const PictureColour c = p.PaletteEntry(static_cast<uint8_t>(i));
        // Four levels spread over 0..255 in steps of 85: 0, 85, 170, 255.
        EXPECT_EQ(c.rgbRed, i * 85);
        EXPECT_EQ(c.rgbGreen, i * 85);
        EXPECT_EQ(c.rgbBlue, i * 85);
    }
    // Fixture rows count from the top, hence picture row 2 - y. For example, x 3, y 2 gives index
    // 5 % 4 = 1.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p.IndexAt(x, 2 - y), (x + y) % 4) << x << "," << y;
    // The conversion to dots per inch is 3780 x 0.0254 = 96.01, which gives 96.
    EXPECT_EQ(p.XResolution(), 96); // 3780 pixels per metre
    EXPECT_EQ(p.YResolution(), 192);
    // Codec option 0 goes with a non-interlaced file; the Adam7 test expects 1.
    EXPECT_EQ(p.CodecOption(IMAGE_PNG), 0u);
}

TEST(PngRead, SixteenBitRgbKeepsHighBytesAndColourKey) {
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("rgb16_trns.png"))) << p.LastError();
    // Sixteen-bit samples become 24-bit colour. The colour key stays a key and is not turned into
    // an alpha plane.
    EXPECT_EQ(p.BitCount(), 24);
    EXPECT_FALSE(p.HasAlphaPlane());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const PictureColour c = topColour(p, x, y);
            // Only the high byte of each sample survives. For example, x 3 gives 12017 >> 8 = 46.
            EXPECT_EQ(c.rgbRed, (x * 4000 + 17) >> 8);
            EXPECT_EQ(c.rgbGreen, (y * 9000 + 3) >> 8);
            EXPECT_EQ(c.rgbBlue, ((x + y) * 5000 + 250) >> 8);
        }
    // For this true-colour file the test expects transparent index 0 alongside the key colour.
    EXPECT_EQ(p.TransparentIndex(), 0);
    const PictureColour key = p.TransparentColour();
    EXPECT_EQ(key.rgbRed, 0x12);
    EXPECT_EQ(key.rgbGreen, 0x56);
    EXPECT_EQ(key.rgbBlue, 0x9A);
    EXPECT_EQ(p.XResolution(), 150); // densities without unit are taken as they are
    EXPECT_EQ(p.YResolution(), 75);
}

TEST(PngRead, PaletteTransparencyGivesIndexOrAlphaPalette) {
    CPicture one;
    ASSERT_TRUE(decode(one, readFixture("palette_trns1.png"))) << one.LastError();
    // A single fully transparent palette entry becomes the transparent index, with no alpha
    // palette.
    EXPECT_EQ(one.BitCount(), 8);
    EXPECT_EQ(one.TransparentIndex(), 0);
    EXPECT_FALSE(one.PaletteAlpha());
    EXPECT_EQ(one.ImportantColours(), 20u);
    EXPECT_EQ(one.PaletteEntry(7).rgbRed, 70);
    EXPECT_EQ(one.PaletteEntry(7).rgbGreen, 248);
    EXPECT_EQ(one.PaletteEntry(7).rgbBlue, 21);
    EXPECT_EQ(one.IndexAt(5, 1), 15); // top row, x 5

    // One entry that is not fully transparent gives its alpha to entry 0 alone.
    CPicture opaque;
    ASSERT_TRUE(decode(opaque, readFixture("palette_trns1_opaque.png"))) << opaque.LastError();
    // A lone fully opaque entry leaves nothing to mark.
    EXPECT_EQ(opaque.TransparentIndex(), -1);
    EXPECT_FALSE(opaque.PaletteAlpha());
    CPicture half;
    ASSERT_TRUE(decode(half, readFixture("palette_trns1_half.png"))) << half.LastError();
    EXPECT_EQ(half.TransparentIndex(), -1);
    // A partial alpha cannot be a single transparent index, so every entry gets alpha. Entries the
    // file gives no alpha for read as 255.
    EXPECT_TRUE(half.PaletteAlpha());
    EXPECT_EQ(half.PaletteEntry(0).rgbReserved, 0x80);
    EXPECT_EQ(half.PaletteEntry(1).rgbReserved, 255);
    EXPECT_EQ(half.PaletteEntry(19).rgbReserved, 255);

    CPicture three;
    ASSERT_TRUE(decode(three, readFixture("palette_trns3.png"))) << three.LastError();
    // With three alpha entries the whole palette carries alpha, and entries 3 to 255 default to
    // 255.
    EXPECT_TRUE(three.PaletteAlpha());
    EXPECT_EQ(three.TransparentIndex(), -1);
    EXPECT_EQ(three.PaletteEntry(0).rgbReserved, 0x10);
    EXPECT_EQ(three.PaletteEntry(1).rgbReserved, 0x80);
    EXPECT_EQ(three.PaletteEntry(2).rgbReserved, 0xFF);
    EXPECT_EQ(three.PaletteEntry(3).rgbReserved, 255);
    EXPECT_EQ(three.PaletteEntry(255).rgbReserved, 255);
}

// Adam7 files: each pass adds pixels to rows that earlier passes filled in part, with and
// without an alpha channel, at 8 and 16 bits.
TEST(PngRead, InterlacedFilesKeepEveryPass) {
    CPicture ga;
    ASSERT_TRUE(decode(ga, readFixture("grey_alpha16_adam7.png"))) << ga.LastError();
    // Codec option 1 records that the file was interlaced. The writer test below uses the same
    // value to ask for Adam7.
    EXPECT_EQ(ga.CodecOption(IMAGE_PNG), 1u);
    // Grey with alpha gives 8-bit indexes plus a separate alpha plane.
    EXPECT_EQ(ga.BitCount(), 8);
    ASSERT_TRUE(ga.HasAlphaPlane());
    CPicture rgb;
    ASSERT_TRUE(decode(rgb, readFixture("rgb8_adam7.png"))) << rgb.LastError();
    CPicture grey;
    ASSERT_TRUE(decode(grey, readFixture("grey16_adam7.png"))) << grey.LastError();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // For the grey picture the colour's blue channel is the grey level. For example, x 8,
            // y 8 gives 8056 >> 8 = 31.
            EXPECT_EQ(topColour(ga, x, y).rgbBlue, (1000 * x + 7 * y) >> 8) << x << "," << y;
            EXPECT_EQ(topAlpha(ga, x, y), (7000 * y + 255) >> 8) << x << "," << y;
            const PictureColour c = topColour(rgb, x, y);
            EXPECT_EQ(c.rgbRed, 20 * x + 1) << x << "," << y;
            EXPECT_EQ(c.rgbGreen, 25 * y + 2) << x << "," << y;
            EXPECT_EQ(c.rgbBlue, 3 * x + 5 * y) << x << "," << y;
            // The grey16 rows are read through IndexAt, so 8 - y counts from the top.
            EXPECT_EQ(grey.IndexAt(x, 8 - y), (7000 * x + 300 * y) >> 8) << x << "," << y;
        }
}

TEST(PngRead, RgbaFromQtGivesAlphaPlaneAndWritesBackAsRgba) {
    // Qt stores ARGB32 rows top-down. Alpha 40 * y + x stays below 128 and differs for every
    // pixel.
    QImage image(7, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixel(x, y, qRgba(x * 30, y * 60, 200 - x * 10, 40 * y + x));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    CPicture p;
    // IMAGE_ANY leaves detection to the decoder, and FormatId then shows PNG was found.
    ASSERT_TRUE(decode(p, {bytes.begin(), bytes.end()}, IMAGE_ANY)) << p.LastError();
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_PNG));
    // RGBA becomes 24-bit colour plus an alpha plane, not a 32-bit picture.
    EXPECT_EQ(p.BitCount(), 24);
    ASSERT_TRUE(p.HasAlphaPlane());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) {
            const PictureColour c = topColour(p, x, y);
            EXPECT_EQ(c.rgbRed, x * 30);
            EXPECT_EQ(c.rgbGreen, y * 60);
            EXPECT_EQ(c.rgbBlue, 200 - x * 10);
            EXPECT_EQ(topAlpha(p, x, y), 40 * y + x);
        }

    const std::vector<uint8_t> written = encode(p);
    ASSERT_GT(written.size(), 26u);
    // Offset 25 follows the 8-byte signature, the chunk length and type, width (16-19), height
    // (20-23) and bit depth (24). Value 6 is colour with alpha.
    EXPECT_EQ(written[25], 6); // colour type in the header
    const QImage back = qtRead(written);
    ASSERT_FALSE(back.isNull());
    // Comparing whole ARGB values shows colour and alpha both survive the trip through the decoder
    // and encoder.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST(PngWrite, ColourKeyOfAnAlphaPictureBecomesAlphaZero) {
    // The picture is made as BMP, yet Encode with IMAGE_PNG writes PNG.
    CPicture p(3, 1, 24, IMAGE_BMP);
    ASSERT_TRUE(p.CreateAlphaPlane());
    p.SetColourAt(1, 0, {1, 2, 3, 0}, false);
    p.SetTransparentColour({1, 2, 3, 0});
    // Pixel 1 holds the key colour, and index 0 is set alongside it, as the PNG reader reports for
    // colour-keyed files.
    p.SetTransparentIndex(0);
    const std::vector<uint8_t> written = encode(p);
    ASSERT_FALSE(written.empty()) << p.LastError();
    const QImage qt = qtRead(written);
    ASSERT_FALSE(qt.isNull());
    // Pixel 0 differs from the key and keeps full alpha. The matching pixel 1 is written with
    // alpha 0.
    EXPECT_EQ(qAlpha(qt.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(qt.pixel(1, 0)), 0);
}

TEST(PngWrite, TrueColourRoundTripKeepsPixelsAndResolution) {
    CPicture p(5, 3, 24, IMAGE_BMP);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            p.SetColourAt(x, y,
                          {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 70),
                           static_cast<uint8_t>(x * y * 9 + 1), 0},
                          false);
    p.SetXResolution(300);
    p.SetYResolution(72);
    // The codec option chooses interlacing; both 0 and 1 are written and read back.
    for (uint32_t interlace : {0u, 1u}) {
        p.SetCodecOption(interlace, IMAGE_PNG);
        const std::vector<uint8_t> written = encode(p);
        ASSERT_FALSE(written.empty()) << p.LastError();
        // Byte 28 is the last header field, after compression (26) and filter (27).
        EXPECT_EQ(written[28], interlace); // interlace method in the header
        const QImage qt = qtRead(written);
        ASSERT_FALSE(qt.isNull());
        // 300 dpi is 300 / 0.0254 = 11811 pixels per metre, as Qt reports it.
        EXPECT_EQ(qt.dotsPerMeterX(), 11811);
        CPicture back;
        ASSERT_TRUE(decode(back, written)) << back.LastError();
        EXPECT_EQ(back.XResolution(), 300);
        // Reading converts back: 11811 x 0.0254 = 299.999, which gives 300 again.
        EXPECT_EQ(back.YResolution(), 72);
        EXPECT_EQ(back.CodecOption(IMAGE_PNG), interlace);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const PictureColour a = p.ColourAt(x, y, false), b = back.ColourAt(x, y, false);
                // The first three bytes are blue, green and red, so rgbReserved is skipped.
                EXPECT_EQ(std::memcmp(&a, &b, 3), 0) << x << "," << y;
                // Qt row 0 is the top, which is picture row 2.
                EXPECT_EQ(qt.pixel(x, 2 - y), qRgb(a.rgbRed, a.rgbGreen, a.rgbBlue));
            }
    }
}

TEST(PngWrite, TransparentEntryIsStoredFirstAndThePaletteRestored) {
    // In the 4-bit palette, entry i holds red i * 16, green 100 + i and blue 255 - i. So entry 5
    // is (80, 105, 250) and entry 0 is (0, 100, 255).
    CPicture p(4, 2, 4, IMAGE_BMP);
    for (uint8_t i = 0; i < 16; ++i)
        p.SetPaletteEntry(i, static_cast<uint8_t>(i * 16), static_cast<uint8_t>(100 + i),
                          static_cast<uint8_t>(255 - i), 0);
    for (int x = 0; x < 4; ++x) {
        p.SetIndexAt(x, 0, static_cast<uint8_t>(x + 3));
        // Picture row 0 is the bottom and holds indexes 3..6; row 1, the top, is all index 0.
        p.SetIndexAt(x, 1, 0);
    }
    p.SetTransparentIndex(5);
    // A snapshot of the bytes Dib exposes, to show Encode leaves them as they were.
    const std::vector<uint8_t> before(p.Dib(), p.Dib() + p.GetByteSize());
    const std::vector<uint8_t> written = encode(p);
    ASSERT_FALSE(written.empty()) << p.LastError();
    // The writer moves entries 0 and 5 in the file, but the picture's own bytes and transparent
    // index end unchanged.
    EXPECT_EQ(std::vector<uint8_t>(p.Dib(), p.Dib() + p.GetByteSize()), before);
    EXPECT_EQ(p.TransparentIndex(), 5);

    const QImage qt = qtRead(written);
    ASSERT_FALSE(qt.isNull());
    ASSERT_GE(qt.colorCount(), 6);
    // In the file, old entry 5 sits at index 0 with alpha 0, and old entry 0 takes index 5.
    EXPECT_EQ(qt.color(0), qRgba(80, 105, 250, 0));  // old entry 5, transparent
    EXPECT_EQ(qt.color(5), qRgba(0, 100, 255, 255)); // old entry 0
    // Qt row 1 is picture row 0, whose x 2 held index 5, now written as 0. Qt row 0 is picture row
    // 1, whose index 0 became 5.
    EXPECT_EQ(qt.pixelIndex(2, 1), 0);               // pixels follow their entries
    EXPECT_EQ(qt.pixelIndex(0, 0), 5);
    CPicture back;
    ASSERT_TRUE(decode(back, written));
    // Read back, the transparent index is 0, where the writer moved it.
    EXPECT_EQ(back.TransparentIndex(), 0);
}

TEST(PngWrite, GreyRampIsWrittenAsGrey) {
    CPicture p(3, 3, 8, IMAGE_BMP);
    // A grey palette is written as PNG colour type 0, not as a palette.
    p.MakeGreyPalette();
    p.SetIndexAt(1, 1, 200);
    const std::vector<uint8_t> written = encode(p);
    ASSERT_GT(written.size(), 26u);
    EXPECT_EQ(written[25], 0);
    CPicture back;
    ASSERT_TRUE(decode(back, written));
    EXPECT_TRUE(back.HasGreyPalette());
    // (1, 1) is the centre of a 3 x 3 picture, so row order cannot hide a wrong value.
    EXPECT_EQ(back.IndexAt(1, 1), 200);
}

TEST(PngWrite, FailuresLeaveTheirText) {
    // FullDisk takes no bytes, so the first write fails.
    CPicture p(2, 2, 24, IMAGE_BMP);
    FullDisk full;
    EXPECT_FALSE(p.Encode(&full, IMAGE_PNG));
    EXPECT_STREQ(p.LastError(), "Error saving PNG file");

    // A colour palette with an alpha channel has no PNG colour type.
    CPicture palette(2, 2, 8, IMAGE_BMP);
    ASSERT_TRUE(palette.CreateAlphaPlane());
    // Entry 1 set to (9, 8, 7) makes the palette not grey, so the picture cannot be written as
    // grey with alpha.
    palette.SetPaletteEntry(1, 9, 8, 7, 0);
    // An empty result means Encode failed, and the error text stays on the picture.
    EXPECT_TRUE(encode(palette).empty());
    EXPECT_STREQ(palette.LastError(), "Error saving PNG file");

    // A default-constructed picture has no image and is refused with its own text.
    CPicture empty;
    EXPECT_TRUE(encode(empty).empty());
    EXPECT_STREQ(empty.LastError(), "null image!!!");
}

TEST(PngRead, DamagedFilesFailWithLibraryTexts) {
    const std::vector<uint8_t> good = readFixture("rgb8_adam7.png");
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    std::vector<uint8_t> badCrc = good;
    // The header's CRC fills bytes 29 to 32. Flipping the low bit of its first byte breaks it
    // while the header fields stay valid.
    badCrc[29] ^= 1; // the header's checksum no longer matches
    // Each case must fail, leave its text and leave the picture invalid. The cases are a 12-byte
    // GIF-like start, a cut 40 bytes from the end, and a fixture with colour type 5.
    const std::vector<Case> cases = {
        {"empty", {}, "Read Error"},
        {"signature only", {good.begin(), good.begin() + 8}, "Read Error"},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "Not a PNG file"},
        {"cut in the data", {good.begin(), good.end() - 40}, "Read Error"},
        {"colour type 5", readFixture("colour_type5.png"), "Invalid IHDR data"},
        {"header checksum", badCrc, "IHDR: CRC error"},
    };
    for (const Case& c : cases) {
        CPicture p;
        EXPECT_FALSE(decode(p, c.bytes)) << c.what;
        EXPECT_STREQ(p.LastError(), c.text) << c.what;
        EXPECT_FALSE(p.IsValid()) << c.what;
    }
    // Every prefix of the good file, from empty to one byte short, is decoded with detection on.
    // The result is ignored; the loop only has to finish.
    for (size_t n = 0; n < good.size(); ++n) {
        CPicture p;
        decode(p, {good.begin(), good.begin() + static_cast<long>(n)}, IMAGE_ANY);
    }
}

TEST(PngRead, SizeOnlyAndCancel) {
    const std::vector<uint8_t> bytes = readFixture("rgb16_trns.png");
    CPicture p;
    // Escape -1 reads the header only. The size and format are filled in and decode succeeds, but
    // the picture holds no pixels.
    p.SetEscape(-1);
    ASSERT_TRUE(decode(p, bytes, IMAGE_ANY));
    EXPECT_EQ(p.GetWidth(), 4);
    EXPECT_EQ(p.GetHeight(), 3);
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_PNG));
    EXPECT_FALSE(p.IsValid());

    CPicture q;
    // Escape 1 cancels the read: decode fails but leaves no error text.
    q.SetEscape(1);
    EXPECT_FALSE(decode(q, bytes));
    EXPECT_STREQ(q.LastError(), "");
}

TEST(PngRead, ExpandRowSpreadsTwoBitPixelsOverNibbles) {
    CPicturePNG p;
    // A 4-bit picture 6 pixels wide has 3-byte rows. The 4-byte buffer holds 2 bytes of 2-bit
    // input and room for the result.
    ASSERT_NE(p.Create(6, 1, 4, IMAGE_PNG), nullptr);
    // 0x1B splits into 00 01 10 11 and 0xE0 into 11 10 00 00. The last two pixels of 0xE0 are
    // padding.
    uint8_t row[4] = {0x1B, 0xE0, 0, 0}; // 0 1 2 3 | 3 2 (0 0)
    // Works in place: each 2-bit pixel becomes one nibble, high nibble first.
    p.ExpandRow(row);
    EXPECT_EQ(row[0], 0x01);
    EXPECT_EQ(row[1], 0x23);
    EXPECT_EQ(row[2], 0x32);
}
