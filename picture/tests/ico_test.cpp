// Icon and cursor files: fixtures written byte by byte by make_ico_fixtures.py, and icons written
// here read back by Qt and by the reader.
#include "picture/ico.h"
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

bool decode(CPicture& picture, Bytes bytes, int formatId = IMAGE_ICO) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

Bytes encode(CPicture& picture) {
    CPictureMemFile file;
    EXPECT_TRUE(file.OpenNew());
    if (!picture.Encode(&file, IMAGE_ICO)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

QImage qtRead(const Bytes& bytes) {
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "ICO");
}

// y counted from the top, as the fixtures count it.
PictureColour topColour(const CPicture& p, int x, int y) {
    // CPicture rows count from the bottom, so top-counted row y is row height - 1 - y; in the
    // 3-row third frame, top row 1 is row 1 and top row 0 is row 2.
    return p.ColourAt(x, p.GetHeight() - 1 - y, false);
}

// Little-endian 32-bit read; the top byte is widened to uint32_t before the 24-bit shift so a byte
// of 0x80 or more cannot overflow a signed int.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

} // namespace

// three.ico holds three images: SetFrameNumber, called before decoding, chooses which entry fills
// the picture, while FrameCount reports every entry in the directory.
TEST(IcoRead, FrameNumberChoosesTheImage) {
    const Bytes file = readFixture("three.ico");
    CPicture third;
    third.SetFrameNumber(2);
    // IMAGE_ANY lets the format be recognised from the bytes, so FormatId is then checked to be
    // ICO.
    ASSERT_TRUE(decode(third, file, IMAGE_ANY));
    EXPECT_EQ(third.FormatId(), static_cast<uint32_t>(IMAGE_ICO));
    EXPECT_EQ(third.FrameCount(), 3);
    EXPECT_EQ(third.GetWidth(), 5);
    EXPECT_EQ(third.GetHeight(), 3);
    EXPECT_EQ(third.BitCount(), 24);
    EXPECT_FALSE(third.HasAlphaPlane());
    const PictureColour c = topColour(third, 4, 1);
    EXPECT_EQ(c.rgbBlue, 160);
    EXPECT_EQ(c.rgbGreen, 80);
    EXPECT_EQ(c.rgbRed, 7);

    CPicture second;
    second.SetFrameNumber(1);
    // Frame 1 is an 8 x 8, 8-bit image whose expected index is x * 8 + y counted from the top, so
    // top pixel (5, 2) holds 42.
    ASSERT_TRUE(decode(second, file));
    EXPECT_EQ(second.BitCount(), 8);
    EXPECT_EQ(second.IndexAt(5, 7 - 2), 5 * 8 + 2);
    // Qt, reading the same file, sees the same colours.
    QBuffer buffer;
    // A QBuffer over the same bytes lets QImageReader jump to image 1, the entry the picture
    // decoded.
    buffer.setData(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()));
    QImageReader reader(&buffer, "ICO");
    ASSERT_TRUE(reader.jumpToImage(1));
    const QImage qt = reader.read();
    ASSERT_EQ(qt.size(), QSize(8, 8));
    const PictureColour p = topColour(second, 5, 2);
    // The picture's colour at the same top-counted position is packed with qRgb so it compares
    // directly with Qt's pixel.
    EXPECT_EQ(qt.pixel(5, 2), qRgb(p.rgbRed, p.rgbGreen, p.rgbBlue));

    // The picture starts as a 3 x 3 BMP, so the test can see that asking for frame 3 of frames 0
    // to 2 fails, still reports the file's frame count and leaves the old width.
    CPicture beyond(3, 3, 24, IMAGE_BMP);
    beyond.SetFrameNumber(3);
    EXPECT_FALSE(decode(beyond, file));
    EXPECT_EQ(beyond.FrameCount(), 3);
    EXPECT_EQ(beyond.GetWidth(), 3); // the picture keeps what it had
}

// A cursor goes through the same reader; the fixture is a 1-bit 8 x 8 checkerboard whose
// top-counted index is (x ^ y) & 1.
TEST(IcoRead, CursorReadsLikeAnIcon) {
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("arrow.cur")));
    EXPECT_EQ(p.BitCount(), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(p.IndexAt(x, 7 - y), (x ^ y) & 1);
}

// Every masked pixel holds index 9, so that index becomes the transparent index and no alpha plane
// is made; bottom-left (0, 0) is a masked corner, and visible top (10, 5) keeps 15 % 8 = 7.
TEST(IcoRead, MaskOfOneColourBecomesTheTransparentIndex) {
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("corners.ico")));
    EXPECT_EQ(p.BitCount(), 4);
    EXPECT_EQ(p.TransparentIndex(), 9);
    EXPECT_FALSE(p.HasAlphaPlane());
    EXPECT_EQ(p.IndexAt(0, 0), 9);
    EXPECT_EQ(p.IndexAt(10, 31 - 5), 15 % 8);
}

// The masked pixels hold several indices, so an index the image does not use, 255, is written into
// each of them and becomes the transparent index.
TEST(IcoRead, MaskOfSeveralColoursTakesAnUnusedIndex) {
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("unused.ico")));
    EXPECT_EQ(p.TransparentIndex(), 255);
    EXPECT_FALSE(p.HasAlphaPlane());
    EXPECT_EQ(p.IndexAt(1, 3), 255);
    EXPECT_EQ(p.IndexAt(2, 0), 255);
    EXPECT_EQ(p.IndexAt(0, 3), 0);
    EXPECT_EQ(p.IndexAt(3, 0), 15);
}

// Visible pixels of the masked pixels' colour stay visible: only what the mask hides is
// transparent.
TEST(IcoRead, MaskHidesOnlyTheMaskedPixels) {
    // In both files some visible pixels are black like the masked ones, so no key index can stand
    // for the mask: an alpha plane is made and TransparentIndex stays -1.
    for (const char* name : {"blackdrawing.ico", "blackdrawing24.ico"}) {
        CPicture p;
        ASSERT_TRUE(decode(p, readFixture(name))) << name;
        EXPECT_EQ(p.TransparentIndex(), -1) << name;
        ASSERT_TRUE(p.HasAlphaPlane()) << name;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Only border pixels are masked; the border and both diagonals are black, so
                // interior diagonal pixels must keep alpha 255 though they share the masked
                // colour.
                const bool border = x == 0 || x == 7 || y == 0 || y == 7;
                const bool black = border || x == y || x == 7 - y;
                EXPECT_EQ(p.AlphaAt(x, 7 - y), border ? 0 : 255) << name << " " << x << "," << y;
                EXPECT_EQ(topColour(p, x, y).rgbRed, black ? 0 : 255)
                    << name << " " << x << "," << y;
            }
    }

    // The masked pixels' index is shown elsewhere, and the highest free index repeats a visible
    // colour: the next free one takes the mask.
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("sharedindex.ico")));
    EXPECT_EQ(p.TransparentIndex(), 254);
    EXPECT_FALSE(p.HasAlphaPlane());
    // Masked positions take 254, while the visible (1, 2) keeps its own index 5.
    EXPECT_EQ(p.IndexAt(1, 3), 254);
    EXPECT_EQ(p.IndexAt(0, 2), 254);
    EXPECT_EQ(p.IndexAt(1, 2), 5);
}

// The masked pixels share one colour, yet the icon's own alpha must not give way to a key colour.
TEST(IcoRead, ThirtyTwoBitIconKeepsItsAlphaUnderTheMask) {
    // The 32-bit icon decodes to 24 bits plus alpha; masked pixels get alpha 0 and others keep the
    // stored alpha, e.g. top (2, 1) has 60 * 2 + 10 * 1 + 5 = 135.
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("alpha32.ico")));
    EXPECT_EQ(p.BitCount(), 24);
    ASSERT_TRUE(p.HasAlphaPlane());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool masked = (x == 0 && y == 0) || (x == 3 && y == 3);
            EXPECT_EQ(p.AlphaAt(x, 3 - y), masked ? 0 : 60 * x + 10 * y + 5) << x << "," << y;
            if (!masked) {
                EXPECT_EQ(topColour(p, x, y).rgbBlue, x * 50);
            }
        }
    EXPECT_EQ(p.TransparentIndex(), -1);
}

// With every pixel masked, index 0 becomes transparent and the colour reads back as 255 minus each
// channel: the expected blue, green, red are 225, 235, 245.
TEST(IcoRead, FullMaskInvertsTheColours) {
    CPicture p;
    ASSERT_TRUE(decode(p, readFixture("allmask.ico")));
    EXPECT_EQ(p.TransparentIndex(), 0);
    const PictureColour c = p.ColourAt(2, 1, false);
    EXPECT_EQ(c.rgbBlue, 255 - 30);
    EXPECT_EQ(c.rgbGreen, 255 - 20);
    EXPECT_EQ(c.rgbRed, 255 - 10);
}

// In the ICO directory a width or height byte of 0 means 256; such an entry may hold a PNG stream
// (here 3 x 2) or a plain 256 x 256 bitmap, and both must decode.
TEST(IcoRead, ZeroSizedEntriesArePngOrBitmapsOf256) {
    CPicture png;
    ASSERT_TRUE(decode(png, readFixture("png.ico"), IMAGE_ANY));
    EXPECT_EQ(png.FormatId(), static_cast<uint32_t>(IMAGE_ICO));
    EXPECT_EQ(png.FrameCount(), 1);
    EXPECT_EQ(png.GetWidth(), 3);
    EXPECT_EQ(png.GetHeight(), 2);
    EXPECT_EQ(topColour(png, 2, 1).rgbRed, 200);
    EXPECT_EQ(topColour(png, 2, 1).rgbGreen, 100);

    CPicture size;
    // SetEscape(-1) asks only for the size: the width is known afterwards, yet the picture holds
    // no valid image.
    size.SetEscape(-1);
    ASSERT_TRUE(decode(size, readFixture("png.ico")));
    EXPECT_EQ(size.GetWidth(), 3);
    EXPECT_FALSE(size.IsValid());

    CPicture big;
    ASSERT_TRUE(decode(big, readFixture("bitmap256.ico")));
    EXPECT_EQ(big.GetWidth(), 256);
    EXPECT_EQ(big.GetHeight(), 256);
    // In the 256 bitmap, top-counted (17, 1) holds index 1 and (17, 17) holds 0.
    EXPECT_EQ(big.IndexAt(17, 255 - 1), 1);
    EXPECT_EQ(big.IndexAt(17, 255 - 17), 0);

    // A PNG entry whose stream is broken is a failure, not an empty picture.
    Bytes broken = readFixture("png.ico");
    // The PNG stream begins at 22, after the 6-byte header and one 16-byte entry; flipping a byte
    // 20 bytes into it breaks the stream.
    broken[22 + 20] ^= 0xFF;
    CPicture bad;
    EXPECT_FALSE(decode(bad, broken));
    EXPECT_FALSE(bad.IsValid());
}

// The embedded PNG, from offset 22, is first decoded on its own to record the PNG reader's error,
// which the icon reader must report word for word.
TEST(IcoRead, PngImageTooLargeFailsWithThePngReadersText) {
    const Bytes file = readFixture("hugepng.ico");
    CPicture png;
    EXPECT_FALSE(decode(png, Bytes(file.begin() + 22, file.end()), IMAGE_PNG));
    ASSERT_STRNE(png.LastError(), "");
    CPicture icon;
    EXPECT_FALSE(decode(icon, file));
    EXPECT_STREQ(icon.LastError(), png.LastError());
}

// Header faults fail with an empty LastError; the final loop only requires that every truncated
// prefix returns.
TEST(IcoRead, MalformedFilesFailQuietly) {
    const Bytes good = readFixture("three.ico");
    Bytes wrongType = good;
    // Byte 2 is the header's type, 1 for icons and 2 for cursors; 3 is neither.
    wrongType[2] = 3;
    Bytes reserved = good;
    // Byte 0 is the reserved word, which must be zero.
    reserved[0] = 1;
    Bytes farOffset = good;
    // Bytes 6 + 12 to 6 + 15 are the first entry's image offset; 0x7F in its top byte points far
    // past the end.
    farOffset[6 + 12 + 3] = 0x7F;
    Bytes manyColours = good; // the first image claims 2^32 - 1 palette entries
    // first is where the first image's bitmap header starts; bytes 32 to 35 of that header are its
    // colour count.
    const uint32_t first = le32(good, 6 + 12);
    for (int i = 0; i < 4; ++i)
        manyColours[first + 32 + i] = 0xFF;
    for (const Bytes& bytes : {wrongType, reserved, farOffset}) {
        CPicture p;
        EXPECT_FALSE(decode(p, bytes));
        EXPECT_STREQ(p.LastError(), "");
    }
    CPicture colours;
    EXPECT_TRUE(decode(colours, manyColours)); // the mask cannot be read: as far as it went
    EXPECT_EQ(colours.GetWidth(), 16);
    // Every third prefix length from 0; results are ignored, decoding just has to end.
    for (size_t n = 0; n < good.size(); n += 3) {
        CPicture p;
        decode(p, Bytes(good.begin(), good.begin() + static_cast<long>(n)), IMAGE_ANY);
    }
}

TEST(IcoWrite, AlphaPictureBecomesThirtyTwoBitIconWithMask) {
    // 5 x 4 picture whose diagonal x == y gets alpha 0 and every other pixel alpha 200.
    CPicture p(5, 4, 24, IMAGE_BMP);
    ASSERT_TRUE(p.CreateAlphaPlane());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            p.SetColourAt(x, y,
                          {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 60), 90,
                           static_cast<uint8_t>(x == y ? 0 : 200)},
                          true);
        }
    const Bytes file = encode(p);
    // Header 6, entry 16, bitmap header 40, 20 pixels of 4 bytes, then a 1-bit mask of 4 rows
    // padded to 4 bytes each: 158 bytes.
    ASSERT_EQ(file.size(), 6u + 16 + 40 + 5 * 4 * 4 + 4 * 4);
    EXPECT_EQ(file[6], 5);
    EXPECT_EQ(file[7], 4);
    EXPECT_EQ(file[6 + 6], 32); // bit count
    // Entry bytes 8 to 11 hold the image size, 40 + 80 + 16 = 136; bytes 12 to 15 hold its offset,
    // 22.
    EXPECT_EQ(le32(file, 6 + 8), 40u + 80 + 16);
    EXPECT_EQ(le32(file, 6 + 12), 22u);
    // The mask follows the header and 80 pixel bytes; in row y (bottom first) the pixel x == y
    // sets bit 0x80 >> y of the row's first byte.
    const size_t mask = 22 + 40 + 80;
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(file[mask + 4 * y], 0x80 >> y) << y; // bottom row first, x == y marked

    // Qt counts rows from the top, so Qt row r is picture row 3 - r.
    const QImage qt = qtRead(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(qt.isNull());
    EXPECT_EQ(qAlpha(qt.pixel(1, 2)), 0);     // picture (1, 1)
    EXPECT_EQ(qAlpha(qt.pixel(2, 0)), 200);   // picture (2, 3)
    // Picture (2, 3) got channel values 100, 180, 90; Qt's red 90 and blue 100 show the
    // initialiser lists blue, green, red, alpha.
    EXPECT_NEAR(qRed(qt.pixel(2, 0)), 90, 2); // Qt keeps colours premultiplied
    EXPECT_NEAR(qBlue(qt.pixel(2, 0)), 100, 2);
    CPicture back;
    ASSERT_TRUE(decode(back, file));
    EXPECT_EQ(back.AlphaAt(2, 3), 200);
    EXPECT_EQ(back.AlphaAt(1, 1), 0);
}

TEST(IcoWrite, TransparentIndexGoesIntoTheMask) {
    // A 4 x 2, 4-bit picture; only (1, 0) holds index 6, which is then made transparent, so the
    // encoder has to mark it in the mask.
    CPicture p(4, 2, 4, IMAGE_BMP);
    for (uint8_t i = 0; i < 16; ++i)
        p.SetPaletteEntry(i, static_cast<uint8_t>(i * 15), 80, 160, 0);
    p.SetIndexAt(1, 0, 6);
    p.SetTransparentIndex(6);
    const Bytes file = encode(p);
    ASSERT_FALSE(file.empty());
    // Byte 8 is the entry's colour count, 16 for a 4-bit image.
    EXPECT_EQ(file[8], 16); // colour count
    const QImage qt = qtRead(file);
    ASSERT_FALSE(qt.isNull());
    // Picture (1, 0) is Qt (1, 1), since the picture's bottom row is Qt's row 1.
    EXPECT_EQ(qAlpha(qt.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(qt.pixel(0, 1)), 255);
    EXPECT_EQ(qRed(qt.pixel(0, 1)), 0);
    EXPECT_EQ(p.PaletteEntry(6).rgbRed, 90); // the palette itself is unchanged
}

// A side over 256 cannot be written in the one-byte size fields, so the encoder stores a PNG and
// writes 0 for width and height.
TEST(IcoWrite, LargePictureIsStoredAsPng) {
    CPicture p(300, 300, 24, IMAGE_BMP);
    // Bottom-row pixel (299, 0); with blue, green, red order its red is 3.
    p.SetColourAt(299, 0, {1, 2, 3, 0}, false);
    const Bytes file = encode(p);
    ASSERT_GT(file.size(), 22u + 8);
    EXPECT_EQ(file[4], 1); // one image
    EXPECT_EQ(file[6], 0);
    EXPECT_EQ(file[7], 0);
    // With one image, its size is everything after the 22 bytes of header and entry.
    EXPECT_EQ(le32(file, 6 + 8), file.size() - 22);
    EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 26), (Bytes{0x89, 'P', 'N', 'G'}));
    CPicture back;
    ASSERT_TRUE(decode(back, file));
    EXPECT_EQ(back.GetWidth(), 300);
    EXPECT_EQ(back.ColourAt(299, 0, false).rgbRed, 3);

    CPicture nothing;
    // A default-constructed picture holds no image, so encoding fails with this message.
    EXPECT_TRUE(encode(nothing).empty());
    EXPECT_STREQ(nothing.LastError(), "null image!!!");
}
