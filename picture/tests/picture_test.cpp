// The picture object: creation and its limits, ownership moves, plain settings and pixel,
// palette and plane access.
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

bool sameColour(PictureColour a, PictureColour b) {
    // memcmp compares all four bytes, reserved included.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(PictureCreate, SizesBitCountsAndLimits) {
    struct Case {
        int width, height, bits;
        bool ok;
        int bitCount;
        uint32_t colours, stride;
        const char* error;
    };
    // Stride is each row padded to 4 bytes: 10 pixels at 4 bits take 5 bytes and become 8. Bit
    // count 3 becomes 4, 32 becomes 24, 0 becomes 1, and 6 becomes 8.
    const Case cases[] = {
        {100, 0, 24, false, 0, 0, 0,
         "CPicture::Create : width and height must be greater than zero"},
        {0, 5, 8, false, 0, 0, 0, "CPicture::Create : width and height must be greater than zero"},
        {10, 10, 3, true, 4, 16, 8, nullptr},
        {1, 1, 32, true, 24, 0, 4, nullptr},
        {10, 1, 0, true, 1, 2, 4, nullptr},
        {33, 1, 1, true, 1, 2, 8, nullptr},
        {5, 2, 6, true, 8, 256, 8, nullptr},
        {8192, 8192, 24, true, 24, 0, 8192 * 3, nullptr},
        {10000, 10000, 24, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        {16384, 16384, 24, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        {65536, 65536, 24, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        {-5, 3, 24, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        // The limit counts padded rows and the palette: a 1-bit column takes 4 bytes a row.
        {1, 268435328, 1, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        {1, 67108862, 1, true, 1, 2, 4, nullptr},
        {1, 67108863, 1, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        {16384, 16384, 8, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
        // Read as unsigned, INT_MIN times one 1-bit column is far over the limit.
        {1, INT_MIN, 1, false, 0, 0, 0, "PICTURE_MAX_MEMORY exceeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        CPicture p;
        const bool ok = p.Create(c.width, c.height, c.bits, IMAGE_BMP) != nullptr;
        ASSERT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_STREQ(p.LastError(), c.error);
            EXPECT_FALSE(p.IsValid());
            continue;
        }
        EXPECT_EQ(p.BitCount(), c.bitCount);
        EXPECT_EQ(p.ColoursUsed(), c.colours);
        EXPECT_EQ(p.RowStride(), c.stride);
        // Size is the 40-byte header, 4 bytes per palette entry and the padded rows.
        EXPECT_EQ(p.GetByteSize(), 40 + c.colours * 4 + c.stride * c.height);
        for (uint32_t i = 0; i < c.colours; ++i)
            EXPECT_TRUE(sameColour(p.PaletteEntry(static_cast<uint8_t>(i)), {0, 0, 0, 0}));
        // New rows are zero-filled.
        const uint8_t* rows = p.RowAddress(0);
        // Stops at 4096 bytes so the 8192 x 8192 case stays quick.
        for (uint32_t i = 0; i < p.Header().biSizeImage && i < 4096; ++i)
            ASSERT_EQ(rows[i], 0);
        // Row numbers from the height upwards, including -1 as unsigned, give null instead of an
        // address.
        EXPECT_EQ(p.RowAddress(static_cast<uint32_t>(c.height)), nullptr);
        EXPECT_EQ(p.RowAddress(static_cast<uint32_t>(-1)), nullptr);
    }
}

TEST(PictureCreate, PlanesOfAByteAPixelStayWithinTheLimit) {
    // 33 MB of 1-bit rows, but a plane of a byte a pixel would be just over 256 MB.
    CPicture p(4096, 65537, 1, IMAGE_BMP);
    ASSERT_TRUE(p.IsValid()) << p.LastError();
    // A failed plane leaves no plane behind: neither HasAlphaPlane nor HasSelectionPlane reports
    // one.
    EXPECT_FALSE(p.CreateAlphaPlane());
    EXPECT_STREQ(p.LastError(), "PICTURE_MAX_MEMORY exceeded");
    EXPECT_FALSE(p.CreateSelectionPlane());
    EXPECT_FALSE(p.HasAlphaPlane());
    EXPECT_FALSE(p.HasSelectionPlane());
}

TEST(PictureCreate, ClearFollowsTheBitCount) {
    struct Case {
        int bits;
        uint8_t value, expected;
    };
    for (const Case& c : {Case{1, 1, 255}, Case{1, 0, 0}, Case{4, 0x1F, 0xFF}, Case{4, 0x12, 0x22},
                          Case{8, 0x12, 0x12}, Case{24, 0x80, 0x80}}) {
        // Width 7 leaves padding in every row, and the check covers all of biSizeImage, so pad
        // bytes must take the value as well.
        CPicture p(7, 3, c.bits, IMAGE_BMP);
        // The value is spread over each pixel in the byte: at 1 bit, 1 sets all eight bits; at 4
        // bits only the low nibble is kept, so 0x12 becomes 0x22.
        p.Clear(c.value);
        const uint8_t* rows = p.RowAddress(0);
        for (uint32_t i = 0; i < p.Header().biSizeImage; ++i)
            ASSERT_EQ(rows[i], c.expected) << c.bits;
    }
}

TEST(PictureSettings, ResolutionTransparencyAndCodecOptions) {
    CPicture p(4, 4, 8, IMAGE_BMP);
    EXPECT_EQ(p.XResolution(), 96);
    // 96 dpi is 3780 pixels per metre (96 / 0.0254, rounded); 300 dpi is 11811.
    EXPECT_EQ(p.Header().biXPelsPerMeter, 3780);
    p.SetXResolution(300);
    EXPECT_EQ(p.Header().biXPelsPerMeter, 11811);
    win::BITMAPINFOHEADER inBlock;
    // The header inside the block from Dib is kept in step with Header().
    std::memcpy(&inBlock, p.Dib(), sizeof inBlock);
    EXPECT_EQ(inBlock.biXPelsPerMeter, 11811);
    // Zero returns the resolution to 96 dpi.
    p.SetXResolution(0);
    EXPECT_EQ(p.XResolution(), 96);
    EXPECT_EQ(p.Header().biXPelsPerMeter, 3780);

    // 300 is out of range and leaves the index at 0.
    p.SetTransparentIndex(300);
    EXPECT_EQ(p.TransparentIndex(), 0);
    p.SetTransparentIndex(-1);
    EXPECT_EQ(p.TransparentIndex(), -1);
    EXPECT_FALSE(p.IsTransparent());

    // 11 is refused and the format stays 0.
    EXPECT_FALSE(p.SetFormatId(11));
    EXPECT_EQ(p.FormatId(), 0u);
    EXPECT_TRUE(p.SetFormatId(IMAGE_PNG));
    p.SetCodecOption(7, IMAGE_ANY); // 0 means the picture's own format
    EXPECT_EQ(p.CodecOption(IMAGE_PNG), 7u);
    EXPECT_EQ(p.CodecOption(42), 7u);
    EXPECT_EQ(p.JpegQuality(), 90);
}

TEST(PictureOwnership, TransferMovesAndGhostShares) {
    // Given an alpha plane so the move can be checked to carry it.
    auto source = std::make_unique<CPicture>(6, 4, 24, IMAGE_BMP);
    source->CreateAlphaPlane();
    uint8_t* block = source->Dib();
    CPicture moved;
    // The block pointer moves as it is, and the source is left empty.
    ASSERT_TRUE(moved.Transfer(*source, true));
    EXPECT_EQ(moved.Dib(), block);
    EXPECT_TRUE(moved.HasAlphaPlane());
    EXPECT_EQ(source->GetWidth(), 0);
    EXPECT_EQ(source->GetHeight(), 0);
    EXPECT_FALSE(source->IsValid());
    source.reset(); // must not free the moved memory (ASan checks)
    moved.Clear(7);

    {
        CPicture ghost;
        // A ghost uses the source's block without owning it: it cannot free it, be recreated, or
        // take another picture's memory.
        ghost.Ghost(&moved);
        EXPECT_EQ(ghost.Dib(), moved.Dib());
        EXPECT_FALSE(ghost.FreeData());
        EXPECT_EQ(ghost.Create(2, 2, 8, IMAGE_BMP), nullptr);
        CPicture other(1, 1, 8, IMAGE_BMP);
        EXPECT_FALSE(ghost.Transfer(other, false));
    }
    EXPECT_EQ(moved.RowAddress(0)[0], 7); // the source outlives its ghost intact

    // A settings copy never carries pixel memory along.
    CPicture fresh;
    fresh.CopyInfo(moved);
    EXPECT_FALSE(fresh.IsValid());
    EXPECT_TRUE(fresh.FreeData());
}

TEST(PictureOwnership, CopyWithAndWithoutPixels) {
    CPicture source(3, 2, 8, IMAGE_BMP);
    source.MakeGreyPalette();
    source.SetIndexAt(1, 1, 9);
    source.CreateAlphaPlane();
    source.SetAlphaAt(2, 0, 5);
    // With every flag set, pixels and the alpha plane are copied; with none, the grey palette
    // comes across but pixels stay zero and no alpha plane is made.
    CPicture full(source, true, true, true);
    EXPECT_EQ(full.IndexAt(1, 1), 9);
    EXPECT_EQ(full.AlphaAt(2, 0), 5);
    CPicture bare(source, false, false, false);
    EXPECT_EQ(bare.IndexAt(1, 1), 0);
    EXPECT_TRUE(bare.HasGreyPalette());
    EXPECT_FALSE(bare.HasAlphaPlane());
}

TEST(PictureBitfields, MasksOfAnyPositionAndWidth) {
    // One 16-bit pixel per mask layout; each channel is expanded from its own mask.
    struct Case {
        uint16_t word;
        uint32_t red, green, blue;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {0x7FFF, 0x7C00, 0x03E0, 0x001F, 248, 248, 248}, // 5-5-5 keeps (v << 3)
        {0xFFFF, 0xF800, 0x07E0, 0x001F, 248, 252, 248}, // 5-6-5
        {0xF0F0, 0xF000, 0x0F00, 0x00F0, 240, 0, 240},   // 4-4-4 in the high bits
        {0xFFC0, 0xFFC0, 0x0000, 0x0000, 255, 0, 0},     // a 10-bit channel keeps its top 8 bits
    };
    for (const Case& c : cases) {
        CPicture p(1, 1, 24, IMAGE_BMP);
        // The word is stored low byte first; the last two bytes are zero.
        const uint8_t source[4] = {static_cast<uint8_t>(c.word), static_cast<uint8_t>(c.word >> 8)};
        p.UnpackBitfields(source, c.red, c.green, c.blue, 16);
        const PictureColour colour = p.ColourAt(0, 0, false);
        EXPECT_EQ(colour.rgbRed, c.r) << std::hex << c.word;
        EXPECT_EQ(colour.rgbGreen, c.g) << std::hex << c.word;
        EXPECT_EQ(colour.rgbBlue, c.b) << std::hex << c.word;
    }
}

TEST(PicturePixels, OutsideRulesAndIndexes) {
    CPicture p(10, 2, 4, IMAGE_BMP);
    p.MakeGreyPalette();
    p.SetIndexAt(0, 0, 3);
    p.SetIndexAt(1, 0, 12);
    EXPECT_EQ(p.IndexAt(0, 0), 3);
    EXPECT_EQ(p.IndexAt(1, 0), 12);
    // At 4 bits pixel 0 is the high nibble: 3 and 12 make 0x3C.
    EXPECT_EQ(p.RowAddress(0)[0], 0x3C);
    EXPECT_EQ(p.IndexAt(-1, 0), 0x3C); // outside: the first row byte
    p.SetTransparentIndex(5);
    // With a transparent index set, outside reads return that index instead of the first row byte.
    EXPECT_EQ(p.IndexAt(-1, 0), 5);
    EXPECT_TRUE(sameColour(p.ColourAt(99, 0, false), p.PaletteEntry(5)));

    CPicture rgb(3, 3, 24, IMAGE_BMP);
    rgb.SetColourAt(0, 0, {1, 2, 3, 0}, false);
    // Outside reads on a 24-bit picture match the colour at (0, 0).
    EXPECT_TRUE(sameColour(rgb.ColourAt(-4, 7, false), {1, 2, 3, 0}));

    CPicture mono(8, 1, 1, IMAGE_BMP);
    mono.SetPaletteEntry(0, 0, 0, 0, 0);
    mono.SetPaletteEntry(1, 255, 255, 255, 0);
    // The third value is red, so red 255 with no green or blue is nearer black than white.
    mono.SetColourAt(2, 0, {0, 0, 255, 0}, false); // pure red is nearer black than white
    EXPECT_EQ(mono.IndexAt(2, 0), 0);
    mono.SetColourAt(3, 0, {200, 200, 200, 0}, false);
    EXPECT_EQ(mono.IndexAt(3, 0), 1);
    // Only pixel 3 is white; pixel 0 is the top bit, so pixel 3 is 0x10.
    EXPECT_EQ(mono.RowAddress(0)[0], 0x10);
}

TEST(PicturePalette, GreyRampImportantColoursAndSwaps) {
    CPicture p(2, 1, 4, IMAGE_BMP);
    p.MakeGreyPalette();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.PaletteEntry(static_cast<uint8_t>(i)).rgbRed, i * 17);
    EXPECT_FALSE(p.HasGreyPalette()); // a grey ramp is not the identity (i, i, i)

    p.SetImportantColours(300);
    // 300 is more than 16 colours and reads back as 0; 20 is clamped to 16.
    EXPECT_EQ(p.ImportantColours(), 0u);
    p.SetImportantColours(20);
    EXPECT_EQ(p.ImportantColours(), 16u);

    p.SetIndexAt(0, 0, 2);
    p.SetIndexAt(1, 0, 7);
    // Swapping moves both the pixel indexes and the entries, so entry 7 now holds 34, the old
    // entry 2.
    p.SwapPaletteIndexes(2, 7);
    EXPECT_EQ(p.IndexAt(0, 0), 7);
    EXPECT_EQ(p.IndexAt(1, 0), 2);
    EXPECT_EQ(p.PaletteEntry(7).rgbRed, 34);

    // The nearest-colour memo is cleared by every palette change.
    EXPECT_EQ(p.NearestPaletteIndex({34, 34, 34, 0}), 7);
    p.SetPaletteEntry(7, 0, 0, 0, 0);
    // Entry 2 now holds 119, so 34 lies 17 from both entry 1 (17) and entry 3 (51); the lower
    // index wins.
    EXPECT_EQ(p.NearestPaletteIndex({34, 34, 34, 0}), 1); // 17 and 51 tie; the first wins
}

TEST(PicturePlanes, SelectionBoxAndAlphaFromGrey) {
    CPicture p(4, 3, 24, IMAGE_BMP);
    p.FreeSelectionPlane();
    const auto& info = p.GetInfo();
    // With no plane the selection box is empty, its left past its right.
    EXPECT_GT(info.selectionLeft, info.selectionRight);
    EXPECT_TRUE(p.IsSelectedAt(1, 1)); // without a plane everything is selected

    CPicture grey8(4, 3, 8, IMAGE_BMP);
    for (int i = 0; i < 256; ++i)
        grey8.SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                              static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0);
    grey8.SetIndexAt(2, 1, 77);
    // Each 8-bit index is copied as the alpha of the pixel at the same place.
    ASSERT_TRUE(p.AlphaFromGreyPicture(grey8));
    EXPECT_EQ(p.AlphaAt(2, 1), 77);

    // A 1-bit identity palette is "grey" too, but has no byte per pixel to copy.
    CPicture grey1(4, 3, 1, IMAGE_BMP);
    // Entry 0 is already (0, 0, 0), so setting entry 1 to (1, 1, 1) makes the palette the
    // identity.
    grey1.SetPaletteEntry(1, 1, 1, 1, 0);
    ASSERT_TRUE(grey1.HasGreyPalette());
    CPicture other(4, 3, 24, IMAGE_BMP);
    EXPECT_FALSE(other.AlphaFromGreyPicture(grey1));
    EXPECT_FALSE(other.HasAlphaPlane());
}
