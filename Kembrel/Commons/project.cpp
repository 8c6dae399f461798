/*
 * Records undo history as groups of actions. Actions go into the single open group; EndUndoGroup
 * pushes a non-empty group onto UndoStack and clears RedoStack. Undo applies the newest group and,
 * when redo is allowed, pushes its inverse onto RedoStack; Redo does the mirror move. Limits are
 * kept by deleting the oldest groups.
 */
#include "Kembrel/Commons/project.h"

#include <algorithm>

namespace kembrel {

namespace {

// Index 0 holds the oldest group, so trimming removes the oldest history first; a limit of 0
// empties the stack.
void trim(CommonContainer<TUndoGroup>& stack, int limit) {
    while (stack.getCount() > limit) {
        stack.getItem(0)->ReleaseSnapshots();
        stack.Delete(0);
    }
}

} // namespace

TKembrelProject::TKembrelProject(std::uint16_t typeId)
    : TBasicDataObject(typeId, nullptr, 0, false) {}

TKembrelProject::~TKembrelProject() {
    RedoStack.Clear();
    UndoStack.Clear();
    DiscardUndoGroup();
}

void TKembrelProject::TrimUndoStack() {
    trim(UndoStack, UndoLimit);
}

void TKembrelProject::TrimRedoStack() {
    trim(RedoStack, RedoLimit);
}

void TKembrelProject::SetUndoLimit(int limit) {
    UndoLimit = std::max(limit, 0);
    TrimUndoStack();
}

void TKembrelProject::SetRedoLimit(int limit) {
    RedoLimit = std::max(limit, 0);
    TrimRedoStack();
}

void TKembrelProject::BeginUndoGroup(std::int32_t actionId) {
    // An open group is closed first, so its actions are kept when it is not empty.
    if (OpenGroup) EndUndoGroup();
    OpenGroup = NewUndoGroup();
    OpenGroup->ActionId = actionId;
    Suspended = false;
}

TUndoAction* TKembrelProject::NewUndoAction() {
    if (!OpenGroup) BeginUndoGroup(0);
    if (Suspended) return nullptr;
    return OpenGroup->AddAction();
}

TUndoAction* TKembrelProject::NewSingleUndoAction(std::int32_t actionId) {
    BeginUndoGroup(actionId);
    TUndoAction* action = NewUndoAction();
    TUndoGroup* group = OpenGroup;
    EndUndoGroup();
    // With an undo limit of 0 the trim has already deleted the group, so the action is not handed
    // out.
    return UndoStack.IndexOf(group) >= 0 ? action : nullptr;
}

void TKembrelProject::SuspendUndo() {
    if (OpenGroup) Suspended = true;
}

void TKembrelProject::ResumeUndo() {
    if (OpenGroup) Suspended = false;
}

void TKembrelProject::DiscardUndoGroup() {
    delete OpenGroup;
    OpenGroup = nullptr;
}

void TKembrelProject::EndUndoGroup() {
    if (!OpenGroup) return;
    TUndoGroup* group = OpenGroup;
    OpenGroup = nullptr;
    // An empty group is deleted and leaves the redo history untouched.
    if (group->GetCount() == 0) {
        delete group;
        return;
    }
    RedoStack.Clear();
    UndoStack.Add(group);
    TrimUndoStack();
}

bool TKembrelProject::Undo(std::int32_t& actionId) {
    // Any open group is dropped along with its actions before undoing.
    DiscardUndoGroup();
    if (UndoStack.getCount() == 0) return false;
    TUndoGroup* group = UndoStack.getItem(UndoStack.getLastIndex());
    actionId = group->ActionId;
    if (RedoLimit != 0) {
        // The inverse is built before Apply changes the data. With a redo limit of 0, no inverse
        // is made.
        TUndoGroup* inverse = group->CreateInverse();
        group->Apply();
        RedoStack.Add(inverse);
        TrimRedoStack();
    } else {
        group->Apply();
    }
    UndoStack.Remove(group);
    return true;
}

bool TKembrelProject::Redo(std::int32_t& actionId) {
    DiscardUndoGroup();
    if (RedoStack.getCount() == 0) return false;
    TUndoGroup* group = RedoStack.getItem(RedoStack.getLastIndex());
    actionId = group->ActionId;
    TUndoGroup* inverse = group->CreateInverse();
    group->Apply();
    UndoStack.Add(inverse);
    TrimUndoStack();
    RedoStack.Remove(group);
    return true;
}

} // namespace kembrel
