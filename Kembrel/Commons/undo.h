// Undo actions and the groups that collect them. An action owns the snapshot object of an
// object-changed action; the item of an item-removed or item-added action belongs to its list.
#pragma once

#include "Kembrel/Commons/common_container.h"

#include <cstdint>

namespace kembrel {

class TBasicDataObject;

class TUndoAction {
public:
    enum : std::int8_t { ObjectChanged = 0, ItemRemoved = 1, ItemAdded = 2 };

    TUndoAction() = default;
    TUndoAction(const TUndoAction&) = delete;
    TUndoAction& operator=(const TUndoAction&) = delete;
    // Deletes the snapshot of an object-changed action.
    virtual ~TUndoAction();

    // Copies the four fields; a copied snapshot must be replaced by one of the copy's own.
    virtual void Assign(const TUndoAction& source);
    // An item-removed action gives its item up (the list keeps owning it).
    virtual void ReleaseSnapshot();

    std::int8_t Kind = ObjectChanged;
    // Object changed: the snapshot holding the old values; item actions: the item.
    TBasicDataObject* Object = nullptr;
    // Object changed: the changed object; item actions: the list.
    TBasicDataObject* Target = nullptr;
    std::int32_t Index = 0;
};

class TUndoGroup {
public:
    TUndoGroup() = default;
    TUndoGroup(const TUndoGroup&) = delete;
    TUndoGroup& operator=(const TUndoGroup&) = delete;
    virtual ~TUndoGroup() = default;

    // A new action that the caller owns until it joins a group.
    virtual TUndoAction* NewAction() { return new TUndoAction; }
    virtual int GetCount() const { return Actions.getCount(); }
    // None outside 0..GetCount() - 1.
    virtual TUndoAction* GetAction(int index) const;
    virtual void ReleaseSnapshots();
    virtual TUndoAction* AddAction();
    // Applies the actions from the last to the first; actions without a target are skipped.
    virtual void Apply();
    // A group that, applied after this one, redoes what this one undid; the caller owns it.
    virtual TUndoGroup* CreateInverse() const;

    std::int32_t ActionId = 0;
    CommonContainer<TUndoAction> Actions;
};

} // namespace kembrel
