/*
 * Tests TBasicObjectList through the test model's ItemList. It covers all items versus the visible
 * ones not marked deleted, and how marking treats items flagged new. It also covers the three copy
 * modes, typed and untyped insertion, and sorting by an item class's own Compare. The fixture
 * calls install from the test model first, and fill gives a list items with ids 1 to n in order.
 */
#include "Kembrel/Commons/tests/test_model.h"

#include <gtest/gtest.h>

using namespace testmodel;

namespace {

class ObjectListTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }

    // A list of n items with ids 1..n.
    static void fill(ItemList& list, int n) {
        for (int i = 1; i <= n; ++i)
            list.NewItemT()->ObjectId = i;
    }
};

} // namespace

TEST_F(ObjectListTest, VisibleItems) {
    ItemList list;
    fill(list, 3);
    Item* a = list.ItemT(0);
    Item* b = list.ItemT(1);
    Item* c = list.ItemT(2);
    // Marking an existing item deleted keeps it in the list, so counts and indices differ between
    // all items and visible ones. b has no visible index.
    EXPECT_TRUE(list.MarkDeleted(b));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetVisibleCount(), 2);
    EXPECT_EQ(list.GetDeletedCount(), 1);
    EXPECT_EQ(list.VisibleIndexOf(a), 0);
    EXPECT_EQ(list.VisibleIndexOf(b), -1);
    EXPECT_EQ(list.VisibleIndexOf(c), 1);
    Item foreign;
    EXPECT_EQ(list.VisibleIndexOf(&foreign), -1);
    EXPECT_EQ(list.GetVisibleItem(1), c);
    EXPECT_EQ(list.GetVisibleItem(2), nullptr);
    EXPECT_EQ(list.GetVisibleItem(-1), nullptr);
    EXPECT_EQ(list.FindByIdT(3), c);
    EXPECT_EQ(list.FindById(4), nullptr);
    EXPECT_EQ(list.ItemT(3), nullptr);
    EXPECT_EQ(list.ItemT(-1), nullptr);
}

TEST_F(ObjectListTest, MarkingNewItemsDeletesThem) {
    ItemList list;
    fill(list, 2);
    Item* fresh = list.NewItemT();
    fresh->IsNew = true;
    EXPECT_EQ(list.GetNewCount(), 1);
    EXPECT_TRUE(list.MarkDeleted(fresh)); // freed: ASan would report a later use
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetChildCount(), 2);

    list.ItemT(0)->IsNew = true;
    // MarkAllDeleted frees the new item at index 0 and only marks the remaining one, which keeps
    // id 2.
    list.MarkAllDeleted();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.ItemT(0)->IsDeleted);
    EXPECT_EQ(list.ItemT(0)->ObjectId, 2);
}

TEST_F(ObjectListTest, CopiesTakeTheVisibleItems) {
    ItemList source;
    fill(source, 3);
    source.ItemT(1)->IsDeleted = true;
    source.ItemT(2)->Flag.SetValue(true);

    ItemList copy;
    fill(copy, 1);
    Item* old = copy.ItemT(0);
    // CopyFrom takes only the source's visible items, so ids 1 and 3 arrive with their values. The
    // replaced item stays a child of the copy.
    ASSERT_TRUE(copy.CopyFrom(source, false));
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.ItemT(0)->ObjectId, 1);
    EXPECT_EQ(copy.ItemT(1)->ObjectId, 3);
    EXPECT_TRUE(copy.ItemT(1)->Flag.GetValue());
    EXPECT_EQ(copy.GetChildCount(), 3); // the old item stays a child until the list dies
    EXPECT_EQ(old->Parent, &copy);

    ItemList fresh;
    // CopyAsNew also skips deleted items, but it gives each copy id 0 and marks it new and not
    // deleted.
    ASSERT_TRUE(fresh.CopyAsNew(source, false));
    ASSERT_EQ(fresh.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fresh.ItemT(i)->ObjectId, 0);
        EXPECT_TRUE(fresh.ItemT(i)->IsNew);
        EXPECT_FALSE(fresh.ItemT(i)->IsDeleted);
    }
    EXPECT_TRUE(fresh.ItemT(1)->Flag.GetValue());

    ItemList values;
    fill(values, 1);
    // CopyValues takes all three source items and keeps the deleted mark. Items it has to add are
    // marked new.
    ASSERT_TRUE(values.CopyValues(source, false));
    EXPECT_EQ(values.GetCount(), 3);
    EXPECT_TRUE(values.ItemT(0)->IsDeleted);
    EXPECT_TRUE(values.ItemT(1)->IsNew);

    Item notAList;
    // Each copy mode refuses a source that is not a list.
    EXPECT_FALSE(copy.CopyFrom(notAList, false));
    EXPECT_FALSE(copy.CopyAsNew(notAList, false));
    EXPECT_FALSE(copy.CopyValues(notAList, false));
}

TEST_F(ObjectListTest, InsertingAndAdding) {
    ItemList list;
    fill(list, 2);
    // An index past the end or -1 puts the new item at the end, and 0 puts it at the front.
    EXPECT_EQ(list.IndexOf(list.InsertNewItemT(5)), 2);
    EXPECT_EQ(list.IndexOf(list.InsertNewItemT(-1)), 3);
    EXPECT_EQ(list.IndexOf(list.InsertNewItemT(0)), 0);

    auto* stranger = new TBasicDataObject(99);
    // An object of another type id is refused and left without a parent, so the test still has to
    // delete it.
    EXPECT_FALSE(list.AddItem(stranger));
    EXPECT_FALSE(list.InsertItem(stranger, 0));
    EXPECT_EQ(stranger->Parent, nullptr);
    delete stranger;

    // An object of the right type id but another class: typed access answers none.
    auto* plain = new TBasicDataObject(ItemType);
    // Insertion checks only the type id, so an object of the plain class is accepted, and ItemT
    // then gives null for it.
    EXPECT_TRUE(list.InsertItem(plain, 1));
    EXPECT_EQ(list.GetItem(1), plain);
    EXPECT_EQ(list.ItemT(1), nullptr);

    EXPECT_FALSE(list.DeleteItemAt(-1));
    EXPECT_FALSE(list.DeleteItemAt(list.GetCount()));
    // DeleteItemAt removes the entry from both the items and the children.
    EXPECT_TRUE(list.DeleteItemAt(1));
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetChildCount(), 5);
    EXPECT_FALSE(list.GetOwnsItems());
}

namespace {

// Items that order themselves by rank, descending.
class Ranked : public TBasicDataObject {
public:
    Ranked() : TBasicDataObject(60) {}
    // Subtracting this rank from the other's is positive when the other ranks higher, so Sort puts
    // higher ranks first.
    int Compare(const TBasicDataObject& other, std::uint16_t) const override {
        return static_cast<const Ranked&>(other).Rank.GetValue() - Rank.GetValue();
    }
    TIntegerProperty Rank{this, 0, 0};
};

} // namespace

TEST_F(ObjectListTest, SortUsesTheItemsOrdering) {
    // The factory builds Ranked whatever type id is asked for, so NewItem on a type-60 list gives
    // objects the sort can cast.
    SetDataObjectFactory([](std::uint16_t, bool) -> TBasicDataObject* { return new Ranked; });
    TBasicObjectList list(60);
    for (int rank : {3, 9, 1, 7, 7, 4})
        static_cast<Ranked*>(list.NewItem())->Rank.SetValue(rank);
    list.Sort(0);
    std::vector<int> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        ids.push_back(static_cast<Ranked*>(list.GetItem(i))->Rank.GetValue());
    EXPECT_EQ(ids, (std::vector<int>{9, 7, 7, 4, 3, 1}));
}
