// GIF composing checked against an independent decoder: animations whose frames bring their
// own colour tables, frames that draw the see-through index as a colour, our own true-colour
// mosaics of every tile layout read back, and screens too large to compose.
//
// The fixtures gif_own_tables*.gif were written by ImageMagick (convert -dispose ... -page ...
// over small RGBA frames) and the *_coalesced.rgba files next to them are ImageMagick's own
// composed frames of them (convert FILE -coalesce rgba:OUT), frame after frame, 8 bits a
// channel, rows from the top.
#include "picture/picture.h"
#include "picture/tests/codec_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<int, 4>;

// The colour and opacity our picture shows at (x, y) counted from the top; a see-through pixel
// reads as alpha 0 whatever its colour.
Rgba shown(const CPicture& p, int x, int yFromTop) {
    const int y = p.GetHeight() - 1 - yFromTop;
    const PictureColour c = p.ColourAt(x, y, false);
    bool seeThrough = false;
    if (p.IsIndexed()) {
        seeThrough = p.IsTransparent() && p.IndexAt(x, y) == p.TransparentIndex();
    } else if (p.HasAlphaPlane()) {
        seeThrough = p.AlphaAt(x, y) == 0;
    } else if (p.IsTransparent()) {
        const PictureColour key = p.TransparentColour();
        seeThrough =
            c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen && c.rgbBlue == key.rgbBlue;
    }
    if (seeThrough) return {0, 0, 0, 0};
    return {c.rgbRed, c.rgbGreen, c.rgbBlue, 255};
}

// Compares a composed frame with the reference's frame; returns the number of pixels that
// differ (see-through pixels compare by opacity alone).
int differingPixels(const CPicture& p, const Bytes& reference, int frame, int width, int height) {
    int differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = 4 * (static_cast<size_t>(frame) * width * height +
                                   static_cast<size_t>(y) * width + x);
            Rgba expected{reference[at], reference[at + 1], reference[at + 2], reference[at + 3]};
            if (expected[3] == 0) expected = {0, 0, 0, 0};
            if (shown(p, x, y) != expected) ++differ;
        }
    return differ;
}

struct CoalescedCase {
    const char* gif;
    const char* coalesced;
    int width, height, frames;
};

const CoalescedCase kCoalesced[] = {
    // A global table with a see-through entry; frames with their own tables and see-through
    // indexes, restoring what they covered, restoring the background, and a last frame back on
    // the global table.
    {"gif_own_tables.gif", "gif_own_tables_coalesced.rgba", 12, 8, 6},
    // A four-entry global table (a 4-bit canvas) and a smaller frame with its own table.
    {"gif_own_table_4bit.gif", "gif_own_table_4bit_coalesced.rgba", 8, 6, 2},
};

} // namespace

TEST(GifCompose, EveryFrameEqualsAnIndependentDecodersComposedFrame) {
    for (const CoalescedCase& c : kCoalesced) {
        SCOPED_TRACE(c.gif);
        const Bytes gif = readFixture(c.gif);
        const Bytes reference = readFixture(c.coalesced);
        ASSERT_FALSE(gif.empty());
        ASSERT_EQ(reference.size(), 4u * c.width * c.height * c.frames);
        for (int frame = 0; frame < c.frames; ++frame) {
            SCOPED_TRACE(frame);
            CPicture p;
            p.SetFrameNumber(frame);
            ASSERT_TRUE(decodeBytes(p, gif, IMAGE_GIF)) << p.LastError();
            EXPECT_EQ(p.FrameCount(), c.frames);
            ASSERT_EQ(p.GetWidth(), c.width);
            ASSERT_EQ(p.GetHeight(), c.height);
            EXPECT_EQ(differingPixels(p, reference, frame, c.width, c.height), 0);
        }
        // The kept frames of one reading are the same composed frames.
        CPicture all;
        all.SetAllFrames(true);
        all.SetFrameNumber(c.frames - 1);
        ASSERT_TRUE(decodeBytes(all, gif, IMAGE_GIF)) << all.LastError();
        ASSERT_EQ(all.Frames().size(), static_cast<size_t>(c.frames));
        for (int frame = 0; frame < c.frames; ++frame) {
            SCOPED_TRACE(frame);
            const CPicture* kept = all.Frames()[static_cast<size_t>(frame)];
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(differingPixels(*kept, reference, frame, c.width, c.height), 0);
        }
    }
}

TEST(GifCompose, AFrameDrawingTheSeeThroughIndexAsAColourShowsThatColour) {
    // A 2 x 1 screen, global table (10,20,30) (40,50,60) (70,80,90) (100,110,120). Frame 0
    // draws 1, 3 with see-through index 3; frame 1, without a see-through index, draws 3 at
    // (1, 0). ImageMagick shows frame 1 as (40,50,60) and an opaque (100,110,120).
    const Bytes gif{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0x81, 0x00,
                    0x00, 0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C, 0x46, 0x50, 0x5A, 0x64, 0x6E,
                    0x78, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00, 0x2C, 0x00, 0x00,
                    0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0xCC, 0x0A, 0x00,
                    0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00,
                    0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x5C, 0x01, 0x00, 0x3B};
    CPicture first;
    ASSERT_TRUE(decodeBytes(first, gif, IMAGE_GIF)) << first.LastError();
    EXPECT_EQ(shown(first, 0, 0), (Rgba{40, 50, 60, 255}));
    EXPECT_EQ(shown(first, 1, 0), (Rgba{0, 0, 0, 0}));

    CPicture second;
    second.SetFrameNumber(1);
    ASSERT_TRUE(decodeBytes(second, gif, IMAGE_GIF)) << second.LastError();
    EXPECT_EQ(shown(second, 0, 0), (Rgba{40, 50, 60, 255}));
    EXPECT_EQ(shown(second, 1, 0), (Rgba{100, 110, 120, 255}));
}

TEST(GifCompose, OurTrueColourMosaicOfAnyTileLayoutReadsBack) {
    // One band high, one tile wide, exactly one tile wide or high, and a full grid.
    const int sizes[][2] = {{100, 7}, {10, 100}, {17, 31}, {35, 15}, {40, 20}};
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        CPicture p(width, height, 24, IMAGE_ANY);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.SetColourAt(x, y,
                              {static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(y * 11 + x),
                               static_cast<uint8_t>((x * y) ^ 0x3C), 0},
                              false);
        CPictureMemFile file;
        file.OpenNew();
        ASSERT_TRUE(p.Encode(&file, IMAGE_GIF)) << p.LastError();
        const uint8_t* data = file.Buffer(false);
        CPicture back;
        ASSERT_TRUE(decodeBytes(back, Bytes(data, data + file.Size()), IMAGE_GIF))
            << back.LastError();
        ASSERT_EQ(back.GetWidth(), width);
        ASSERT_EQ(back.GetHeight(), height);
        int differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const PictureColour a = p.ColourAt(x, y, false);
                const PictureColour b = back.ColourAt(x, y, false);
                if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue)
                    ++differ;
            }
        EXPECT_EQ(differ, 0);
    }
}

TEST(GifCompose, AScreenLargerThanThePictureMemoryLimitIsRefused) {
    // A 20000 x 20000 screen with a two-colour table and one 1 x 1 frame: even a 1-bit canvas
    // would fit, but composing may need a byte a pixel, over the limit.
    const Bytes gif{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x20, 0x4E, 0x20, 0x4E, 0x80, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00,
                    0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};
    CPicture p;
    EXPECT_FALSE(decodeBytes(p, gif, IMAGE_GIF));
    EXPECT_STREQ(p.LastError(), "PICTURE_MAX_MEMORY exceeded");
    EXPECT_FALSE(p.IsValid());
}

TEST(GifCompose, AScreenOfNoSizeAnswersTheSizeOfItsFirstImage) {
    // Screen 0 x 0, no table; one 3 x 2 image with a two-colour table of its own. A full read
    // takes the image's size, so the size-only answer must give the same, or a caller that
    // checks the size before decoding is told nothing of what the decode will allocate.
    // Its rows are black, white, black and white, white, black.
    const Bytes gif{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x80, 0x00,
                    0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 0x03, 0x44, 0x7C, 0x05, 0x00, 0x3B};
    CPicture full;
    ASSERT_TRUE(decodeBytes(full, gif, IMAGE_GIF)) << full.LastError();
    ASSERT_EQ(full.GetWidth(), 3);
    ASSERT_EQ(full.GetHeight(), 2);
    EXPECT_EQ(shown(full, 1, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(shown(full, 2, 1), (Rgba{0, 0, 0, 255}));
    CPicture sized;
    sized.SetEscape(-1);
    ASSERT_TRUE(decodeBytes(sized, gif, IMAGE_GIF));
    EXPECT_EQ(sized.GetWidth(), 3);
    EXPECT_EQ(sized.GetHeight(), 2);
    EXPECT_FALSE(sized.IsValid());
}
