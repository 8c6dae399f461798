// The picture cache over small bitmap files in a temporary directory.
#include "picture/cache.h"
#include "picture/picture.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PictureCacheTest : public ::testing::Test {
protected:
    // Writes a 24-bit bitmap of the given size; answers its path.
    std::string Picture(const char* name, int width, int height) {
        CPicture p(width, height, 24, IMAGE_BMP);
        p.Clear(100);
        const std::string path = dir_ + name;
        EXPECT_TRUE(p.SaveFile(path.c_str(), IMAGE_BMP));
        return path;
    }

    const ScratchFolder scratch_;
    const std::string dir_ = scratch_.path().string() + "/";
};

} // namespace

TEST_F(PictureCacheTest, RequestsNamesAndStoredSizes) {
    CImageBuffer cache;
    const std::string wide = Picture("Wide.BMP", 400, 100);
    EXPECT_EQ(cache.AcquireImage(wide, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(cache.AcquireImage("", 10, 10, 0, 0), nullptr);
    EXPECT_EQ(cache.NamedCount(), 0);

    CPicture* a = cache.AcquireImage(wide, 200, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetWidth(), 200);
    EXPECT_EQ(a->GetHeight(), 50);
    CImageBuffer::CImageItem item = cache.CopyItem(0);
    EXPECT_EQ(item.width, 200);
    EXPECT_EQ(item.height, 50);
    EXPECT_EQ(item.originalWidth, 400);
    EXPECT_EQ(item.originalHeight, 100);
    EXPECT_EQ(item.byteSize, a->GetByteSize());
    EXPECT_EQ(item.fileName, wide);

    // The lookup uses the size as asked, so a one-sided request never hits: it appends.
    CPicture* b = cache.AcquireImage(wide, 200, 0, 0, 0);
    EXPECT_NE(b, a);
    EXPECT_EQ(cache.NamedCount(), 2);
    // The same name in other letters and the stored size hit the first entry.
    std::string other = wide;
    other.replace(other.size() - 8, 8, "wide.bmp");
    EXPECT_EQ(cache.AcquireImage(other, 200, 50, 0, 0), a);
    EXPECT_EQ(cache.CopyItem(0).useCount, 2u);
    EXPECT_EQ(cache.CopyItem(0).fileName, wide);
    CPicture* nearest = cache.AcquireImage(wide, 200, 50, 1, 0); // another mode: another entry
    EXPECT_NE(nearest, a);
    EXPECT_EQ(cache.FindImage(wide, 200, 50, 1, 0), nearest);
    EXPECT_EQ(cache.FindImage(wide, 200, 50, 0, 7), nullptr);

    // A very narrow picture gives a side of 0; it is cached unscaled.
    const std::string narrow = Picture("narrow.bmp", 1, 1000);
    CPicture* n = cache.AcquireImage(narrow, 0, 10, 0, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetWidth(), 1);
    EXPECT_EQ(cache.CopyItem(cache.NamedCount() - 1).width, 0);

    EXPECT_EQ(cache.AcquireImage(dir_ + "missing.bmp", 5, 5, 0, 0), nullptr);
}

TEST_F(PictureCacheTest, CapacityUsesTheDecodedSize) {
    const std::string big = Picture("big.bmp", 100, 100);   // 30054 bytes decoded
    const std::string small = Picture("small.bmp", 10, 10); // 360 bytes
    CImageBuffer cache;
    cache.SetCapacity(20000);
    EXPECT_EQ(cache.AcquireImage(big, 10, 10, 0, 0), nullptr); // refused before scaling
    CPicture* grown = cache.AcquireImage(small, 100, 100, 0, 0);
    ASSERT_NE(grown, nullptr); // fits as decoded, grows past the capacity by scaling
    EXPECT_GT(cache.TotalBytes(), cache.GetCapacity());
    EXPECT_EQ(cache.FreeBytes(), 0u);
    EXPECT_EQ(cache.AcquireImage(small, 5, 5, 0, 0), nullptr);
    EXPECT_EQ(cache.AcquireImage(small, 100, 100, 0, 0), grown); // existing entries still serve

    CImageBuffer unlimited;
    unlimited.SetCapacity(0);
    EXPECT_NE(unlimited.AcquireImage(big, 100, 100, 0, 0), nullptr);
    EXPECT_EQ(unlimited.FreeBytes(), 0u);
    EXPECT_NE(unlimited.AcquireImage(small, 10, 10, 0, 0), nullptr);
}

TEST_F(PictureCacheTest, ReleaseWithAndWithoutPurging) {
    const std::string path = Picture("p.bmp", 8, 8);
    CImageBuffer keep;
    keep.SetPurgeUnused(false);
    CPicture* p = keep.AcquireImage(path, 8, 8, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(keep.ReleaseImage(p));
    EXPECT_EQ(keep.CopyItem(0).useCount, 0u);
    EXPECT_TRUE(keep.ReleaseImage(p));
    EXPECT_EQ(keep.CopyItem(0).useCount, 0u);
    EXPECT_EQ(keep.AcquireImage(path, 8, 8, 0, 0), p);
    EXPECT_EQ(keep.CopyItem(0).useCount, 1u);

    CImageBuffer purging; // purging is on by default
    CPicture* q = purging.AcquireImage(path, 8, 8, 0, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(purging.ReleaseImage(q)); // deletes the picture (ASan would see a leak or reuse)
    EXPECT_EQ(purging.NamedCount(), 0);
    CPicture unnamed(4, 4, 8, IMAGE_BMP);
    EXPECT_TRUE(purging.AddImage(&unnamed));
    EXPECT_TRUE(purging.ReleaseImage(&unnamed));
    EXPECT_TRUE(unnamed.IsValid());
    EXPECT_EQ(purging.TotalBytes(), 0u);
    EXPECT_FALSE(purging.ReleaseImage(&unnamed));
}

TEST_F(PictureCacheTest, NamedEntriesSkipUnnamedOnes) {
    const std::string a = Picture("a.bmp", 4, 4), b = Picture("b.bmp", 6, 6);
    CImageBuffer cache;
    CPicture* first = cache.AcquireImage(a, 4, 4, 0, 0);
    CPicture loose(20, 20, 24, IMAGE_BMP);
    ASSERT_TRUE(cache.AddImage(&loose));
    CPicture* second = cache.AcquireImage(b, 6, 6, 0, 0);
    EXPECT_EQ(cache.NamedCount(), 2);
    ASSERT_NE(cache.GetNamedItem(1), nullptr);
    EXPECT_EQ(cache.GetNamedItem(1)->picture, second);
    EXPECT_EQ(cache.GetNamedItem(2), nullptr);
    EXPECT_EQ(cache.TotalBytes(),
              first->GetByteSize() + loose.GetByteSize() + second->GetByteSize());

    cache.SetCapacity(cache.TotalBytes() + 100);
    CPicture big(100, 100, 24, IMAGE_BMP);
    EXPECT_FALSE(cache.AddImage(&big));
}
