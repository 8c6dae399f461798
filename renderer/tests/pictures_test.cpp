// Picture elements: sized from the file's proportions, loaded once into the shared cache, drawn
// where their box is; unreadable sources draw nothing.
#include "picture/cache.h"
#include "picture/picture.h"
#include "renderer/pictures.h"
#include "renderer/tests/render_fixture.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A 400 x 200 picture file in the folder, red, in the given format; empty when the picture
// library cannot write that format.
std::string WritePicture(const ScratchFolder& folder, const std::string& name, int format) {
    CPicture picture(400, 200, 24, format);
    for (int y = 0; y < 200; ++y) {
        uint8_t* row = picture.RowAddress(static_cast<uint32_t>(y));
        for (int x = 0; x < 400; ++x) {
            row[x * 3] = 0;
            row[x * 3 + 1] = 0;
            row[x * 3 + 2] = 255;
        }
    }
    const std::string path = (folder / name).string();
    return picture.SaveFile(path.c_str(), format) ? path : "";
}

std::string ImgMarkup(const std::string& src, const std::string& attributes) {
    return "<document><page width=\"300px\" height=\"300px\" padding=\"0px\"/><body>"
           "<img src=\"" +
           src + "\" " + attributes + "/></body></document>";
}

TEST(Pictures, WidthFromHeightAndDrawnInTheBox) {
    const ScratchFolder scratch;
    std::string path = WritePicture(scratch, "wide.bmp", IMAGE_BMP);
    ASSERT_FALSE(path.empty());
    Job job(ImgMarkup(path, "proportions=\"wtoh\" height=\"100px\" left=\"0px\""));
    ASSERT_TRUE(job.built);
    DibCanvas canvas(300, 300);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    Folvane_Paginate(job.handle(), &job.params);
    auto* img = dynamic_cast<TImg*>(folvane::FindNode(3));
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->Picture(), nullptr);
    EXPECT_EQ(img->width->GetValue(), 200);
    EXPECT_EQ(img->Picture()->GetWidth(), 200);
    EXPECT_EQ(img->Picture()->GetHeight(), 100);
    Folvane_Render(job.handle(), &job.params);
    EXPECT_EQ(canvas.Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(199, 99), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(201, 50), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(50, 101), 0xFFFFFFu);
}

TEST(Pictures, SecondDocumentTakesThePictureFromTheCache) {
    // The cache reads JPEG files only.
    const ScratchFolder scratch;
    std::string path = WritePicture(scratch, "cached.jpg", IMAGE_JPG);
    if (path.empty()) GTEST_SKIP() << "the picture library writes no JPEG files yet";
    int before = SharedImageBuffer().NamedCount();
    const CPicture* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        Job job(ImgMarkup(path, "proportions=\"htow\" width=\"100px\""));
        ASSERT_TRUE(job.built);
        DibCanvas canvas(300, 300);
        job.params.hCanvas = canvas.dc();
        job.params.uResolution = 96;
        Folvane_Paginate(job.handle(), &job.params);
        auto* img = dynamic_cast<TImg*>(folvane::FindNode(3));
        ASSERT_NE(img, nullptr);
        ASSERT_NE(img->Picture(), nullptr);
        // The height the cache computed from the proportions is the item's too.
        EXPECT_EQ(img->height->GetValue(), 50);
        if (round == 0)
            first = img->Picture();
        else
            EXPECT_EQ(img->Picture(), first);
    }
    EXPECT_EQ(SharedImageBuffer().NamedCount(), before + 1);
}

// A missing file, a device and a directory are all pictures that cannot be read: the item is
// 0 x 0, so the block after it takes its place.
TEST(Pictures, UnreadableSourcesDrawNothingAndTakeNoRoom) {
    for (const char* src : {"/nonexistent/picture.png", "/dev/zero", "/tmp"}) {
        Job job("<document><page width=\"300px\" height=\"300px\" padding=\"0px\"/><body>"
                "<img src=\"" +
                std::string(src) +
                "\" width=\"100px\" height=\"30px\"/><div height=\"20px\" bcgcolor=\"red\"/>"
                "</body></document>");
        ASSERT_TRUE(job.built);
        DibCanvas canvas(300, 300);
        job.params.hCanvas = canvas.dc();
        job.params.uResolution = 96;
        job.params.bCountPages = 1;
        Folvane_Paginate(job.handle(), &job.params);
        Folvane_Render(job.handle(), &job.params);
        auto* img = dynamic_cast<TImg*>(folvane::FindNode(3));
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->Picture(), nullptr) << src;
        EXPECT_EQ(img->width->GetValue(), 0) << src;
        EXPECT_EQ(img->height->GetValue(), 0) << src;
        EXPECT_EQ(canvas.Pixel(50, 0), 0xFF0000u) << src;
        EXPECT_EQ(canvas.InkIn(0, 20, 298, 298), 0) << src;
    }
}

TEST(Pictures, BlockBackgroundScaledToTheBlock) {
    const ScratchFolder scratch;
    std::string path = WritePicture(scratch, "background.bmp", IMAGE_BMP);
    ASSERT_FALSE(path.empty());
    Job job("<document><page width=\"300px\" height=\"300px\" padding=\"0px\"/><body>"
            "<div height=\"50px\" width=\"100px\" bcgcolor=\"blue\" bcgimage=\"" +
            path +
            "\"/><div height=\"50px\" bcgcolor=\"blue\" bcgimage=\"/nonexistent.bmp\"/>"
            "</body></document>");
    ASSERT_TRUE(job.built);
    DibCanvas canvas(300, 300);
    job.params.hCanvas = canvas.dc();
    job.params.uResolution = 96;
    Folvane_Paginate(job.handle(), &job.params);
    Folvane_Render(job.handle(), &job.params);
    EXPECT_EQ(canvas.Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(99, 49), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(150, 25), 0xFFFFFFu);
    // A background file that cannot be read leaves the colour.
    EXPECT_EQ(canvas.Pixel(5, 75), 0x0000FFu);
}

} // namespace
