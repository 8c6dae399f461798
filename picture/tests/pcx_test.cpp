// PCX files: hand-built files in every plane layout read pixel by pixel, the run-length bytes the
// writer emits, round trips, and malformed files failing with their texts.
#include "picture/pcx.h"
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

// Every reading test goes through here; the format defaults to PCX, and passing IMAGE_ANY instead
// lets the reader be chosen from the bytes.
bool decode(CPicture& picture, std::vector<uint8_t> bytes, int formatId = IMAGE_PCX) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Returns an empty vector when encoding fails, so a later size or byte check fails instead of
// reading a stale buffer.
std::vector<uint8_t> encode(CPicture& picture) {
    CPictureMemFile file;
    file.OpenNew();
    if (!picture.Encode(&file, IMAGE_PCX)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// A 128-byte header; the colour map entry i is (i * 16, 255 - i * 16, i).
std::vector<uint8_t> header(int width, int height, int bits, int planes, int bytesPerLine) {
    // Only the low byte of each little-endian 16-bit field is set, so width and height must lie in
    // 1..256; unset bytes stay zero.
    std::vector<uint8_t> h(128, 0);
    // Byte 0 must be 10 and byte 2 must be 1: the malformed-file test changes each of them to get
    // its error text.
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = static_cast<uint8_t>(bits);
    // The header holds the last column and row, not the counts: a 3 x 2 picture stores 2 and 1.
    h[8] = static_cast<uint8_t>(width - 1);
    h[10] = static_cast<uint8_t>(height - 1);
    h[12] = 72;
    h[14] = 144;
    for (int i = 0; i < 16; ++i) {
        // Each entry's three bytes differ, so a test can tell which entry was read: entry 3 is
        // (48, 207, 3).
        h[16 + 3 * i] = static_cast<uint8_t>(i * 16);
        h[17 + 3 * i] = static_cast<uint8_t>(255 - i * 16);
        h[18 + 3 * i] = static_cast<uint8_t>(i);
    }
    h[65] = static_cast<uint8_t>(planes);
    h[66] = static_cast<uint8_t>(bytesPerLine);
    return h;
}

// Takes the left side by value so files can be chained as header + pixels + palette without
// changing either part.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> greyPalette() {
    // Braces make a one-element vector holding 12, the marker before the 256-entry map. With the
    // 256 triples the block is 769 bytes; entry 200 is (200, 200, 55).
    std::vector<uint8_t> p{12};
    for (int i = 0; i < 256; ++i)
        p.insert(p.end(),
                 {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i)});
    return p;
}

} // namespace

TEST(PcxRead, EightBitPaletteFileWithRuns) {
    // 3 x 2, bytes per line 4: row 0 = 5, 5, 5 (a run), row 1 = 200, 1, 2 (200 needs a count).
    const auto file = header(3, 2, 8, 1, 4) + std::vector<uint8_t>{0xC3, 5, 0, 0xC1, 200, 1, 2, 0} +
                      greyPalette();
    // Rows are stored bottom-up, so the file's first row is y = 1. The pad byte after each row is
    // skipped because bytes per line (4) exceeds the width (3).
    CPicture p;
    // IMAGE_ANY makes the reader pick the format itself; the FormatId check confirms PCX was
    // chosen.
    ASSERT_TRUE(decode(p, file, IMAGE_ANY)) << p.LastError();
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_PCX));
    ASSERT_EQ(p.BitCount(), 8);
    EXPECT_EQ(p.XResolution(), 72);
    EXPECT_EQ(p.YResolution(), 144);
    EXPECT_EQ(p.IndexAt(0, 1), 5);
    EXPECT_EQ(p.IndexAt(2, 1), 5);
    // 200 is at least 192, so a bare 200 would be taken as a count; 0xC1 marks it as a run of one.
    EXPECT_EQ(p.IndexAt(0, 0), 200);
    EXPECT_EQ(p.IndexAt(2, 0), 2);
    EXPECT_EQ(p.PaletteEntry(200).rgbRed, 200);
    EXPECT_EQ(p.PaletteEntry(200).rgbBlue, 55);
}

TEST(PcxRead, PlaneLayoutsGiveTheirPictures) {
    // 4 planes of 1 bit, 8 x 1: pixel x has value x (bit i from plane i), header colours.
    {
        // Plane bytes are 0x55, 0x33, 0x0F and 0x00, each followed by a pad byte. Pixel 3 has bit
        // 1 of 0x55 and of 0x33 set, giving 1 + 2 = 3.
        const auto file =
            header(8, 1, 1, 4, 2) + std::vector<uint8_t>{0x55, 0, 0x33, 0, 0x0F, 0, 0x00, 0};
        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 4);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(p.IndexAt(x, 0), x) << x;
        // Entry 3 comes from the header map as (48, 207, 3).
        EXPECT_EQ(p.PaletteEntry(3).rgbRed, 48);
        EXPECT_EQ(p.PaletteEntry(3).rgbGreen, 207);
        EXPECT_EQ(p.PaletteEntry(15).rgbBlue, 15);
    }
    // 1 plane of 1 bit: black and white whatever the header map says.
    {
        // 0x81 sets only the first and last pixels. Header entry 1 has green 239, so the green of
        // 255 shows the header map was ignored.
        const auto file = header(8, 1, 1, 1, 2) + std::vector<uint8_t>{0x81, 0};
        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 1);
        EXPECT_EQ(p.IndexAt(0, 0), 1);
        EXPECT_EQ(p.IndexAt(1, 0), 0);
        EXPECT_EQ(p.PaletteEntry(0).rgbRed, 0);
        EXPECT_EQ(p.PaletteEntry(1).rgbGreen, 255);
    }
    // 1 plane of 2 bits becomes a 4-bit picture.
    {
        // 0x1B holds the 2-bit values 0, 1, 2, 3 from the high bits down.
        const auto file = header(4, 1, 2, 1, 2) + std::vector<uint8_t>{0x1B, 0};
        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 4);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.IndexAt(x, 0), x) << x;
    }
    // 4 planes of 8 bits: red, green, blue and alpha.
    {
        // Each plane row is 2 bytes: red 1, 2; green 3, 4; blue 5, 6; alpha 7, 8. Pixel 1 takes
        // the second byte of each.
        const auto file = header(2, 1, 8, 4, 2) + std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        ASSERT_EQ(p.BitCount(), 24);
        ASSERT_TRUE(p.HasAlphaPlane());
        const PictureColour c = p.ColourAt(1, 0, true);
        EXPECT_EQ(c.rgbRed, 2);
        EXPECT_EQ(c.rgbGreen, 4);
        EXPECT_EQ(c.rgbBlue, 6);
        EXPECT_EQ(c.rgbReserved, 8);
    }
}

// Written by netpbm's ppmtopcx with two and three planes of one bit; the colours are those
// pcxtoppm reads from the same files.
TEST(PcxRead, TwoAndThreeOneBitPlanesKeepEveryIndex) {
    using Rgb = std::array<uint8_t, 3>;
    // Case tables list colours top-down, as the files store rows.
    const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    const Rgb yellow{255, 255, 0}, magenta{255, 0, 255}, cyan{0, 255, 255}, white{255, 255, 255};
    struct Case {
        const char* file;
        int width, height;
        std::vector<Rgb> topDown;
    };
    const Case cases[] = {
        {"planes2.pcx", 4, 2, {black, red, green, blue, blue, green, red, black}},
        {"planes3.pcx", 8, 1, {black, red, green, blue, yellow, magenta, cyan, white}},
    };
    for (const Case& c : cases) {
        CPicture p;
        ASSERT_TRUE(decode(p, readFixture(c.file))) << c.file << " " << p.LastError();
        ASSERT_EQ(p.GetWidth(), c.width);
        ASSERT_EQ(p.GetHeight(), c.height);
        EXPECT_EQ(p.BitCount(), 4) << c.file;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Row y from the top is picture row height - 1 - y because pictures keep rows
                // bottom-up.
                const PictureColour got = p.ColourAt(x, c.height - 1 - y, false);
                EXPECT_EQ((Rgb{got.rgbRed, got.rgbGreen, got.rgbBlue}), c.topDown[y * c.width + x])
                    << c.file << " " << x << "," << y;
            }
    }
}

TEST(PcxRead, MalformedFilesFailWithTheirTexts) {
    // Starts from a valid 3 x 2 file whose eight image bytes are literal 1s and changes one byte,
    // so each error comes from that byte alone.
    auto mutated = [](size_t at, uint8_t value) {
        auto f = header(3, 2, 8, 1, 4) + std::vector<uint8_t>(8, 1) + greyPalette();
        f[at] = value;
        return f;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // Offset 128 + 8 is the 12 marker after the image; 128 + 7 is the last image byte, where a
    // count of 2 has only one byte after it.
    const Case cases[] = {
        {{}, "Can't read PCX image"},
        {mutated(0, 11), "Error: Not a PCX file"},
        {mutated(2, 0), "PCX file has unknown encoding scheme"},
        {mutated(65, 5), "Can't handle image with more than 4 planes"},
        {mutated(128 + 8, 11), "bad color map signature"},
        {mutated(128 + 7, 0xC2), "repeat count spans end of image"},
        {header(3, 2, 8, 1, 4) + std::vector<uint8_t>{1, 2, 3}, "corrupted PCX"},
        // Lines shorter than the width would be read past their end.
        {header(8, 1, 8, 3, 4) + std::vector<uint8_t>(12, 0), "corrupted PCX"},
        {header(8, 1, 8, 2, 8) + std::vector<uint8_t>(16, 0),
         "PCX_PlanesToPixels: more than 4 planes or more than 1 bit per pixel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CPicture p;
        EXPECT_FALSE(decode(p, c.bytes));
        // The exact text is compared, so a changed message fails this test.
        EXPECT_STREQ(p.LastError(), c.text);
    }
}

TEST(PcxRead, SizeQueryAndCancel) {
    const auto file = header(3, 2, 8, 1, 4) + std::vector<uint8_t>(8, 1) + greyPalette();
    // The expected size is 3 x 2, taken from the header.
    expectSizeOnlyAndCancel(file, IMAGE_PCX, 3, 2);
}

TEST(PcxWrite, OddWidthTrueColourPadsEveryPlaneRow) {
    // Width 5 gives 5 bytes a plane row; bytes per line is rounded up to 6, so each plane row ends
    // with one pad byte.
    CPicture p(5, 2, 24, IMAGE_ANY);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            p.SetColourAt(x, y,
                          {static_cast<uint8_t>(x), static_cast<uint8_t>(10 * y),
                           static_cast<uint8_t>(200 + x + y), 0},
                          false);
    const auto bytes = encode(p);
    ASSERT_GT(bytes.size(), 128u);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[65], 3);
    EXPECT_EQ(bytes[66], 6);
    // Three planes of 8 bits, 6 bytes per line.
    EXPECT_EQ(bytes[68], 1);
    // Top row, red plane: 201..205, each a literal of 192 or more, then the pad byte.
    const std::vector<uint8_t> redPlane{0xC1, 201, 0xC1, 202, 0xC1, 203, 0xC1, 204, 0xC1, 205, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + 139), redPlane);

    CPicture back;
    ASSERT_TRUE(decode(back, bytes)) << back.LastError();
    ASSERT_EQ(back.BitCount(), 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const PictureColour a = p.ColourAt(x, y, false), b = back.ColourAt(x, y, false);
            EXPECT_EQ(a.rgbRed, b.rgbRed);
            EXPECT_EQ(a.rgbGreen, b.rgbGreen);
            EXPECT_EQ(a.rgbBlue, b.rgbBlue);
        }
}

// 64 pixels of 7 fill one row of even width, so no pad byte follows.
TEST(PcxWrite, LongRunsSplitAtSixtyThree) {
    CPicture p(64, 1, 8, IMAGE_ANY);
    p.MakeGreyPalette();
    p.Clear(7);
    const auto bytes = encode(p);
    // A count byte holds at most 63 (0xFF is 0xC0 | 63); the 64th pixel, 7, is below 192 and goes
    // out as a bare byte.
    const std::vector<uint8_t> row{0xFF, 7, 7};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + 131), row);
    EXPECT_EQ(bytes[131], 12);
    // Header, three row bytes, the 12 marker and 256 three-byte entries make 900 bytes.
    ASSERT_EQ(bytes.size(), 128u + 3 + 1 + 768);
    EXPECT_EQ(bytes[132 + 3 * 9], 9); // red of entry 9
}

TEST(PcxWrite, PalettePicturesRoundTrip) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        // Width 11 is odd, so each row needs padding at every bit depth.
        CPicture p(11, 3, bits, IMAGE_ANY);
        const int colours = 1 << bits;
        for (int i = 0; i < colours; ++i)
            p.SetPaletteEntry(
                static_cast<uint8_t>(i), static_cast<uint8_t>(i * 255 / (colours - 1)),
                static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 255 / (colours - 1)), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                p.SetIndexAt(x, y, static_cast<uint8_t>((x * 5 + y * 3) % colours));
        CPicture back;
        ASSERT_TRUE(decode(back, encode(p))) << back.LastError();
        ASSERT_EQ(back.BitCount(), bits);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(back.IndexAt(x, y), p.IndexAt(x, y)) << x << "," << y;
        // 1-bit pictures are read back as black and white, so only deeper palettes keep their
        // green; at 4 bits, entry 15 keeps green 45.
        if (bits > 1) {
            EXPECT_EQ(back.PaletteEntry(static_cast<uint8_t>(colours - 1)).rgbGreen,
                      static_cast<uint8_t>((colours - 1) * 3));
        }
    }
}

TEST(PcxWrite, BrightFirstEntryInvertsOneBitValues) {
    CPicture p(8, 1, 1, IMAGE_ANY);
    // Entry 0 is white here, the reverse of the black-and-white map the reader builds.
    p.SetPaletteEntry(0, 255, 255, 255, 0);
    p.SetPaletteEntry(1, 0, 0, 0, 0);
    p.SetIndexAt(0, 0, 1); // black pixel
    const auto bytes = encode(p);
    // Written as black-and-white values: pixel 0 is 0 (black), the others 1.
    EXPECT_EQ(bytes[128], 0x7F);
    CPicture back;
    ASSERT_TRUE(decode(back, bytes));
    EXPECT_EQ(back.ColourAt(0, 0, false).rgbRed, 0);
    EXPECT_EQ(back.ColourAt(1, 0, false).rgbRed, 255);
}
