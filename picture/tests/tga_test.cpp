// TGA files: hand-built raw and run-length files, packets carried across rows, row order and
// mirroring, colour maps of each entry size, the writer's layouts and the refusals.
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"
#include "picture/tga.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Every TGA test asks for TGA by default; IMAGE_ANY is passed where detection is checked.
bool decode(CPicture& picture, std::vector<uint8_t> bytes, int formatId = IMAGE_TGA) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Returns empty when Encode fails. The buffer stays with the stream, so its bytes are copied.
std::vector<uint8_t> encode(CPicture& picture) {
    CPictureMemFile file;
    file.OpenNew();
    if (!picture.Encode(&file, IMAGE_TGA)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// Builds the 18-byte header: byte 1 is the colour map type, 2 the image type, 5-6 the map length,
// 7 the map entry size, 12 and 14 the low bytes of width and height, 16 the pixel depth and 17 the
// descriptor. Bytes 13 and 15 stay 0, so sizes stop at 255.
std::vector<uint8_t> header(int type, int width, int height, int depth, int descriptor = 0,
                            int mapLength = 0, int mapBits = 0) {
    std::vector<uint8_t> h(18, 0);
    h[1] = mapLength > 0 ? 1 : 0;
    h[2] = static_cast<uint8_t>(type);
    h[5] = static_cast<uint8_t>(mapLength);
    h[6] = static_cast<uint8_t>(mapLength >> 8);
    h[7] = static_cast<uint8_t>(mapBits);
    h[12] = static_cast<uint8_t>(width);
    h[14] = static_cast<uint8_t>(height);
    h[16] = static_cast<uint8_t>(depth);
    h[17] = static_cast<uint8_t>(descriptor);
    return h;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void expectRgb(const CPicture& p, int x, int y, int r, int g, int b) {
    const PictureColour c = p.ColourAt(x, y, false);
    EXPECT_EQ(c.rgbRed, r) << x << "," << y;
    EXPECT_EQ(c.rgbGreen, g) << x << "," << y;
    EXPECT_EQ(c.rgbBlue, b) << x << "," << y;
}

} // namespace

TEST(TgaRead, RunPacketCarriesIntoTheNextRow) {
    // 6 x 2 RLE 24-bit: 2 raw pixels, then a run of 10 that starts 4 before the row end.
    const auto file =
        header(10, 6, 2, 24) + std::vector<uint8_t>{0x01, 1, 2, 3, 4, 5, 6, 0x89, 30, 20, 10};
    // Type 10 is run-length true colour. 0x01 is a raw packet of 2 pixels (low seven bits plus
    // one). 0x89 is a run (high bit set) of 10: 4 pixels finish row 0 and 6 fill row 1.
    CPicture p;
    ASSERT_TRUE(decode(p, file, IMAGE_ANY)) << p.LastError();
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_TGA));
    ASSERT_EQ(p.BitCount(), 24);
    // File bytes 1, 2, 3 are blue, green, red, hence red 3.
    expectRgb(p, 0, 0, 3, 2, 1);
    expectRgb(p, 1, 0, 6, 5, 4);
    for (int x = 2; x < 6; ++x)
        expectRgb(p, x, 0, 10, 20, 30);
    for (int x = 0; x < 6; ++x)
        expectRgb(p, x, 1, 10, 20, 30);
}

TEST(TgaRead, RawPacketCarriesIntoTheNextRow) {
    // 2 x 2 RLE 8-bit grey: one raw packet of 4 pixels covers both rows.
    const auto file = header(11, 2, 2, 8) + std::vector<uint8_t>{0x03, 10, 20, 30, 40};
    // Type 11 is run-length grey. Packet 0x03 is raw with 4 pixels and runs across both rows.
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    ASSERT_EQ(p.BitCount(), 8);
    EXPECT_EQ(p.IndexAt(0, 0), 10);
    EXPECT_EQ(p.IndexAt(1, 0), 20);
    EXPECT_EQ(p.IndexAt(0, 1), 30);
    EXPECT_EQ(p.IndexAt(1, 1), 40);
    // Grey pictures come with a grey palette, so entry 200 is (200, 200, 200).
    EXPECT_EQ(p.PaletteEntry(200).rgbGreen, 200);
}

TEST(TgaRead, SixteenBitWordsWidenByThree) {
    // Pixels are little-endian 5-5-5 words. 0x7FFF has every channel at 31; 0x801F has only blue
    // at 31, and its top bit is ignored.
    const auto file = header(2, 2, 1, 16) + std::vector<uint8_t>{0xFF, 0x7F, 0x1F, 0x80};
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    // 31 << 3 = 248, so full channels come back as 248, not 255.
    expectRgb(p, 0, 0, 248, 248, 248);
    expectRgb(p, 1, 0, 0, 0, 248);
}

TEST(TgaRead, TopDownThirtyTwoBitKeepsAlphaWithItsPixel) {
    // 2 x 2, top-to-bottom and right-to-left: the first file pixel lands top right.
    const auto file = header(2, 2, 2, 32, 0x30) +
                      std::vector<uint8_t>{1, 1, 1, 11, 2, 2, 2, 22, 3, 3, 3, 33, 4, 4, 4, 44};
    // Descriptor 0x30 sets both the right-to-left and the top-to-bottom bits.
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    ASSERT_TRUE(p.HasAlphaPlane());
    const struct {
        int x, y, value, alpha;
    } expected[] = {{1, 1, 1, 11}, {0, 1, 2, 22}, {1, 0, 3, 33}, {0, 0, 4, 44}};
    // Picture row 1 is the top of this 2-row picture, so the file's first pixel (1, alpha 11)
    // lands at (1, 1) and the last at (0, 0).
    for (const auto& e : expected) {
        const PictureColour c = p.ColourAt(e.x, e.y, true);
        EXPECT_EQ(c.rgbBlue, e.value) << e.x << "," << e.y;
        EXPECT_EQ(c.rgbReserved, e.alpha) << e.x << "," << e.y;
    }
}

TEST(TgaRead, ColourMapEntriesAreReadAtTheirSize) {
    for (int mapBits : {16, 24, 32}) {
        SCOPED_TRACE(mapBits);
        std::vector<uint8_t> map;
        // Entries 0x7C00 and 0x001F are full red and full blue in 5-5-5.
        if (mapBits == 16) map = {0x00, 0x7C, 0x1F, 0x00}; // red, blue
        // 24-bit entries are stored blue, green, red: entry 0 is red, entry 1 is blue.
        if (mapBits == 24) map = {0, 0, 255, 255, 0, 0};
        if (mapBits == 32) map = {0, 0, 255, 0, 255, 0, 0, 0};
        // Type 1 with a 2-entry map. Indexes 1 then 0 put blue at x 0 and red at x 1.
        const auto file = header(1, 2, 1, 8, 0, 2, mapBits) + map + std::vector<uint8_t>{1, 0};
        CPicture p;
        ASSERT_TRUE(decode(p, file)) << p.LastError();
        // Five-bit map channels widen to 248, as in true-colour 16-bit pixels.
        const int full = mapBits == 16 ? 248 : 255;
        expectRgb(p, 0, 0, 0, 0, full);
        expectRgb(p, 1, 0, full, 0, 0);
    }
}

TEST(TgaRead, MalformedFilesFailWithTheirTexts) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // The cases are: empty data; type 4; zero width; 12-bit depth; a 300-entry map for 8-bit
    // indexes; a 2 x 3 picture needing 18 pixel bytes but given 6; and a run of 4 where 8 pixels
    // are needed.
    const Case cases[] = {
        {{}, "Not a TGA"},
        {header(4, 2, 2, 24), "Unknown TGA image type"},
        {header(2, 0, 2, 24) + std::vector<uint8_t>(12), "bad TGA header"},
        {header(2, 2, 2, 12) + std::vector<uint8_t>(12), "bad TGA header"},
        {header(1, 2, 2, 8, 0, 300, 24) + std::vector<uint8_t>(904), "bad TGA header"},
        {header(2, 2, 3, 24) + std::vector<uint8_t>(6), "corrupted TGA"},
        {header(10, 4, 2, 24) + std::vector<uint8_t>{0x83, 1, 2, 3}, "corrupted TGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CPicture p;
        EXPECT_FALSE(decode(p, c.bytes));
        EXPECT_STREQ(p.LastError(), c.text);
    }
}

TEST(TgaRead, SizeQueryAndCancel) {
    // A 3 x 2 picture at 24 bits needs exactly 18 pixel bytes.
    const auto file = header(2, 3, 2, 24) + std::vector<uint8_t>(18, 7);
    expectSizeOnlyAndCancel(file, IMAGE_TGA, 3, 2);
}

TEST(TgaWrite, LayoutsByBitCountAndRoundTrip) {
    // Colour plus an alpha plane is written as 32-bit type 2 with no run-length coding: 18 header
    // bytes and 4 bytes per pixel.
    CPicture rgba(3, 2, 24, IMAGE_ANY);
    ASSERT_TRUE(rgba.CreateAlphaPlane());
    // The brace order is blue, green, red, alpha, as the reads below confirm.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rgba.SetColourAt(x, y,
                             {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                              static_cast<uint8_t>(x + y), static_cast<uint8_t>(100 + x)},
                             true);
    const auto bytes = encode(rgba);
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 32);
    CPicture back;
    ASSERT_TRUE(decode(back, bytes)) << back.LastError();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const PictureColour c = back.ColourAt(x, y, true);
            EXPECT_EQ(c.rgbBlue, x);
            EXPECT_EQ(c.rgbGreen, y);
            EXPECT_EQ(c.rgbRed, x + y);
            EXPECT_EQ(c.rgbReserved, 100 + x);
        }

    CPicture mapped(3, 1, 8, IMAGE_ANY);
    mapped.SetPaletteEntry(2, 9, 8, 7, 0);
    mapped.SetIndexAt(1, 0, 2);
    const auto mappedBytes = encode(mapped);
    // An 8-bit picture writes all 256 map entries at 3 bytes each, plus one index byte per pixel:
    // 18 + 768 + 3.
    ASSERT_EQ(mappedBytes.size(), 18u + 768 + 3);
    EXPECT_EQ(mappedBytes[1], 1);
    EXPECT_EQ(mappedBytes[2], 1);
    EXPECT_EQ(mappedBytes[7], 24);
    CPicture mappedBack;
    ASSERT_TRUE(decode(mappedBack, mappedBytes)) << mappedBack.LastError();
    EXPECT_EQ(mappedBack.IndexAt(1, 0), 2);
    // SetPaletteEntry takes red, green, blue, so entry 2 reads back as red 9.
    expectRgb(mappedBack, 1, 0, 9, 8, 7);
}

TEST(TgaWrite, FourBitPicturesAreRefused) {
    CPicture p(4, 4, 4, IMAGE_ANY);
    CPictureMemFile file;
    file.OpenNew();
    EXPECT_FALSE(p.Encode(&file, IMAGE_TGA));
    // A 4-bit picture is refused before anything is written.
    EXPECT_STREQ(p.LastError(), "Bit depth must be 8 or 24");
}
