/*
 * Tests TCommonContainer, a pointer list that grows in steps of 100 and, with Owns left at its
 * default, deletes the objects it holds on Delete and Clear. Counted objects bump a shared counter
 * when destroyed. Each test can therefore tell which calls freed objects and which only dropped
 * pointers.
 */
#include "appcommons/commoncontainer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its destructions so that a test sees what the container freed.
struct Counted : TObject {
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    // A reference, so the counter must outlive every Counted that uses it.
    int& deaths;
};

// Capacity stays 100 through the 100th Add, and the 101st raises it to 200. getZeroCount is the
// last valid index, count minus one.
TEST(CommonContainer, GrowsByHundred) {
    TCommonContainer list;
    list.Owns = false;
    // Owns is false because these objects live in the vector. Only 101 of the 201 are added.
    std::vector<TObject> objects(201);
    EXPECT_EQ(list.Capacity(), 100);
    for (int i = 0; i < 100; ++i)
        list.Add(&objects[size_t(i)]);
    EXPECT_EQ(list.Capacity(), 100);
    list.Add(&objects[100]);
    EXPECT_EQ(list.Capacity(), 200);
    EXPECT_EQ(list.getCount(), 101);
    EXPECT_EQ(list.getZeroCount(), 100);
    EXPECT_EQ(list.getLast(), &objects[100]);
}

// Delete refuses an object that is not listed and frees nothing. RemovePointer takes a out without
// deleting it and shifts b down to index 0, so the test frees a itself at the end.
TEST(CommonContainer, DeleteFreesOnlyListedObjectsAndRemovePointerFreesNone) {
    int deaths = 0;
    TCommonContainer list;
    auto* a = new Counted(deaths);
    auto* b = new Counted(deaths);
    Counted outside(deaths);
    list.Add(a);
    list.Add(b);
    EXPECT_FALSE(list.Delete(&outside));
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(list.RemovePointer(a));
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(list.getIndex(a), -1);
    EXPECT_EQ(list.getPointer(1), nullptr); // the old last index
    EXPECT_TRUE(list.Delete(0));            // b, owned
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.getCount(), 0);
    delete a;
}

// Clear deletes every owned object and releases the storage, so Capacity drops to 0 and every
// lookup gives null. The next Add allocates 100 again. ClearPointers only drops pointers, so again
// is freed by hand.
TEST(CommonContainer, ClearFreesInOrderThenTheListWorksAgain) {
    int deaths = 0;
    TCommonContainer list;
    list.Add(new Counted(deaths));
    list.Add(new Counted(deaths));
    list.Clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    EXPECT_EQ(list.getPointer(0), nullptr);
    auto* again = new Counted(deaths);
    EXPECT_TRUE(list.Add(again));
    EXPECT_EQ(list.Capacity(), 100);
    EXPECT_EQ(list.getFirst(), again);
    list.ClearPointers();
    EXPECT_EQ(deaths, 2);
    delete again;
}

// A swap with an out-of-range or negative index, or with an object that is not listed, leaves the
// order unchanged.
TEST(CommonContainer, SwapNeedsBothIndexesOrObjects) {
    TObject a, b, c, absent;
    TCommonContainer list;
    list.Owns = false;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Swap(0, 5);
    list.Swap(-1, 1);
    list.Swap(&a, &absent);
    EXPECT_EQ(list.getPointer(0), &a);
    EXPECT_EQ(list.getPointer(1), &b);
    list.Swap(0, 2);
    EXPECT_EQ(list.getPointer(0), &c);
    list.Swap(&c, &b);
    EXPECT_EQ(list.getPointer(0), &b);
    EXPECT_EQ(list.getPointer(1), &c);
}

// An owning list freed the same object twice when it was added twice, and a negative index
// removed a stored null; Insert stored nothing at all.
TEST(CommonContainer, RefusesDuplicatesAndNegativeIndexesAndInserts) {
    int deaths = 0;
    TCommonContainer list;
    auto* a = new Counted(deaths);
    auto* b = new Counted(deaths);
    auto* c = new Counted(deaths);
    EXPECT_TRUE(list.Add(a));
    EXPECT_FALSE(list.Add(a));
    // A null pointer is accepted and counts as an entry, so the count becomes 2.
    EXPECT_TRUE(list.Add(nullptr));
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_TRUE(list.Insert(b, 0));
    // The count is 3 here, so index 99 puts c at index 3.
    EXPECT_TRUE(list.Insert(c, 99)); // clamped: appended
    // b is already held, so it is refused even at a new position.
    EXPECT_FALSE(list.Insert(b, 1));
    EXPECT_EQ(list.getPointer(0), b);
    EXPECT_EQ(list.getPointer(1), a);
    EXPECT_EQ(list.getPointer(2), nullptr);
    EXPECT_EQ(list.getPointer(3), c);
    // Deletes a, b and c once each, which is why deaths is 3.
    list.Clear();
    EXPECT_EQ(deaths, 3);
}

} // namespace
