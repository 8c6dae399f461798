// GIF files: hand-built files (their image data written by a minimal coder of the test's own)
// for each reading rule, our written files read back by Qt's GIF reader and by ours, the block
// bytes of the writer, and malformed input.
#include "picture/gif.h"
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left operand by value and returns it extended, so chains such as header() + control()
// + image() build a file left to right and leave every operand unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Little-endian 16-bit field as GIF stores it: 300 gives {0x2C, 0x01}, 65535 gives {0xFF, 0xFF};
// bits above 16 are dropped by the casts.
Bytes word(int v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Image data that any GIF decoder reads: every pixel a literal code, with a clear code after
// every second one so that the code width never grows.
Bytes imageData(const std::vector<int>& pixels, int codeSize) {
    // With the default code size 2 the clear code is 4 and the end code 5, so literals 0..3 are
    // the only pixel values that fit.
    const int clear = 1 << codeSize;
    // Two literals after a clear add one table entry at most (code 6 for code size 2), which stays
    // below 1 << width, so a decoder never widens its codes.
    const int width = codeSize + 1;
    std::vector<int> codes{clear};
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A clear goes before pixels 2, 4, 6 and so on; pixels {1, 1} give the codes {4, 1, 1, 5}.
        if (i > 0 && i % 2 == 0) codes.push_back(clear);
        codes.push_back(pixels[i]);
    }
    codes.push_back(clear + 1);
    Bytes packed;
    // Codes are packed least significant bit first; for {4, 1, 1, 5} at width 3 the accumulator
    // reaches 76 after nine bits, emits 0x4C, keeps one bit, then ends at 10, so the packed data
    // is {0x4C, 0x0A}.
    uint32_t acc = 0;
    int bits = 0;
    for (int code : codes) {
        acc |= static_cast<uint32_t>(code) << bits;
        for (bits += width; bits >= 8; bits -= 8, acc >>= 8)
            packed.push_back(static_cast<uint8_t>(acc));
    }
    // Flushes the last partial byte; its unused high bits are zero.
    if (bits > 0) packed.push_back(static_cast<uint8_t>(acc));
    // Image data starts with the minimum code size byte that a decoder uses to derive the clear
    // and end codes.
    Bytes out{static_cast<uint8_t>(codeSize)};
    // Splits the packed bytes into sub-blocks of at most 255, each preceded by its length.
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(at),
                   packed.begin() + static_cast<long>(at + n));
    }
    // A zero-length sub-block ends the image data.
    out.push_back(0);
    return out;
}

// Header with a global table of `entries` colours (entry i = (i * 10, 100 + i, 200 - i)), or none.
Bytes header(int width, int height, int entries) {
    Bytes h = Bytes{'G', 'I', 'F', '8', '9', 'a'} + word(width) + word(height);
    // Finds the smallest field with 2 << field >= entries: 2 gives 0, 4 gives 1, 16 gives 3; 3
    // entries would give 1 and a padded four-entry table.
    int sizeField = 0;
    while ((2 << sizeField) < entries)
        ++sizeField;
    // 0x80 marks a global table and the low three bits give its size, so 4 entries give 0x81; zero
    // entries give no table and a zero flag byte.
    h.push_back(entries > 0 ? static_cast<uint8_t>(0x80 | sizeField) : 0);
    // Background index and pixel aspect ratio, both zero.
    h.push_back(0);
    h.push_back(0);
    // Always writes the full power-of-two count; entry 3 is (30, 103, 197), which the four-entry
    // test checks.
    for (int i = 0; entries > 0 && i < (2 << sizeField); ++i)
        h = h + Bytes{static_cast<uint8_t>(i * 10), static_cast<uint8_t>(100 + i),
                      static_cast<uint8_t>(200 - i)};
    return h;
}

// Graphic control extension: disposal sits in bits 2..4 and bit 0 says a see-through index
// follows, so control(2, 3) gives flags 0x09 and index 3.
Bytes control(int disposal, int transparent) {
    const uint8_t flags = static_cast<uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0));
    // Introducer, label, block size 4, flags, a zero delay in two bytes, the index (0 when none),
    // then the terminator.
    return {0x21, 0xF9, 4, flags, 0, 0, static_cast<uint8_t>(transparent < 0 ? 0 : transparent), 0};
}

// Image descriptor after the ',' separator; the caller must pass flags that match localTable (0x80
// with a two-entry table, 0x40 for interlacing), because the table is appended as given.
Bytes image(int left, int top, int width, int height, const std::vector<int>& pixels,
            int codeSize = 2, uint8_t flags = 0, const Bytes& localTable = {}) {
    return Bytes{','} + word(left) + word(top) + word(width) + word(height) + Bytes{flags} +
           localTable + imageData(pixels, codeSize);
}

// Default format is GIF; callers pass IMAGE_ANY to make the reader detect the format from the
// bytes.
bool decode(CPicture& picture, Bytes bytes, int formatId = IMAGE_GIF) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Goes through the general CPicture encoder with the GIF format id; an empty result means failure,
// and the caller then prints LastError.
Bytes encode(CPicture& picture) {
    CPictureMemFile file;
    file.OpenNew();
    if (!picture.Encode(&file, IMAGE_GIF)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// Same as encode, but through CPictureGIF's own Encode, which takes no format id.
Bytes encodeGif(CPictureGIF& picture) {
    CPictureMemFile file;
    file.OpenNew();
    if (!picture.Encode(&file)) return {};
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// The picture Qt's GIF reader shows after the file's last image (every image is a frame to it).
QImage qtRead(const Bytes& bytes) {
    // Qt reads from an in-memory buffer over a copy of the bytes.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "GIF");
    QImage last;
    // Reads frames until Qt returns a null image; for a file with one image the result is that
    // whole image.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        last = frame;
    return last;
}

// Index of the pixel at (x, y) counted from the top.
int indexFromTop(const CPicture& p, int x, int y) {
    // IndexAt counts rows from the bottom, so the top-based y is flipped: with height 2, top row 0
    // is stored row 1.
    return p.IndexAt(x, p.GetHeight() - 1 - y);
}

// 256 distinct colours spread over a picture, so that every tile palette is full.
PictureColour busyColour(int x, int y) {
    // The uint8_t casts keep each channel modulo 256.
    return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13 + x * 3),
            static_cast<uint8_t>((x * y) ^ 0x5A), 0};
}

} // namespace

// Four entries need only 2 bits, yet the reader is expected to give a 4-bit picture, once without
// and once with a see-through index 2.
TEST(GifRead, FourEntryTableGivesFourBitPicture) {
    const std::vector<int> pixels{0, 1, 2, 3, 3, 2};
    for (int transparent : {-1, 2}) {
        SCOPED_TRACE(transparent);
        // The control block is added only when a see-through index is tested, so the first pass
        // covers a file without one.
        const Bytes file = header(3, 2, 4) +
                           (transparent >= 0 ? control(0, transparent) : Bytes{}) +
                           image(0, 0, 3, 2, pixels) + Bytes{';'};
        CPicture p;
        // IMAGE_ANY makes the reader recognise the GIF from its content, which the FormatId check
        // confirms.
        ASSERT_TRUE(decode(p, file, IMAGE_ANY)) << p.LastError();
        EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_GIF));
        EXPECT_EQ(p.FrameCount(), 1);
        ASSERT_EQ(p.BitCount(), 4);
        ASSERT_EQ(p.GetWidth(), 3);
        EXPECT_EQ(p.TransparentIndex(), transparent);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(indexFromTop(p, i % 3, i / 3), pixels[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(p.PaletteEntry(3).rgbRed, 30);
        EXPECT_EQ(p.PaletteEntry(3).rgbBlue, 197);
        // Entries 4..15 lie beyond the file's table; the test expects their green to be 255 when a
        // see-through index is set and 0 otherwise.
        const int padding = transparent >= 0 ? 255 : 0;
        for (int i = 4; i < 16; ++i)
            EXPECT_EQ(p.PaletteEntry(static_cast<uint8_t>(i)).rgbGreen, padding) << i;
    }
}

// Interlaced passes visit rows 0, 8, then 4, then 2, 6, then the odd rows 1, 3, 5, 7, 9.
TEST(GifRead, InterlacedRowsFollowThePasses) {
    // Height 10: the data's lines hold the values 0..9 in the order the passes visit them.
    const int order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    // Each data line is two pixels equal to the row it belongs in, so a correct de-interlace
    // leaves row y holding y.
    std::vector<int> pixels;
    for (int line : order)
        pixels.insert(pixels.end(), {line, line});
    // Sixteen entries and code size 4 let literals up to 9 fit; flags 0x40 mark the image as
    // interlaced.
    const Bytes file = header(2, 10, 16) + image(0, 0, 2, 10, pixels, 4, 0x40) + Bytes{';'};
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(indexFromTop(p, 1, y), y) << y;
}

TEST(GifRead, FramesComposeOverTheDisposedBackground) {
    // Frame 0 fills 3 x 2 with 1 (transparent index 3, disposal 2); frame 1 paints 2 at (1,1).
    const Bytes file = header(3, 2, 4) + control(2, 3) + image(0, 0, 3, 2, {1, 1, 1, 1, 1, 1}) +
                       control(0, -1) + image(1, 1, 1, 1, {2}) + Bytes{';'};
    CPicture first;
    ASSERT_TRUE(decode(first, file)) << first.LastError();
    EXPECT_EQ(first.FrameCount(), 2);
    EXPECT_EQ(indexFromTop(first, 0, 0), 1);

    CPicture second;
    second.SetFrameNumber(1);
    ASSERT_TRUE(decode(second, file)) << second.LastError();
    ASSERT_EQ(second.GetWidth(), 3);
    ASSERT_EQ(second.GetHeight(), 2);
    // Disposal 2 on frame 0 leaves its area as index 3, the see-through index; only (1, 1) from
    // the top holds frame 1's 2.
    const int expected[2][3] = {{3, 3, 3}, {3, 2, 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(indexFromTop(second, x, y), expected[y][x]) << x << "," << y;

    // Without disposal the first frame stays below the second.
    const Bytes kept = header(3, 2, 4) + control(1, 3) + image(0, 0, 3, 2, {1, 1, 1, 1, 1, 1}) +
                       control(0, -1) + image(1, 1, 1, 1, {2}) + Bytes{';'};
    CPicture over;
    over.SetFrameNumber(1);
    ASSERT_TRUE(decode(over, kept)) << over.LastError();
    EXPECT_EQ(indexFromTop(over, 0, 0), 1);
    EXPECT_EQ(indexFromTop(over, 1, 1), 2);

    // Asking for frame 2 of a two-frame file fails, but the frame count is still reported.
    CPicture missing;
    missing.SetFrameNumber(2);
    EXPECT_FALSE(decode(missing, file));
    EXPECT_EQ(missing.FrameCount(), 2);
}

TEST(GifFrames, AllFramesAreKeptComposedAndWrittenBackAsAnAnimation) {
    // Every frame uses disposal 1, so each one is drawn over the previous composed result.
    const Bytes file = header(3, 2, 4) + control(1, -1) +
                       image(0, 0, 3, 2, std::vector<int>(6, 1)) + control(1, -1) +
                       image(1, 1, 1, 1, {2}) + control(1, -1) + image(0, 0, 1, 1, {3}) +
                       Bytes{';'};
    // Indexed [frame][row from top][x]: frame 1 adds 2 at (1, 1), frame 2 adds 3 at (0, 0).
    const int expected[3][2][3] = {
        {{1, 1, 1}, {1, 1, 1}}, {{1, 1, 1}, {1, 2, 1}}, {{3, 1, 1}, {1, 2, 1}}};
    // Each kept frame is expected to be a single composed picture, not itself in all-frames mode.
    auto expectFrames = [&](const CPicture& p) {
        ASSERT_EQ(p.Frames().size(), 3u);
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            const CPicture* frame = p.Frames()[static_cast<size_t>(f)];
            ASSERT_NE(frame, nullptr);
            EXPECT_FALSE(frame->AllFrames());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(indexFromTop(*frame, x, y), expected[f][y][x]) << x << "," << y;
        }
    };

    CPicture all;
    all.SetAllFrames(true);
    // Reading goes up to the chosen frame, so choosing the last frame keeps all three.
    all.SetFrameNumber(2);
    ASSERT_TRUE(decode(all, file)) << all.LastError();
    EXPECT_EQ(all.FrameCount(), 3);
    expectFrames(all);

    // Reading stops at the chosen frame; the slots after it stay empty.
    CPicture first;
    // The frame number stays at its default of 0, so the file is read only up to the first frame.
    first.SetAllFrames(true);
    ASSERT_TRUE(decode(first, file)) << first.LastError();
    ASSERT_EQ(first.Frames().size(), 3u);
    EXPECT_NE(first.Frames()[0], nullptr);
    EXPECT_EQ(first.Frames()[1], nullptr);

    // Written from plain Encode, the frames become an animation that Qt and our reader agree on.
    const Bytes written = encode(all);
    ASSERT_FALSE(written.empty()) << all.LastError();
    QByteArray data(reinterpret_cast<const char*>(written.data()),
                    static_cast<qsizetype>(written.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "GIF");
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const QImage frame = reader.read();
        ASSERT_FALSE(frame.isNull());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const int i = expected[f][y][x];
                // Qt's colours come from the header formula: index i is (i * 10, 100 + i, 200 -
                // i).
                EXPECT_EQ(frame.pixelColor(x, y), QColor(i * 10, 100 + i, 200 - i))
                    << x << "," << y;
            }
    }
    // Exactly three frames were written.
    EXPECT_TRUE(reader.read().isNull());
    CPicture again;
    again.SetAllFrames(true);
    again.SetFrameNumber(2);
    ASSERT_TRUE(decode(again, written)) << again.LastError();
    expectFrames(again);
}

TEST(GifRead, TilesWithoutGlobalTableAssembleIntoTrueColour) {
    // A 4 x 2 screen of four 2 x 1 tiles, each with its own two-colour table.
    auto table = [](int tile) {
        // Entry 0 is (tile * 50, 0, 0) and entry 1 is (0, tile * 50 + 1, 0), so each tile's two
        // pixels can be told apart by their red and green.
        return Bytes{static_cast<uint8_t>(tile * 50),     0, 0, 0,
                     static_cast<uint8_t>(tile * 50 + 1), 0};
    };
    Bytes file = header(4, 2, 0);
    for (int tile = 0; tile < 4; ++tile)
        file = file + image((tile % 2) * 2, tile / 2, 2, 1, {0, 1}, 2, 0x80, table(tile));
    file = file + Bytes{';'};
    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    // No global table and differing local tables cannot share one palette, so the reader is
    // expected to build a 24-bit picture.
    ASSERT_EQ(p.BitCount(), 24);
    ASSERT_EQ(p.GetWidth(), 4);
    ASSERT_EQ(p.GetHeight(), 2);
    for (int tile = 0; tile < 4; ++tile) {
        // Converts the tile's top-based row to ColourAt's bottom-based row.
        const int x = (tile % 2) * 2, y = 1 - tile / 2;
        EXPECT_EQ(p.ColourAt(x, y, false).rgbRed, tile * 50) << tile;
        EXPECT_EQ(p.ColourAt(x + 1, y, false).rgbGreen, tile * 50 + 1) << tile;
    }
}

TEST(GifRead, SizeQueryBadCodeSizesAndMalformedFiles) {
    CPicture sized;
    // An escape of -1 asks for the size only; the header alone is enough, and no pixels are made.
    sized.SetEscape(-1);
    ASSERT_TRUE(decode(sized, header(300, 200, 2)));
    EXPECT_EQ(sized.GetWidth(), 300);
    EXPECT_EQ(sized.GetHeight(), 200);
    EXPECT_FALSE(sized.IsValid());

    // Code sizes 1 and 10 leave the frame as created; the next frame's data is still found.
    for (int codeSize : {1, 10}) {
        SCOPED_TRACE(codeSize);
        Bytes bad = image(0, 0, 2, 1, {1, 1});
        // Byte 10 of image() is the code size byte: the separator, eight bytes of position and
        // size, and one flag byte come first.
        bad[10] = static_cast<uint8_t>(codeSize);
        CPicture p;
        // Asking for frame 1 makes the reader skip past the bad data to find the second image.
        p.SetFrameNumber(1);
        ASSERT_TRUE(
            decode(p, header(2, 1, 2) + control(1, -1) + bad + image(1, 0, 1, 1, {1}) + Bytes{';'}))
            << p.LastError();
        // The screen is one row high, so IndexAt's rows need no flipping; pixel 0 keeps the
        // created 0 and pixel 1 gets 1 from the second image.
        EXPECT_EQ(p.IndexAt(0, 0), 0);
        EXPECT_EQ(p.IndexAt(1, 0), 1);
    }

    const Bytes good = header(2, 1, 2) + image(0, 0, 2, 1, {1, 0}) + Bytes{';'};
    // Each case must fail and leave the picture invalid; the last declares 65535 x 65535, about
    // 4.3 billion pixels.
    const Bytes cases[] = {
        {'G', 'I', 'F', '7', '9', 'a', 2, 0, 1, 0, 0, 0, 0},
        Bytes(good.begin(), good.begin() + 8),                                 // inside the header
        header(2, 1, 2) + Bytes{';'},                                          // no image
        header(2, 1, 2) + image(1, 0, 2, 1, {1, 0}) + Bytes{';'},              // outside the screen
        header(2, 1, 2) + image(0, 0, 0, 1, {}) + Bytes{';'},                  // empty frame
        header(65535, 65535, 2) + image(0, 0, 65535, 65535, {0}) + Bytes{';'}, // over the limit
    };
    for (const Bytes& c : cases) {
        CPicture p;
        EXPECT_FALSE(decode(p, c));
        EXPECT_FALSE(p.IsValid());
    }
    // Every truncation of a good file fails or gives the full-size picture, never more.
    for (size_t n = 0; n < good.size(); ++n) {
        CPicture p;
        if (decode(p, Bytes(good.begin(), good.begin() + static_cast<long>(n)))) {
            EXPECT_EQ(p.GetWidth(), 2);
        }
    }
}

TEST(GifRead, RowsTheDataNeverReachedShowTheBackground) {
    // The second frame covers the screen but its data ends after the top row.
    CPicture p;
    p.SetFrameNumber(1);
    // The second image declares 3 x 3 but its data holds only three pixels; the test expects its
    // top row to be 2 and the rows below to keep the first frame's 1.
    ASSERT_TRUE(decode(p, header(3, 3, 4) + control(1, -1) +
                              image(0, 0, 3, 3, std::vector<int>(9, 1)) +
                              image(0, 0, 3, 3, {2, 2, 2}) + Bytes{';'}))
        << p.LastError();
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(indexFromTop(p, x, 0), 2) << x;
        EXPECT_EQ(indexFromTop(p, x, 1), 1) << x;
        EXPECT_EQ(indexFromTop(p, x, 2), 1) << x;
    }
}

TEST(GifRead, HugeFramesDeclaredByTinyFilesLoadQuickly) {
    // Each declares a frame of up to 780 million pixels and carries a few hundred bytes of data;
    // composing the whole declared area once took minutes.
    for (const char* name : {"gif_slow1.gif", "gif_slow2.gif", "gif_slow3.gif", "gif_slow4.gif"}) {
        SCOPED_TRACE(name);
        // The fixtures are read from the test data directory; the decode result is ignored, since
        // only the time taken is checked.
        std::ifstream in(std::string(LETTORA_TEST_DATA) + "data/" + name, std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty());
        const auto start = std::chrono::steady_clock::now();
        CPicture p;
        decode(p, bytes, IMAGE_ANY);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(GifWrite, PalettePictureBlocksAndRoundTrips) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        // 23 x 9 is not a multiple of any byte or tile size, so partial rows are exercised at each
        // depth.
        CPicture p(23, 9, bits, IMAGE_ANY);
        const int colours = 1 << bits;
        for (int i = 0; i < colours; ++i)
            p.SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                              static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 23; ++x)
                p.SetIndexAt(x, y, static_cast<uint8_t>((x * 3 + y * 5) % colours));
        const Bytes bytes = encode(p);
        ASSERT_FALSE(bytes.empty()) << p.LastError();
        // Indexed by bit depth; the low three bits give a global table of 2 << n entries (0 gives
        // 2, 3 gives 16, 7 gives 256), matching the colour count.
        const uint8_t flags[] = {0, 0x80, 0, 0, 0xE3, 0, 0, 0, 0xE7};
        EXPECT_EQ(bytes[10], flags[bits]);
        // 13 bytes of header and screen, the table, an 8-byte control block and the 10-byte
        // descriptor; for 4 bits that is 13 + 48 + 8 + 10 = 79.
        const size_t codeSizeAt = 13 + 3 * static_cast<size_t>(colours) + 8 + 10;
        // GIF's minimum code size is never below 2, so 1-bit pictures are expected to be written
        // with 2.
        EXPECT_EQ(bytes[codeSizeAt], std::max(bits, 2));

        CPicture back;
        ASSERT_TRUE(decode(back, bytes)) << back.LastError();
        const QImage qt = qtRead(bytes);
        ASSERT_EQ(qt.width(), 23);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 23; ++x) {
                // IndexAt counts from the bottom, so 8 - y is the source row for top row y.
                const int index = p.IndexAt(x, 8 - y);
                ASSERT_EQ(indexFromTop(back, x, y), index) << x << "," << y;
                const QColor c = qt.pixelColor(x, y);
                ASSERT_EQ(c.red(), p.PaletteEntry(static_cast<uint8_t>(index)).rgbRed);
                ASSERT_EQ(c.blue(), p.PaletteEntry(static_cast<uint8_t>(index)).rgbBlue);
            }
    }
}

TEST(GifWrite, ControlAndCommentBlocks) {
    CPictureGIF p;
    p.Create(4, 4, 4, IMAGE_GIF);
    p.SetTransparentIndex(3);
    const Bytes plain = encodeGif(p);
    // The control block follows the 13 header bytes and the 16-entry global table: offset 61.
    const size_t controlAt = 13 + 16 * 3;
    ASSERT_GT(plain.size(), controlAt + 8);
    EXPECT_EQ(Bytes(plain.begin() + static_cast<long>(controlAt),
                    plain.begin() + static_cast<long>(controlAt) + 8),
              (Bytes{0x21, 0xF9, 4, 1, 0, 0, 3, 0}));
    EXPECT_EQ(plain[controlAt + 8], ',');

    // SetComment is expected to cut the 300 characters down to 255.
    p.SetComment(std::string(300, 'c').c_str());
    EXPECT_EQ(std::string(p.Comment()).size(), 255u);
    const Bytes commented = encodeGif(p);
    // The comment extension (introducer, label 0xFE, one sub-block of 255) is expected between the
    // control block and the descriptor.
    EXPECT_EQ(Bytes(commented.begin() + static_cast<long>(controlAt) + 8,
                    commented.begin() + static_cast<long>(controlAt) + 11),
              (Bytes{0x21, 0xFE, 255}));
    // Three bytes of introducer, label and length, the 255 text bytes, and one terminator.
    EXPECT_EQ(commented.size(), plain.size() + 3 + 255 + 1);
}

TEST(GifWrite, TrueColourMosaicTilesInOrder) {
    CPicture p(40, 20, 24, IMAGE_ANY);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            p.SetColourAt(x, 19 - y, busyColour(x, y), false);
    const Bytes bytes = encode(p);
    ASSERT_FALSE(bytes.empty()) << p.LastError();
    // The global-table bit is clear, so each tile must carry its own table.
    EXPECT_EQ(bytes[10], 0x11);

    // Walk the blocks: each tile's descriptor follows its control block.
    std::vector<std::vector<int>> tiles;
    // Starts after the 13 header bytes; there is no global table to skip.
    size_t at = 13;
    while (at < bytes.size() && bytes[at] != ';') {
        // Extension: skips the introducer and label, then sub-blocks until the zero terminator.
        if (bytes[at] == 0x21) {
            at += 2;
            while (bytes[at] != 0)
                at += bytes[at] + 1u;
            ++at;
            continue;
        }
        ASSERT_EQ(bytes[at], ',');
        auto w = [&](size_t o) { return bytes[at + o] | (bytes[at + o + 1] << 8); };
        tiles.push_back({w(1), w(3), w(5), w(7)});
        // Each tile has a 256-entry local table (size field 7) and is not interlaced.
        EXPECT_EQ(bytes[at + 9], 0x87);
        // Skips the descriptor, the 768 table bytes and the code size byte, then the data
        // sub-blocks.
        at += 10 + 768 + 1;
        while (bytes[at] != 0)
            at += bytes[at] + 1u;
        ++at;
    }
    // Tiles go row-major, 17 x 15 at most; the right column is 40 - 34 = 6 wide and the bottom row
    // 20 - 15 = 5 high.
    const std::vector<std::vector<int>> expected{{0, 0, 17, 15}, {17, 0, 17, 15}, {34, 0, 6, 15},
                                                 {0, 15, 17, 5}, {17, 15, 17, 5}, {34, 15, 6, 5}};
    EXPECT_EQ(tiles, expected);

    const QImage qt = qtRead(bytes);
    ASSERT_EQ(qt.width(), 40);
    ASSERT_EQ(qt.height(), 20);
    CPicture back;
    ASSERT_TRUE(decode(back, bytes)) << back.LastError();
    ASSERT_EQ(back.BitCount(), 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const PictureColour c = busyColour(x, y);
            const QColor q = qt.pixelColor(x, y);
            ASSERT_EQ(q.red(), c.rgbRed) << x << "," << y;
            ASSERT_EQ(q.green(), c.rgbGreen) << x << "," << y;
            ASSERT_EQ(q.blue(), c.rgbBlue) << x << "," << y;
            const PictureColour b = back.ColourAt(x, 19 - y, false);
            ASSERT_EQ(b.rgbRed, c.rgbRed) << x << "," << y;
            ASSERT_EQ(b.rgbBlue, c.rgbBlue) << x << "," << y;
        }
}

TEST(GifWrite, EveryCoderDecodesExactlyThroughClearCodes) {
    // A constant picture, one with far more than 4096 distinct two-pixel strings, and runs of
    // every length up to several thousand pixels; with the LZW (0), plain (1) and run-length (2)
    // coders, at 1, 4 and 8 bits.
    enum Pattern { CONSTANT, NOISE, RUNS };
    for (uint32_t coder : {0u, 1u, 2u})
        for (int bits : {1, 4, 8})
            for (Pattern pattern : {CONSTANT, NOISE, RUNS}) {
                SCOPED_TRACE(testing::Message()
                             << "coder " << coder << " bits " << bits << " pattern " << pattern);
                CPicture p(300, 200, bits, IMAGE_ANY);
                p.MakeGreyPalette();
                // The option selects the coder: 0 LZW, 1 plain, 2 run-length.
                p.SetCodecOption(coder, IMAGE_GIF);
                const int colours = 1 << bits;
                // A fixed seed makes the linear congruential sequence, and so the picture, repeat
                // on every run.
                uint32_t state = 12345;
                int run = 0, runLength = 1, value = 0;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 300; ++x) {
                        state = state * 1103515245 + 12345;
                        if (++run > runLength) {
                            run = 0;
                            // Each new run is 1 to 16 pixels longer than the last (state >> 28
                            // lies in 0..15), and lengths wrap after 5000.
                            runLength = runLength % 5000 + 1 + static_cast<int>(state >> 28);
                            value = (value + 1) % colours;
                        }
                        const int index = pattern == CONSTANT ? colours - 1
                                          : pattern == NOISE
                                              ? static_cast<int>(state >> 16) % colours
                                              : value;
                        p.SetIndexAt(x, y, static_cast<uint8_t>(index));
                    }
                const Bytes bytes = encode(p);
                ASSERT_FALSE(bytes.empty()) << p.LastError();
                const QImage qt = qtRead(bytes);
                ASSERT_EQ(qt.width(), 300);
                CPicture back;
                ASSERT_TRUE(decode(back, bytes)) << back.LastError();
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 300; ++x) {
                        const int index = p.IndexAt(x, 199 - y);
                        // Qt's grey level is expected to match the palette's red, which holds when
                        // the grey palette has equal channels.
                        ASSERT_EQ(qGray(qt.pixel(x, y)),
                                  p.PaletteEntry(static_cast<uint8_t>(index)).rgbRed)
                            << x << "," << y;
                        ASSERT_EQ(indexFromTop(back, x, y), index) << x << "," << y;
                    }
            }
}

TEST(GifWrite, AnimationEntryRefusesBadFrames) {
    // empty has no pixels and colour is 24-bit; both are meant to be refused as animation frames.
    CPicture a(4, 4, 8, IMAGE_ANY), b(4, 4, 8, IMAGE_ANY), empty, colour(4, 4, 24, IMAGE_ANY);
    // Fills b with index 5 so that the second frame can be recognised after reading.
    b.Clear(5);
    struct Case {
        std::vector<CPicture*> frames;
        const char* text;
    };
    const Case cases[] = {
        {{}, "multipage GIF, no images!"},
        {{&a, nullptr}, "Bad image pointer"},
        {{&a, &empty}, "Empty image"},
        {{&a, &colour},
         "CPictureGIF::Encode cannot create animated GIFs with a true color frame. Use "
         "DecreaseBpp before"},
    };
    for (const Case& c : cases) {
        CPictureGIF gif;
        CPictureMemFile file;
        file.OpenNew();
        EXPECT_FALSE(
            gif.Encode(&file, c.frames.data(), static_cast<int>(c.frames.size()), false, false));
        EXPECT_STREQ(gif.LastError(), c.text);
    }
    CPictureGIF gif;
    CPicture* frames[] = {&a, &b};
    // A null file is refused before any frame is written.
    EXPECT_FALSE(gif.Encode(nullptr, frames, 2, false, false));
    EXPECT_STREQ(gif.LastError(), "invalid file pointer");

    // The loop count is set before the second animation is written.
    gif.SetLoopCount(3);
    CPictureMemFile file;
    file.OpenNew();
    ASSERT_TRUE(gif.Encode(&file, frames, 2, true, false)) << gif.LastError();
    const uint8_t* data = file.Buffer(false);
    const Bytes bytes(data, data + file.Size());
    CPicture second;
    second.SetFrameNumber(1);
    ASSERT_TRUE(decode(second, bytes)) << second.LastError();
    // Frame 1 of the written animation is b, so its pixels are 5.
    EXPECT_EQ(second.IndexAt(2, 2), 5);
    CPictureGIF loops;
    // The GIF class reads the file too and reports both frames.
    ASSERT_TRUE(decode(loops, bytes));
    EXPECT_EQ(loops.FrameCount(), 2);
}
