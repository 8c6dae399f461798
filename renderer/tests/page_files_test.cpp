#include "renderer/page_files.h"

#include "picture/context_bitmap.h"
#include "picture/picture.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "renderer/tests/render_fixture.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PageFiles, NamesFromDirectoryTitlePageAndFormat) {
    struct Case {
        std::string directory;
        std::u16string title;
        int32_t page;
        uint32_t code;
        std::string expected;
    };
    const Case cases[] = {
        {"/out", u"Plan 1:1", 2, 2, "/out/Plan 1_1 (2).png"},
        {"/out/", u"Plan", 7, 3, "/out/Plan (7).gif"},
        {"/out", u"Plan", 1, 4, "/out/Plan (1).jpg"},
        {"/out", u"Plan", 1, 5, "/out/Plan (1).tif"},
        {"/out", u"Plan", 1, 0, "/out/Plan (1).bmp"},
        {"/out", u"Plan", 1, 9, "/out/Plan (1).bmp"},
        // The title cannot leave the directory; the directory itself is kept as given.
        {"/a:b", u"../x\\y/z", 12, 2, "/a:b/.._x_y_z (12).png"},
        {"rel", u"N\u00e1hrobek", 3, 2, "rel/N\xc3\xa1hrobek (3).png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageFileName(c.directory, c.title, c.page, c.code), c.expected) << c.expected;
}

// Without a directory pages go into a directory of the process's own inside the temporary
// directory, which only this user can enter.
TEST(PageFiles, PrivateTemporaryDirectory) {
    const std::string& directory = PageFilesTempDirectory();
    ASSERT_FALSE(directory.empty());
    // The directory is made once and kept for the life of the process, so the test that made it
    // removes it when the process ends, however the test itself ended.
    static const int removedAtExit = std::atexit([] {
        std::error_code ignored;
        fs::remove_all(PageFilesTempDirectory(), ignored);
    });
    ASSERT_EQ(removedAtExit, 0);
    EXPECT_EQ(directory.rfind(platform::tempDirectory(), 0), 0u);
    EXPECT_EQ(directory.back(), '/');
    struct stat info {};
    ASSERT_EQ(lstat(directory.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(&PageFilesTempDirectory(), &directory);
    EXPECT_EQ(PageFileName("", u"", 1, 4), directory + "Document (1).jpg");
}

class PageFilesSaving : public ::testing::Test {
protected:
    void SetUp() override {
        // A white 40 x 30 page with a red block at (5, 5)-(15, 10), right and bottom left out.
        ASSERT_NE(canvas_.GetMemDC(), nullptr);
        canvas_.Fill(win::RGB(255, 255, 255));
        win::HBRUSH red = win::CreateSolidBrush(win::RGB(255, 0, 0));
        const win::RECT block{5, 5, 15, 10};
        win::FillRect(canvas_.GetMemDC(), &block, red);
        win::DeleteObject(red);
    }

    const ScratchFolder scratch_;
    const std::string directory_ = scratch_.path().string();
    CContextBitmap canvas_{nullptr, 40, 30, 24};
};

int redPixels(const CPicture& picture) {
    int count = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const PictureColour c = picture.ColourAt(x, y, false);
            count += c.rgbRed == 255 && c.rgbGreen == 0 && c.rgbBlue == 0;
        }
    return count;
}

TEST_F(PageFilesSaving, WrittenFilesHoldThePage) {
    for (uint32_t code : {0u, 9u}) {
        SCOPED_TRACE(code);
        const auto name =
            SavePhysicalPage(canvas_.GetMemDC(), 40.9, 30.2, directory_, u"Plan", 1, code);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, PageFileName(directory_, u"Plan", 1, code));
        CPicture picture(name->c_str(), IMAGE_ANY);
        ASSERT_EQ(picture.GetWidth(), 40);
        ASSERT_EQ(picture.GetHeight(), 30);
        EXPECT_EQ(redPixels(picture), 10 * 5);
        // Row for row as the canvas holds it (both keep their rows bottom-up).
        const auto* rows = static_cast<const uint8_t*>(canvas_.GetBits());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(picture.ColourAt(x, y, false).rgbGreen, rows[y * 120 + 3 * x + 1])
                    << x << "," << y;
    }
    // The same name again overwrites the file.
    EXPECT_TRUE(SavePhysicalPage(canvas_.GetMemDC(), 10, 10, directory_, u"Plan", 1, 0));
    EXPECT_EQ(CPicture((directory_ + "/Plan (1).bmp").c_str(), IMAGE_ANY).GetWidth(), 10);
}

// The page is taken in the canvas's logical coordinates: with logical (0, 0) on device pixel
// (5, 5) the copy starts at the red block.
TEST_F(PageFilesSaving, CopyFollowsTheCanvasOrigin) {
    win::SetWindowOrgEx(canvas_.GetMemDC(), -5, -5, nullptr);
    const auto name = SavePhysicalPage(canvas_.GetMemDC(), 10, 5, directory_, u"", 1, 0);
    win::SetWindowOrgEx(canvas_.GetMemDC(), 0, 0, nullptr);
    ASSERT_TRUE(name);
    EXPECT_EQ(redPixels(CPicture(name->c_str(), IMAGE_ANY)), 10 * 5);
}

TEST_F(PageFilesSaving, FailuresWriteNothing) {
    EXPECT_FALSE(SavePhysicalPage(canvas_.GetMemDC(), 40, 30, directory_ + "/missing", u"P", 1, 2));
    EXPECT_FALSE(SavePhysicalPage(canvas_.GetMemDC(), 0, 30, directory_, u"P", 1, 2));
    EXPECT_FALSE(SavePhysicalPage(canvas_.GetMemDC(), 40, -1, directory_, u"P", 1, 2));
    EXPECT_FALSE(SavePhysicalPage(nullptr, 40, 30, directory_, u"P", 1, 2));
    EXPECT_TRUE(fs::is_empty(directory_));
}

// --- Pages of a drawn document -----------------------------------------------------------------

constexpr int kPageWidth = 60, kPageHeight = 40;
std::vector<std::unique_ptr<DibCanvas>>* pageCanvases = nullptr;

uint8_t STDCALL NextPageCanvas(PAGEBREAKPARAMS* params) {
    pageCanvases->push_back(std::make_unique<DibCanvas>(kPageWidth, kPageHeight));
    params->hCanvas = pageCanvases->back()->dc();
    return 1;
}

// How far the picture's pixels are from the page's: the largest difference of a colour channel
// and the share of pixels that differ by more than a quarter of the range.
struct Difference {
    int largest = 0;
    double strayShare = 0;
};

Difference Compare(const CPicture& picture, const DibCanvas& page) {
    Difference result;
    int stray = 0;
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x) {
            // The picture keeps its rows bottom-up.
            const PictureColour c = picture.ColourAt(x, kPageHeight - 1 - y, false);
            const uint32_t p = page.Pixel(x, y);
            const int d = std::max({std::abs(c.rgbRed - int(p >> 16 & 0xFF)),
                                    std::abs(c.rgbGreen - int(p >> 8 & 0xFF)),
                                    std::abs(c.rgbBlue - int(p & 0xFF))});
            result.largest = std::max(result.largest, d);
            stray += d > 64;
        }
    result.strayShare = double(stray) / (kPageWidth * kPageHeight);
    return result;
}

// Each drawn page of a two-page document becomes a file named by title and page number that holds
// the page's pixels, in every format the codes ask for; JPEG, and TIFF of true colour, which is
// JPEG-compressed, within their losses.
TEST_F(PageFilesSaving, DrawnPagesBecomeFilesOfTheirPixels) {
    const std::string markup =
        "<document><head><title>Plan 1:1</title></head><page width=\"60px\" height=\"40px\" "
        "padding=\"0px\"/><body><div height=\"15px\" width=\"20px\" bcgcolor=\"blue\"/>"
        "<pagebreak/><div height=\"25px\" width=\"30px\" align=\"right\" bcgcolor=\"red\"/>"
        "</body></document>";
    struct Case {
        uint8_t code;
        const char* extension;
        bool lossless;
    };
    for (const Case& c : {Case{1, ".bmp", true}, Case{2, ".png", true}, Case{3, ".gif", true},
                          Case{4, ".jpg", false}, Case{5, ".tif", false}}) {
        SCOPED_TRACE(c.extension);
        Job job(markup);
        ASSERT_TRUE(job.built);
        std::vector<std::unique_ptr<DibCanvas>> canvases;
        canvases.push_back(std::make_unique<DibCanvas>(kPageWidth, kPageHeight));
        pageCanvases = &canvases;
        job.params.hCanvas = canvases[0]->dc();
        job.params.uResolution = 96;
        job.params.lpPageBreakProc = &NextPageCanvas;
        job.params.bSavePagesToFiles = 1;
        job.params.bPageFileFormat = c.code;
        job.params.lpPageSaveDir = directory_.c_str();
        ASSERT_EQ(Folvane_Paginate(job.handle(), &job.params), 1);
        ASSERT_EQ(Folvane_Render(job.handle(), &job.params), 1);
        pageCanvases = nullptr;

        ASSERT_EQ(Folvane_GetSavedPagesFileCount(job.handle()), 2u);
        for (uint32_t page = 1; page <= 2; ++page) {
            SCOPED_TRACE(page);
            char name[512];
            ASSERT_EQ(Folvane_GetSavedPagesFiles(job.handle(), page - 1, name, sizeof name), 1);
            EXPECT_EQ(std::string(name),
                      directory_ + "/Plan 1_1 (" + std::to_string(page) + ")" + c.extension);
            CPicture picture(name, IMAGE_ANY);
            ASSERT_EQ(picture.GetWidth(), kPageWidth);
            ASSERT_EQ(picture.GetHeight(), kPageHeight);
            const Difference d = Compare(picture, *canvases[page - 1]);
            if (c.lossless)
                EXPECT_EQ(d.largest, 0);
            else
                EXPECT_LT(d.strayShare, 0.05);
        }
        // The two pages differ where their blocks are.
        EXPECT_EQ(canvases[0]->Pixel(5, 5), 0x0000FFu);
        EXPECT_EQ(canvases[1]->Pixel(55, 5), 0xFF0000u);

        // Counting draws nothing, so it saves nothing, even with saving still switched on.
        fs::remove_all(directory_);
        fs::create_directory(directory_);
        job.params.bCountPages = 1;
        job.params.lpPageBreakProc = nullptr;
        ASSERT_EQ(Folvane_Paginate(job.handle(), &job.params), 1);
        EXPECT_EQ(Folvane_GetPageCount(job.handle()), 2u);
        EXPECT_TRUE(fs::is_empty(directory_));
        EXPECT_EQ(Folvane_GetSavedPagesFileCount(job.handle()), 2u);
    }
}

} // namespace
