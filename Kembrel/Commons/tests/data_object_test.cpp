/*
 * Exercises TBasicDataObject and the test model's Record and Item. It covers how parents and
 * children link and unlink, how property values are copied and filtered between objects, and what
 * Clone copies. It also checks child searches, column key sets, and undo calls with no project.
 * The fixture calls install from the test model before each test.
 */
#include "Kembrel/Commons/tests/test_model.h"

#include <gtest/gtest.h>

using namespace testmodel;

namespace {

class DataObjectTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
};

} // namespace

TEST_F(DataObjectTest, ParentsAndChildren) {
    // With a null parent, ParentKey stays 0 whatever key is passed. A new object starts with id 0
    // and is marked changed.
    TBasicDataObject orphan(7, nullptr, 5);
    EXPECT_EQ(orphan.ParentKey, 0);
    EXPECT_EQ(orphan.ObjectId, 0);
    EXPECT_TRUE(orphan.IsChanged);

    TBasicDataObject parent(7);
    auto* child = new TBasicDataObject(8, &parent, 5);
    EXPECT_EQ(child->ParentKey, 5);
    EXPECT_EQ(child->Parent, &parent);
    child->SetParent(&parent);
    parent.AddChild(child); // already owned: refused, so it is never deleted twice
    EXPECT_EQ(parent.GetChildCount(), 1);

    TBasicDataObject other(7);
    // Reparenting moves the child from the old parent's children to the new one's while ParentKey
    // stays 5. With no project above it, GetProject answers null.
    child->SetParent(&other);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(other.GetChild(0), child);
    EXPECT_EQ(child->ParentKey, 5);
    EXPECT_EQ(child->GetProject(), nullptr);
}

TEST_F(DataObjectTest, DeletingAChildDirectlyLeavesItsParentAndList) {
    Record record;
    Item* kept = record.Items->NewItemT();
    Item* doomed = record.Items->NewItemT();
    // Deleting an item directly removes it from the list's items and from its children, so the
    // list holds no freed pointer.
    delete doomed;
    EXPECT_EQ(record.Items->GetCount(), 1);
    EXPECT_EQ(record.Items->GetChildCount(), 1);
    EXPECT_EQ(record.Items->ItemT(0), kept);
    delete record.Items; // a list deleted directly leaves the record too
    record.Items = nullptr;
    EXPECT_EQ(record.GetChildCount(), 0);
}

TEST_F(DataObjectTest, ListItemValuesAreLinkHeld) {
    Record source;
    Item* a = source.Items->NewItemT();
    a->Flag.SetValue(true);
    a->ObjectId = 9;
    Item target; // not in a list: its values are its own and CopyValues copies them
    // An Item outside a list holds its own values, so CopyValues carries Flag across.
    EXPECT_TRUE(target.CopyValues(*a, false));
    EXPECT_TRUE(target.Flag.GetValue());

    Item* b = source.Items->NewItemT();
    EXPECT_TRUE(b->CopyValues(*a, false));
    EXPECT_FALSE(b->Flag.GetValue()); // an item's key-0 properties hang on the list
    b->Flag.SetValue(true);
    // ClearProperties leaves b's list-held Flag alone, unlike for target at the end. CopyFrom
    // keeps it too, while CopyAsNew then sets it from a and resets ObjectId to 0.
    b->ClearProperties();
    EXPECT_TRUE(b->Flag.GetValue());
    EXPECT_TRUE(b->CopyFrom(target, false));
    EXPECT_TRUE(b->Flag.GetValue());
    b->Flag.SetValue(false);
    EXPECT_TRUE(b->CopyAsNew(*a, false));
    EXPECT_TRUE(b->Flag.GetValue());
    EXPECT_EQ(b->ObjectId, 0);

    target.ClearProperties(); // outside a list, cleared
    EXPECT_FALSE(target.Flag.GetValue());
}

TEST_F(DataObjectTest, FilteredAssignmentFollowsTheSourceKeySets) {
    Record source(true), target(true);
    source.Size.SetValue(3);
    source.Name.AssignText(u"n");
    // With both key sets still empty, filtered assignment copies nothing yet still returns true.
    EXPECT_TRUE(target.AssignProperties(source, true, true));
    EXPECT_EQ(target.Size.GetValue(), 0); // sets never filled: nothing copied

    source.IncludeCols.Add(0); // key 0 means every key
    EXPECT_TRUE(target.AssignProperties(source, true, true));
    EXPECT_EQ(target.Size.GetValue(), 3);

    source.Size.SetValue(4);
    // Once key 0 is also in the exclude set, the filtered copy is blocked. The call passing false
    // ignores both sets and copies 4.
    source.ExcludeCols.Add(0);
    target.AssignProperties(source, true, true);
    EXPECT_EQ(target.Size.GetValue(), 3);
    target.AssignProperties(source, false, true);
    EXPECT_EQ(target.Size.GetValue(), 4);

    TBasicDataObject otherType(ItemType);
    // An object of another type id is refused by both AssignProperties and CopyFrom.
    EXPECT_FALSE(target.AssignProperties(otherType, false, true));
    EXPECT_FALSE(target.CopyFrom(otherType, false));
}

TEST_F(DataObjectTest, AssignmentPairsOnlyPropertiesBothSidesHave) {
    Record full(true);
    full.Size.SetValue(5);
    TBasicDataObject bare(RecordType); // same type id, no properties
    // Objects with the same type id pair up even when one has no properties. Unpaired values are
    // left alone, so Size stays 5.
    EXPECT_TRUE(full.AssignProperties(bare, false, true));
    EXPECT_TRUE(bare.AssignProperties(full, false, true));
    EXPECT_EQ(full.Size.GetValue(), 5);

    // A list shares its item type id; copying between them touches what both have.
    ItemList list;
    Item item;
    EXPECT_TRUE(item.AssignProperties(list, false, true));
    TBasicDataObject* clone = list.Clone(); // an item built for the list's type id
    ASSERT_NE(clone, nullptr);
    delete clone;
}

TEST_F(DataObjectTest, ChildCountsDecideWhetherChildrenAreCopied) {
    Record withList, withoutList(true);
    withList.Items->NewItemT()->Flag.SetValue(true);
    withoutList.Size.SetValue(8);
    // withoutList has no Items child, so Size is copied but withList keeps its one item.
    withList.AssignProperties(withoutList, false, true);
    EXPECT_EQ(withList.Size.GetValue(), 8);
    EXPECT_EQ(withList.Items->GetCount(), 1);

    withList.ObjectId = 12;
    withList.IsDeleted = true;
    withList.CopyMark = 3;
    withList.Height.SetValue(2.5);
    // Clone carries ObjectId, IsDeleted, CopyMark, property values and the item list, but not the
    // parent link.
    TBasicDataObject* clone = withList.Clone();
    auto* copy = dynamic_cast<Record*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ObjectId, 12);
    EXPECT_TRUE(copy->IsDeleted);
    EXPECT_EQ(copy->CopyMark, 3);
    EXPECT_EQ(copy->Height.GetValue(), 2.5);
    ASSERT_EQ(copy->Items->GetCount(), 1);
    EXPECT_TRUE(copy->Items->ItemT(0)->Flag.GetValue());
    EXPECT_EQ(copy->Parent, nullptr);
    delete clone;
}

TEST_F(DataObjectTest, FindChildOfTypeCountsPerLevel) {
    const std::uint16_t t = 50;
    TBasicDataObject root(1);
    auto* a = new TBasicDataObject(2, &root);
    new TBasicDataObject(t, a); // A1
    auto* b = new TBasicDataObject(t, &root);
    // With the recursive flag, the search looks inside A before trying B, so the first type-t
    // match is A1. Without the flag only direct children count, and B is found.
    EXPECT_EQ(root.FindChildOfType(t, 0, true), a->GetChild(0));
    EXPECT_EQ(root.FindChildOfType(t, 0, false), b);

    TBasicDataObject root2(1);
    auto* a2 = new TBasicDataObject(t, &root2);
    new TBasicDataObject(t, a2);
    auto* b2 = new TBasicDataObject(t, &root2);
    // The index counts matches among one level's children, so a2's own child does not move b2 from
    // index 1. An index past all matches gives null.
    EXPECT_EQ(root2.FindChildOfType(t, 1, true), b2);
    EXPECT_EQ(root2.FindChildOfType(t, 5, true), nullptr);
}

TEST_F(DataObjectTest, KeySets) {
    TSmartColsRange set;
    std::vector<std::uint32_t> keys{1, 2};
    // GetKeys replaces the vector's contents, so a set with no table leaves it empty.
    set.GetKeys(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(set.HasTable());
    // Adding a key above 4096 creates the table but stores nothing, while 4096 itself is kept.
    // GetKeys lists keys in ascending order.
    set.Add(4097);
    EXPECT_TRUE(set.HasTable());
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.Contains(4097));
    set.Add(4096);
    set.Add(3);
    set.GetKeys(keys);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{3, 4096}));

    TRetrieveColsRange retrieve;
    retrieve.Reset(); // no table yet: stays without one
    EXPECT_FALSE(retrieve.Contains(0));
    retrieve.Add(7);
    // Once the set has a table, Reset leaves just key 0 in it.
    retrieve.Reset();
    retrieve.GetKeys(keys);
    EXPECT_EQ(keys, std::vector<std::uint32_t>{0});
    retrieve.Assign(set);
    retrieve.GetKeys(keys);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{3, 4096}));
    TSmartColsRange none;
    // Assigning from a set without a table drops the table again. Merge into such a set takes the
    // other set's keys.
    retrieve.Assign(none);
    EXPECT_FALSE(retrieve.HasTable());
    none.Merge(set);
    EXPECT_TRUE(none.Contains(3));
}

TEST_F(DataObjectTest, RecordingWithoutAProjectDoesNothing) {
    Record record;
    // With no project above the record, both undo calls do nothing, and group adds and removals
    // act on the list directly.
    record.RecordUndo();
    record.RecordUndoGroup(4);
    EXPECT_EQ(record.Items->NewItemInGroup(1)->Parent, record.Items);
    EXPECT_TRUE(record.Items->RemoveItemInGroup(1, record.Items->GetItem(0)));
    EXPECT_EQ(record.Items->GetChildCount(), 1);
}
