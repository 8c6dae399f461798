// The TIFF library writing and reading a picture stream in memory.
#include "picture/streams.h"
#include "picture/tiff_client.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PictureTiffClient, WritesAndReadsThroughAMemoryStream) {
    CPictureMemFile file;
    ASSERT_TRUE(file.OpenNew());
    // Gives the TIFF library a handle over the memory stream. The name it reports is fixed text,
    // not a path.
    TIFF* out = OpenTiffClient(&file, "w");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(TIFFFileName(out), "TIFF IMAGE");
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 5);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 3);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One LZW strip of three rows, written scanline by scanline in order.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 3);
    for (uint32_t row = 0; row < 3; ++row) {
        std::vector<uint8_t> line(5);
        for (int x = 0; x < 5; ++x)
            line[x] = static_cast<uint8_t>(row * 50 + x);
        ASSERT_EQ(TIFFWriteScanline(out, line.data(), row, 0), 1);
    }
    TIFFClose(out);
    // The handle is closed, but the stream keeps the bytes written through it.
    EXPECT_GT(file.Size(), 0); // the stream outlives the handle

    // Rewinding lets the same stream be opened again for reading.
    file.Seek(0, 0);
    TIFF* in = OpenTiffClient(&file, "r");
    ASSERT_NE(in, nullptr);
    uint32_t width = 0, height = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    std::vector<uint8_t> line(TIFFScanlineSize(in));
    for (uint32_t row = 0; row < 3; ++row)
        ASSERT_EQ(TIFFReadScanline(in, line.data(), row, 0), 1);
    // line keeps the last row read, row 2, whose x 4 is 2 x 50 + 4 = 104.
    EXPECT_EQ(line[4], 104);
    TIFFClose(in);
}

TEST(PictureTiffClient, RefusesWhatIsNotATiff) {
    uint8_t text[] = "not a tiff at all, only some text";
    CPictureMemFile file(text, sizeof text);
    // Both a stream that is not TIFF and a null stream give a null handle.
    EXPECT_EQ(OpenTiffClient(&file, "r"), nullptr);
    EXPECT_EQ(OpenTiffClient(nullptr, "r"), nullptr);
}
