// Wireless bitmaps: hand-built files read pixel by pixel, the header integers as written, and
// the refusals with their texts.
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"
#include "picture/wbmp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Forwards to decodeBytes with the WBMP format unless a test passes another one, as IMAGE_ANY,
// which lets the reader find the format by probing.
bool decode(CPicture& picture, std::vector<uint8_t> bytes, int formatId = IMAGE_WBMP) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Returns every byte the encoder wrote to a fresh memory file, or an empty vector when Encode
// refuses the picture.
std::vector<uint8_t> encode(CPicture& picture) {
    CPictureMemFile file;
    file.OpenNew();
    if (!picture.Encode(&file, IMAGE_WBMP)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

} // namespace

// Bytes 0 and 0 are the type and the fixed header, then width 10 and height 2. Each 10-pixel row
// takes two whole bytes. The file's first row, 0xAA 0x80, lands at y 1 because picture rows count
// from the bottom. The second row, 0x00 0x40, sets only x 9.
TEST(WbmpRead, RowsFromTheTopWithOneAsWhite) {
    // 10 x 2: row 0 = 1010101010, row 1 = 0000000001.
    CPicture p;
    ASSERT_TRUE(decode(p, {0, 0, 10, 2, 0xAA, 0x80, 0x00, 0x40}, IMAGE_ANY)) << p.LastError();
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_WBMP));
    ASSERT_EQ(p.BitCount(), 1);
    ASSERT_EQ(p.GetWidth(), 10);
    ASSERT_EQ(p.GetHeight(), 2);
    EXPECT_EQ(p.PaletteEntry(0).rgbRed, 0);
    EXPECT_EQ(p.PaletteEntry(1).rgbRed, 255);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(p.IndexAt(x, 1), x % 2 == 0 ? 1 : 0) << x;
        EXPECT_EQ(p.IndexAt(x, 0), x == 9 ? 1 : 0) << x;
    }
}

// Only the top row (0xFF) is present. It lands at y 2, and the two missing rows stay at index 0.
TEST(WbmpRead, ShortRowsStayBlackAndSizeQueryReadsNoPixels) {
    CPicture p;
    ASSERT_TRUE(decode(p, {0, 0, 8, 3, 0xFF}));
    EXPECT_EQ(p.IndexAt(0, 2), 1);
    EXPECT_EQ(p.IndexAt(0, 1), 0);
    EXPECT_EQ(p.IndexAt(7, 0), 0);

    CPicture sized;
    sized.SetEscape(-1);
    // 200 x 100 without any pixel rows.
    ASSERT_TRUE(decode(sized, {0, 0, 0x81, 0x48, 0x64, 0xFF}));
    EXPECT_EQ(sized.GetWidth(), 200);
    EXPECT_EQ(sized.GetHeight(), 100);
    EXPECT_FALSE(sized.IsValid());
}

// The last case keeps the width's continuation bit set for six bytes and ends it only on the
// seventh, and that overlong integer is refused as not a WBMP.
TEST(WbmpRead, MalformedFilesFailWithTheirTexts) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 8}, "Not a WBMP"},                  // ends inside the header
        {{0, 0, 8, 1}, "Not a WBMP"},               // nothing after the header
        {{1, 0, 8, 1, 0}, "Unsupported WBMP type"}, // type 1
        {{0, 0, 0, 1, 0}, "Corrupted WBMP"},        // width 0
        {{0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 1, 0}, "Not a WBMP"}, // endless integer
    };
    for (const Case& c : cases) {
        CPicture p;
        EXPECT_FALSE(decode(p, c.bytes));
        EXPECT_STREQ(p.LastError(), c.text);
    }
    // A file stream reports its end only after a failed read; the header-only file fails alike.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const uint8_t headerOnly[] = {0, 0, 8, 1};
    std::fwrite(headerOnly, 1, sizeof headerOnly, file);
    std::rewind(file);
    CPicture p;
    EXPECT_FALSE(p.DecodeStdioFile(file, IMAGE_WBMP));
    EXPECT_STREQ(p.LastError(), "Not a WBMP");
    std::fclose(file);
}

// 200 pixels pack into 25 bytes per row after a 5-byte header. The top row (y 1) is written first,
// so its leftmost pixel is bit 7 of byte 5 (0x80). The last byte holds x 192 to 199 of the bottom
// row, so x 199 is bit 0 (0x01).
TEST(WbmpWrite, HeaderIntegersAndRowsRoundTrip) {
    CPicture p(200, 2, 1, IMAGE_ANY);
    p.MakeGreyPalette();
    p.SetIndexAt(0, 1, 1);   // top-left white
    p.SetIndexAt(199, 0, 1); // bottom-right white
    const std::vector<uint8_t> bytes = encode(p);
    ASSERT_EQ(bytes.size(), 5u + 2 * 25);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5),
              (std::vector<uint8_t>{0, 0, 0x81, 0x48, 2}));
    EXPECT_EQ(bytes[5], 0x80);
    EXPECT_EQ(bytes.back(), 0x01);

    CPicture back;
    ASSERT_TRUE(decode(back, bytes));
    EXPECT_EQ(back.IndexAt(0, 1), 1);
    EXPECT_EQ(back.IndexAt(199, 0), 1);
    EXPECT_EQ(back.IndexAt(1, 1), 0);

    // A width under 128 needs no continuation byte: 100 is written as the single byte 0x64.
    CPicture narrow(100, 1, 1, IMAGE_ANY);
    EXPECT_EQ(encode(narrow)[2], 0x64);
}

// An 8-bit picture is refused before anything reaches the file, so the file stays at size 0.
TEST(WbmpWrite, OnlyOneBitPicturesAreWritten) {
    CPicture p(4, 4, 8, IMAGE_ANY);
    CPictureMemFile file;
    file.OpenNew();
    EXPECT_FALSE(p.Encode(&file, IMAGE_WBMP));
    EXPECT_STREQ(p.LastError(), "Can't save this image as WBMP");
    EXPECT_EQ(file.Size(), 0);
}

TEST(WbmpRead, OneColumnOfQuarterBillionRowsIsRefusedBeforeAllocating) {
    // 1 x 268435328: few pixel bits, but each row pads to 4 bytes, about 1 GB in all.
    std::vector<uint8_t> bytes = {0, 0, 1, 0xFF, 0xFF, 0xFF, 0x00};
    // 0xFF 0xFF 0xFF 0x00 gives 127·2^21 + 127·2^14 + 127·2^7 = 268435328. Only 17 pixel bytes
    // follow, and the failure text shows that Create refuses the size before any row is read.
    bytes.resize(24, 0x80);
    CPicture p;
    EXPECT_FALSE(decode(p, bytes));
    EXPECT_STREQ(p.LastError(), "WBMP Create failed");
    EXPECT_FALSE(p.IsValid());
}
