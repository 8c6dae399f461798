/*
 * Tests the project's undo and redo stacks. The cases cover single values, groups and their
 * limits, suspended recording, and removed or added list items that must return to their places.
 * Each test starts from a Project holding three records with ids 1, 2 and 3. The edit helper
 * records a group first and then sets the counter, so undoing it brings back the counter's
 * previous value. The tests call Undo and Redo through an action id that reports which group was
 * applied.
 */
#include "Kembrel/Commons/tests/test_model.h"

#include <gtest/gtest.h>

using namespace testmodel;

namespace {

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        install();
        for (int i = 1; i <= 3; ++i)
            records().NewItemT()->ObjectId = i;
    }

    // The fixture's record list, which is built by the Project constructor.
    TItemsListBase<Record, RecordType>& records() { return *project.Records; }
    Record& record(int index) { return *records().ItemT(index); }
    // One closed group that sets the project's counter.
    void edit(int value, std::int32_t actionId = 1) {
        project.RecordUndoGroup(actionId);
        // The change comes after the group is recorded, so the snapshot holds the value before it;
        // for example, edit(1) on a counter of 0 lets undo bring back 0.
        project.Counter.SetValue(value);
    }
    std::vector<int> ids() {
        std::vector<int> result;
        for (int i = 0; i < records().GetCount(); ++i)
            result.push_back(record(i).ObjectId);
        return result;
    }

    Project project;
};

} // namespace

TEST_F(UndoTest, UndoAndRedoValues) {
    std::int32_t id = 0;
    EXPECT_FALSE(project.Undo(id));
    EXPECT_FALSE(project.Redo(id));
    edit(1, 7);
    edit(2, 8);
    EXPECT_EQ(project.GetUndoCount(), 2);
    ASSERT_TRUE(project.Undo(id));
    EXPECT_EQ(id, 8);
    // Undoing group 8 restores the value it recorded, 1.
    EXPECT_EQ(project.Counter.GetValue(), 1);
    ASSERT_TRUE(project.Undo(id));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(project.Counter.GetValue(), 0);
    ASSERT_TRUE(project.Redo(id));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(project.Counter.GetValue(), 1);
    EXPECT_EQ(project.GetRedoCount(), 1); // redo keeps the rest of its stack
    ASSERT_TRUE(project.Redo(id));
    EXPECT_EQ(project.Counter.GetValue(), 2);
    EXPECT_EQ(project.GetUndoCount(), 2);
    EXPECT_EQ(project.GetRedoCount(), 0);
}

TEST_F(UndoTest, GroupsAndLimits) {
    EXPECT_EQ(project.GetUndoLimit(), 10);
    EXPECT_EQ(project.GetRedoLimit(), 10);
    edit(1);
    std::int32_t id;
    // This moves group 1 onto the redo stack, which the empty group below must leave alone.
    project.Undo(id);
    project.BeginUndoGroup(3);
    project.EndUndoGroup(); // empty: both stacks stay as they were
    EXPECT_EQ(project.GetRedoCount(), 1);
    EXPECT_EQ(project.GetUndoCount(), 0);
    edit(2);
    EXPECT_EQ(project.GetRedoCount(), 0); // a new change ends the redo history

    project.SetUndoLimit(2);
    edit(3);
    edit(4);
    EXPECT_EQ(project.GetUndoCount(), 2);
    project.SetUndoLimit(-1); // counts as 0
    EXPECT_EQ(project.GetUndoLimit(), 0);
    // Lowering the limit below the current count drops the surplus groups; at 0, none are kept.
    EXPECT_EQ(project.GetUndoCount(), 0);
    project.SetUndoLimit(10);

    // With a redo limit of 0, an undo keeps nothing to redo.
    project.SetRedoLimit(0);
    edit(5);
    ASSERT_TRUE(project.Undo(id));
    EXPECT_EQ(project.Counter.GetValue(), 4);
    EXPECT_EQ(project.GetRedoCount(), 0);
    project.SetRedoLimit(-3);
    EXPECT_EQ(project.GetRedoLimit(), 0);
}

TEST_F(UndoTest, UndoDiscardsAnOpenGroup) {
    edit(1);
    project.BeginUndoGroup(2);
    // The counter change below is recorded in group 2, which is never ended.
    project.RecordUndo();
    project.Counter.SetValue(2);
    std::int32_t id;
    ASSERT_TRUE(project.Undo(id)); // the open group goes unapplied; the closed one is undone
    EXPECT_EQ(id, 1);
    EXPECT_EQ(project.Counter.GetValue(), 0);
    EXPECT_FALSE(project.IsUndoGroupOpen());
}

TEST_F(UndoTest, FirstRecordingOfAnObjectWins) {
    project.BeginUndoGroup(1);
    // The first recording in the group snapshots Size 0, and the second recording of the same
    // object adds nothing, so undo returns to 0 rather than 10.
    record(0).RecordUndo();
    record(0).Size.SetValue(10);
    record(0).RecordUndo();
    record(0).Size.SetValue(20);
    project.EndUndoGroup();
    std::int32_t id;
    ASSERT_TRUE(project.Undo(id));
    EXPECT_EQ(record(0).Size.GetValue(), 0);
    ASSERT_TRUE(project.Redo(id));
    EXPECT_EQ(record(0).Size.GetValue(), 20);
}

TEST_F(UndoTest, SuspendedRecordingRecordsNothing) {
    project.BeginUndoGroup(1);
    project.SuspendUndo();
    EXPECT_EQ(project.NewUndoAction(), nullptr);
    record(0).RecordUndo();
    // While recording is suspended, list operations still take effect; they just leave nothing in
    // the group.
    EXPECT_EQ(records().NewItemUndoable()->Parent, &records());
    EXPECT_TRUE(records().RemoveItemUndoable(&record(0)));
    project.ResumeUndo();
    // The group is suspended again before it ends, so it closes empty and is not stacked.
    project.SuspendUndo();
    project.EndUndoGroup();
    EXPECT_EQ(project.GetUndoCount(), 0);
    EXPECT_NE(project.NewUndoAction(), nullptr); // a new group starts recording again
}

TEST_F(UndoTest, RemovedItemsComeBackWhereTheyWere) {
    Record* middle = &record(1);
    ASSERT_TRUE(records().RemoveItemInGroup(5, middle));
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
    EXPECT_EQ(middle->Parent, &records()); // still owned, ready for undo
    std::int32_t id;
    ASSERT_TRUE(project.Undo(id));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(project.Redo(id));
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));

    // Undone into a list that has become shorter: the item goes at the end.
    Record* last = &record(1);
    // This removes id 3 at index 1 in group 6, and then id 1 is deleted outside any group, which
    // leaves the list empty.
    records().RemoveItemInGroup(6, last);
    records().DeleteItem(&record(0));
    ASSERT_TRUE(project.Undo(id));
    // Index 1 lies beyond the empty list, so id 3 comes back at the end, which is index 0.
    EXPECT_EQ(ids(), (std::vector<int>{3}));

    Record foreign;
    // An item not in the list is refused without leaving a group open or stacking one; the single
    // group on the undo stack is group 5.
    EXPECT_FALSE(records().RemoveItemInGroup(7, &foreign));
    EXPECT_FALSE(project.IsUndoGroupOpen());
    EXPECT_EQ(project.GetUndoCount(), 1);
}

TEST_F(UndoTest, AddedItemsLeaveOnUndo) {
    // Inserts a new item at index 0 as group 4.
    Record* added = records().InsertNewItemInGroupT(4, 0);
    added->ObjectId = 9;
    EXPECT_EQ(ids(), (std::vector<int>{9, 1, 2, 3}));
    std::int32_t id;
    ASSERT_TRUE(project.Undo(id));
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    // The undone item stays parented by the list, so redo can put it back.
    EXPECT_EQ(added->Parent, &records());
    ASSERT_TRUE(project.Redo(id));
    EXPECT_EQ(ids(), (std::vector<int>{9, 1, 2, 3}));
}

TEST_F(UndoTest, SingleActionsOfDroppedGroupsAreNotHandedOut) {
    TUndoAction* action = project.NewSingleUndoAction(3);
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(project.IsUndoGroupOpen());
    std::int32_t id;
    // The action has no target, and the group's Apply skips such actions, so undo still succeeds.
    EXPECT_TRUE(project.Undo(id)); // an action left unfilled is skipped

    project.SetUndoLimit(0);
    // With an undo limit of 0, no single action is handed out.
    EXPECT_EQ(project.NewSingleUndoAction(3), nullptr);
}

TEST_F(UndoTest, ManyCyclesAndAnOpenGroupLeaveNoLeaks) {
    project.SetUndoLimit(5);
    project.SetRedoLimit(3);
    std::int32_t id;
    // Edits, adds and removes within limits of 5 undo and 3 redo, with undo, undo and redo every
    // third pass.
    for (int i = 0; i < 100; ++i) {
        edit(i);
        records().NewItemInGroupT(2)->ObjectId = 100 + i;
        records().RemoveItemInGroup(3, &record(0));
        if (i % 3 == 0) {
            project.Undo(id);
            project.Undo(id);
            project.Redo(id);
        }
    }
    project.BeginUndoGroup(9);
    project.RecordUndo(); // left open at destruction: freed with the project
    EXPECT_LE(project.GetUndoCount(), 5);
}
