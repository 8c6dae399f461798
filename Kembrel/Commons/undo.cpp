/*
 * Undo actions and groups. A group applies its actions from the last to the first. CreateInverse
 * builds the matching redo group before the group is applied: it takes fresh snapshots of changed
 * objects and swaps removed and added items.
 */
#include "Kembrel/Commons/undo.h"

#include "Kembrel/Commons/data_object.h"

namespace kembrel {

TUndoAction::~TUndoAction() {
    // Only an object-changed action owns its snapshot; item actions point at items their list
    // owns.
    if (Kind == ObjectChanged) delete Object;
}

void TUndoAction::Assign(const TUndoAction& source) {
    Kind = source.Kind;
    Object = source.Object;
    Target = source.Target;
    Index = source.Index;
}

void TUndoAction::ReleaseSnapshot() {
    // Clearing the pointer leaves the item to its list.
    if (Kind == ItemRemoved) Object = nullptr;
}

TUndoAction* TUndoGroup::GetAction(int index) const {
    return index >= 0 && index < GetCount() ? Actions.getItem(index) : nullptr;
}

void TUndoGroup::ReleaseSnapshots() {
    for (int i = 0; i < GetCount(); ++i)
        Actions.getItem(i)->ReleaseSnapshot();
}

TUndoAction* TUndoGroup::AddAction() {
    TUndoAction* action = NewAction();
    Actions.Add(action);
    return action;
}

void TUndoGroup::Apply() {
    // Later changes are undone first, so the objects return to their state at the start of the
    // group.
    for (int i = GetCount() - 1; i >= 0; --i) {
        TUndoAction* action = Actions.getItem(i);
        if (action->Target) action->Target->ApplyUndo(*action);
    }
}

// This must run before Apply, because it clones the current values. The actions are stored in
// reverse order, so the inverse's own last-to-first Apply replays them in their original order.
TUndoGroup* TUndoGroup::CreateInverse() const {
    auto* inverse = new TUndoGroup;
    inverse->ActionId = ActionId;
    for (int i = GetCount() - 1; i >= 0; --i) {
        TUndoAction* inverted = inverse->AddAction();
        // Assign copies the snapshot pointer; for an object-changed action it is replaced just
        // below, so the two actions never share and delete one snapshot.
        inverted->Assign(*Actions.getItem(i));
        switch (inverted->Kind) {
        case TUndoAction::ObjectChanged:
            // The current values, taken before the group is applied.
            inverted->Object = inverted->Target ? inverted->Target->Clone() : nullptr;
            if (inverted->Target) inverted->Target->StoreSnapshot(*inverted);
            break;
        case TUndoAction::ItemRemoved:
            inverted->Kind = TUndoAction::ItemAdded;
            break;
        case TUndoAction::ItemAdded:
            inverted->Kind = TUndoAction::ItemRemoved;
            break;
        }
    }
    return inverse;
}

} // namespace kembrel
