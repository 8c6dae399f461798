// The table of kept masks on its own: what it keeps it finds again, whole, after the mask it was
// handed is gone; the oldest go first when its room is full; a mask too large for it is handed
// back unkept; and taking an entry out keeps every other one findable, also where their probes
// wrap round the end of the table.
#include "platform/gdi/mask_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::gdi::KeyHash;
using platform::gdi::Mask;
using platform::gdi::MaskCache;
using platform::gdi::MaskKey;
using platform::gdi::MaskKind;
using platform::gdi::MaskView;
using platform::gdi::MaskViews;

namespace {

// A mask of `rows` rows, each one run [k, k + 3), with an outline of one row when asked.
Mask maskOf(int k, int rows, bool outline = false) {
    Mask mask;
    for (int y = 0; y < rows; ++y) {
        mask.rowStart.push_back(2 * y);
        mask.runs.insert(mask.runs.end(), {k, k + 3});
    }
    mask.rowStart.push_back(2 * rows);
    mask.left = k;
    mask.top = -k;
    mask.reach = QRect(k, 0, 3, rows);
    if (outline) {
        mask.outline = std::make_unique<Mask>();
        mask.outline->rowStart = {0, 2};
        mask.outline->runs = {k, k + 1};
    }
    return mask;
}

std::vector<int> runsOf(const MaskView& view) {
    return std::vector<int>(view.runs, view.runs + view.rowStart[view.rows]);
}

std::string keyOf(int k) {
    return "key " + std::to_string(k);
}

// Keeps a mask of one row under `key`, where it is worth keeping.
void keep(MaskCache& cache, const std::string& key, int k) {
    MaskViews local;
    cache.keep(key, maskOf(k, 1), local);
}

// Keys whose probe starts at `slot` of a table of the first size.
std::vector<std::string> keysStartingAt(size_t slot, int count) {
    std::vector<std::string> keys;
    for (int k = 0; int(keys.size()) < count; ++k)
        if ((KeyHash()(keyOf(k)) & (MaskCache::firstSlots - 1)) == slot) keys.push_back(keyOf(k));
    return keys;
}

TEST(MaskCache, KeepsAndFindsMasksWhole) {
    MaskCache cache;
    EXPECT_EQ(cache.find("absent"), nullptr);
    MaskViews local;
    {
        const Mask fresh = maskOf(5, 3, true);
        const MaskViews& kept = cache.keep("figure", fresh, local);
        EXPECT_NE(&kept, &local);
    }
    EXPECT_EQ(cache.find("figur"), nullptr);
    EXPECT_EQ(cache.find("figure!"), nullptr);
    const MaskViews* found = cache.find("figure");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->fill.rows, 3);
    EXPECT_EQ(runsOf(found->fill), std::vector<int>({5, 8, 5, 8, 5, 8}));
    EXPECT_EQ(found->fill.left, 5);
    EXPECT_EQ(found->fill.top, -5);
    EXPECT_EQ(found->fill.reach, QRect(5, 0, 3, 3));
    EXPECT_EQ(found->outline.rows, 1);
    EXPECT_EQ(runsOf(found->outline), std::vector<int>({5, 6}));
}

TEST(MaskCache, TheOldestGoFirstWhenTheRoomIsFull) {
    MaskCache cache(4096);
    constexpr int count = 200;
    for (int k = 0; k < count; ++k) {
        keep(cache, keyOf(k), k);
        ASSERT_NE(cache.find(keyOf(k)), nullptr) << k;
    }
    // The masks still kept are the newest, every one of them.
    int first = count;
    while (first > 0 && cache.find(keyOf(first - 1)) != nullptr)
        --first;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, count - 4);
    for (int k = 0; k < first; ++k)
        EXPECT_EQ(cache.find(keyOf(k)), nullptr) << k;
    for (int k = first; k < count; ++k)
        EXPECT_EQ(runsOf(cache.find(keyOf(k))->fill), std::vector<int>({k, k + 3})) << k;
}

TEST(MaskCache, AMaskTooLargeForTheRoomIsHandedBackUnkept) {
    MaskCache cache(4096);
    keep(cache, "small", 1);
    MaskViews local;
    const Mask large = maskOf(7, 200);
    const MaskViews& views = cache.keep("large", large, local);
    EXPECT_EQ(&views, &local);
    EXPECT_EQ(views.fill.runs, large.runs.data());
    EXPECT_EQ(views.fill.rows, 200);
    EXPECT_EQ(cache.find("large"), nullptr);
    // Nothing was made room for it.
    EXPECT_NE(cache.find("small"), nullptr);
}

// Two keys start their probe at the table's last slot and one at its first, kept so that the
// first slot holds its own key and the second the last slot's other one. When the oldest, in the
// last slot, goes, the key in the first slot stays where its probe starts and the other moves
// back round the end.
TEST(MaskCache, EntriesWhoseProbesWrapRoundStayFoundWhenOthersGo) {
    const std::vector<std::string> last = keysStartingAt(MaskCache::firstSlots - 1, 2);
    const std::vector<std::string> first = keysStartingAt(0, 1);
    // Room for a few masks, so that the table never grows.
    MaskCache cache(1024);
    keep(cache, last[0], 0);
    keep(cache, first[0], 1);
    keep(cache, last[1], 2);
    for (int k = 3; cache.find(last[0]) != nullptr; ++k) {
        ASSERT_LT(k, 20);
        keep(cache, keyOf(-k), k);
    }
    ASSERT_NE(cache.find(first[0]), nullptr);
    EXPECT_EQ(runsOf(cache.find(first[0])->fill), std::vector<int>({1, 4}));
    ASSERT_NE(cache.find(last[1]), nullptr);
    EXPECT_EQ(runsOf(cache.find(last[1])->fill), std::vector<int>({2, 5}));
}

TEST(MaskKey, KindsKeepKeysApartAndEachKeyKeepsItsBytes) {
    MaskKey fill(MaskKind::NamedFill);
    fill.append(int32_t(7));
    {
        // A key made while another is being written (as making a mask may draw) has memory of
        // its own.
        MaskKey other(MaskKind::NamedPixels);
        other.append(int32_t(7));
        EXPECT_NE(other.view(), fill.view());
        EXPECT_EQ(other.view().substr(1), fill.view().substr(1));
    }
    MaskKey again(MaskKind::NamedFill);
    again.append(int32_t(7));
    EXPECT_EQ(again.view(), fill.view());
    EXPECT_EQ(fill.view().size(), 1 + sizeof(int32_t));
}

} // namespace
