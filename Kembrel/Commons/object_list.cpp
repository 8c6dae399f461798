/*
 * Keeps an ordered list of data objects that all share the list's type id, built through
 * CreateDataObject and attached with SetParent. Items is a non-owning view: an item leaves it by
 * extraction, and only DeleteItem destroys one. Items carry IsNew, IsDeleted and IsChanged flags,
 * and "visible" means not flagged deleted. Copying, saving and visible indexing walk only the
 * visible items, while MarkDeleted drops a new item outright and only flags an older one. The
 * Undoable methods record an added or removed item on the project, the InGroup variants wrap that
 * in an undo group kept only on success, and ApplyUndo reverses it by extracting or reinserting
 * the same object.
 */
#include "Kembrel/Commons/object_list.h"

#include "Kembrel/Commons/data_object_hooks.h"
#include "Kembrel/Commons/project.h"
#include "Kembrel/Commons/stream_values.h"
#include "platform/vcl_streams.h"

#include <algorithm>
#include <memory>

namespace kembrel {

TBasicObjectList::TBasicObjectList(std::uint16_t itemTypeId, TBasicDataObject* parent,
                                   std::int16_t parentKey, std::int32_t extra)
    : TBasicDataObject(itemTypeId, parent, parentKey, false), Extra(extra) {
    // Items never deletes what it holds; destruction happens in DeleteItem or through the parent
    // link set by SetParent.
    Items.setOwnsObjects(false);
}

TBasicObjectList::~TBasicObjectList() {
    // Because Items does not own its objects, this only empties the view and deletes no item here.
    Items.Clear();
}

void TBasicObjectList::ChildDestroyed(TBasicDataObject* child) {
    // Extracting repeatedly removes every occurrence, since AddItem and InsertItem never check for
    // duplicates.
    while (Items.Extract(child)) {
    }
    TBasicDataObject::ChildDestroyed(child);
}

bool TBasicObjectList::CopyFrom(const TBasicDataObject& source, bool filtered) {
    const auto* list = dynamic_cast<const TBasicObjectList*>(&source);
    // Only a list of the same class and type id is copied; anything else leaves this list
    // untouched.
    if (!list || list->TypeId != TypeId) return false;
    // Old items are only extracted from the view and are not deleted here.
    Items.Clear();
    // The loop ends when GetVisibleItem returns none past the last visible item. Each call rescans
    // from the start, and a factory failure stops the copy early while still returning true.
    for (int n = 0; TBasicDataObject* sourceItem = list->GetVisibleItem(n); ++n) {
        std::unique_ptr<TBasicDataObject> item(CreateDataObject(TypeId, false));
        if (!item) break;
        item->CopyFrom(*sourceItem, filtered);
        if (AddItem(item.get())) item.release();
    }
    return true;
}

bool TBasicObjectList::AssignProperties(const TBasicDataObject& source, bool, bool all) {
    if (source.TypeId != TypeId) return false;
    const int count = std::min(GetPropertyCount(), source.GetPropertyCount());
    for (int i = 0; i < count; ++i)
        if (all || !IsLinkHeld(*GetProperty(i))) GetProperty(i)->AssignFrom(*source.GetProperty(i));
    return true;
}

bool TBasicObjectList::CopyAsNew(const TBasicDataObject& source, bool filtered) {
    const auto* list = dynamic_cast<const TBasicObjectList*>(&source);
    if (!list || list->TypeId != TypeId) return false;
    Items.Clear();
    for (int n = 0; TBasicDataObject* sourceItem = list->GetVisibleItem(n); ++n) {
        std::unique_ptr<TBasicDataObject> item(CreateDataObject(TypeId, false));
        if (!item) break;
        item->CopyAsNew(*sourceItem, filtered);
        item->IsNew = true;
        // When the source list has a parent key, that link on each copy is reset to "0", so the
        // copy no longer points at the source's parent.
        if (list->ParentKey != 0)
            if (TObjectProperty* link = item->FindProperty(list->ParentKey)) link->SetAsText(u"0");
        if (AddItem(item.get())) item.release();
    }
    return true;
}

bool TBasicObjectList::CopyValues(const TBasicDataObject& source, bool filtered) {
    const auto* list = dynamic_cast<const TBasicObjectList*>(&source);
    if (!list || list->TypeId != TypeId) return false;
    // Unlike CopyFrom, existing items are not dropped from view. New ones are deleted and older
    // ones flagged deleted, and the copies are then appended as new.
    MarkAllDeleted();
    for (int n = 0; TBasicDataObject* sourceItem = list->GetVisibleItem(n); ++n) {
        std::unique_ptr<TBasicDataObject> item(CreateDataObject(TypeId, false));
        if (!item) break;
        item->CopyValues(*sourceItem, filtered);
        item->IsNew = true;
        if (AddItem(item.get())) item.release();
    }
    return true;
}

bool TBasicObjectList::SaveToStream(vcl::TStream& stream) const {
    // Deleted-flagged items are neither counted nor written, so a reload yields only the visible
    // items in order. On the first failure the stream is left partly written.
    if (!WriteUInt32(stream, static_cast<std::uint32_t>(GetVisibleCount()))) return false;
    for (int n = 0; const TBasicDataObject* item = GetVisibleItem(n); ++n)
        if (!item->SaveToStream(stream)) return false;
    return true;
}

bool TBasicObjectList::LoadFromStream(vcl::TStream& stream, const std::string& versionSign) {
    Items.Clear();
    // A list absent from the file's version reads nothing and succeeds empty, which matches
    // MinStreamBytes returning 0.
    if (!ListName.empty() && !IsPropertyInFileVersion(ListName, versionSign)) return true;
    std::uint32_t count = 0;
    if (!ReadUInt32(stream, count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<TBasicDataObject> item(CreateDataObject(TypeId, false));
        if (!item) return false;
        // The first item tells how small an item can be; a count the remaining bytes cannot
        // hold is refused before more are built.
        if (i == 0 && static_cast<std::int64_t>(count) >
                          stream.GetRemaining() /
                              std::max<std::int64_t>(item->MinStreamBytes(versionSign), 1))
            return false;
        // An item that fails to load or to be added is destroyed by the unique_ptr; items added
        // before it stay in the list.
        if (!item->LoadFromStream(stream, versionSign) || !AddItem(item.get())) return false;
        item.release();
    }
    return true;
}

std::int64_t TBasicObjectList::MinStreamBytes(const std::string& versionSign) const {
    // Four bytes are the uint32 count that SaveToStream writes.
    return ListName.empty() || IsPropertyInFileVersion(ListName, versionSign) ? 4 : 0;
}

void TBasicObjectList::ApplyUndo(TUndoAction& action) {
    if (!action.Object) return;
    // A removed item goes back to its recorded index, and an added one is extracted again without
    // being deleted; other kinds do nothing here.
    if (action.Kind == TUndoAction::ItemRemoved) Items.Insert(action.Object, action.Index);
    if (action.Kind == TUndoAction::ItemAdded) Items.Extract(action.Object);
}

void TBasicObjectList::ClearProperties() {
    // Reaches every item, deleted-flagged ones included, and does not call the base class.
    for (int i = 0; i < GetCount(); ++i)
        if (TBasicDataObject* item = GetItem(i)) item->ClearProperties();
}

int TBasicObjectList::GetVisibleCount() const {
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const TBasicDataObject* item = GetItem(i); item && !item->IsDeleted) ++count;
    return count;
}

TBasicDataObject* TBasicObjectList::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? Items.getItem(index) : nullptr;
}

TBasicDataObject* TBasicObjectList::GetVisibleItem(int n) const {
    if (n < 0) return nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        TBasicDataObject* item = GetItem(i);
        // The post-decrement makes the check "this is the n-th visible item". With items A
        // (deleted), B and C, n = 1 skips A, turns n to 0 at B and returns C.
        if (item && !item->IsDeleted && n-- == 0) return item;
    }
    return nullptr;
}

int TBasicObjectList::GetNewCount() const {
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const TBasicDataObject* item = GetItem(i); item && item->IsNew) ++count;
    return count;
}

int TBasicObjectList::GetDeletedCount() const {
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const TBasicDataObject* item = GetItem(i); item && item->IsDeleted) ++count;
    return count;
}

int TBasicObjectList::GetChangedCount() const {
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const TBasicDataObject* item = GetItem(i);
            item && (item->IsDeleted || item->IsNew || item->IsChanged))
            ++count;
    return count;
}

void TBasicObjectList::QuickSort(int low, int high, std::uint16_t key) {
    if (low < 0 || high >= GetCount() || low > high) return;
    int i = low;
    int j = high;
    // The pivot is a snapshot copy, because ExchangeItems moves pointers and the middle item
    // itself may be moved during partitioning. If the factory builds nothing, the range stays
    // unsorted.
    std::unique_ptr<TBasicDataObject> pivot(CreateDataObject(TypeId, false));
    if (!pivot) return;
    pivot->CopyAsNew(*GetItem((low + high) / 2), false);
    while (i <= j) {
        // The bounds keep an inconsistent Compare from walking off the list.
        while (i < high && GetItem(i)->Compare(*pivot, key) < 0)
            ++i;
        // Compare < 0 means "comes before"; the left scan stops at items not before the pivot and
        // the right scan at items the pivot does not come before.
        while (j > low && pivot->Compare(*GetItem(j), key) < 0)
            --j;
        if (i <= j) {
            // Skips exchanging an item with itself.
            if (i != j) ExchangeItems(GetItem(i), GetItem(j));
            ++i;
            --j;
        }
    }
    // The pivot is released before recursing, so only one pivot copy exists at a time.
    pivot.reset();
    if (low < j) QuickSort(low, j, key);
    if (i < high) QuickSort(i, high, key);
}

// Appends without recording undo and without setting IsNew.
TBasicDataObject* TBasicObjectList::NewItem() {
    TBasicDataObject* item = CreateDataObject(TypeId, false);
    if (!item) return nullptr;
    item->SetParent(this);
    Items.Add(item);
    return item;
}

bool TBasicObjectList::AddItem(TBasicDataObject* object) {
    if (!object || object->TypeId != TypeId) return false;
    object->SetParent(this);
    Items.Add(object);
    return true;
}

void TBasicObjectList::RecordItemAdded(TBasicDataObject* item) {
    TKembrelProject* project = GetProject();
    TUndoAction* action = project ? project->NewUndoAction() : nullptr;
    if (!action) return;
    action->Kind = TUndoAction::ItemAdded;
    action->Target = this;
    action->Object = item;
    // The index is the item's position after insertion, which is where ApplyUndo would otherwise
    // reinsert it.
    action->Index = IndexOf(item);
}

template <typename Operation>
auto TBasicObjectList::InGroup(std::int32_t actionId, Operation operation) {
    TKembrelProject* project = GetProject();
    // Without a project the operation runs with no group around it.
    if (!project) return operation();
    project->BeginUndoGroup(actionId);
    auto result = operation();
    // The result is tested for truth: a non-null item or true keeps the group, otherwise it is
    // discarded. For example, a factory failure in NewItemInGroup yields none and discards the
    // group.
    if (result)
        project->EndUndoGroup();
    else
        project->DiscardUndoGroup();
    return result;
}

TBasicDataObject* TBasicObjectList::NewItemUndoable() {
    TBasicDataObject* item = NewItem();
    if (item) RecordItemAdded(item);
    return item;
}

TBasicDataObject* TBasicObjectList::NewItemInGroup(std::int32_t actionId) {
    return InGroup(actionId, [this] { return NewItemUndoable(); });
}

TBasicDataObject* TBasicObjectList::InsertNewItem(int index) {
    TBasicDataObject* item = CreateDataObject(TypeId, false);
    if (!item) return nullptr;
    item->SetParent(this);
    // The index goes to Items.Insert unchecked.
    Items.Insert(item, index);
    return item;
}

TBasicDataObject* TBasicObjectList::InsertNewItemUndoable(int index) {
    TBasicDataObject* item = InsertNewItem(index);
    if (item) RecordItemAdded(item);
    return item;
}

TBasicDataObject* TBasicObjectList::InsertNewItemInGroup(std::int32_t actionId, int index) {
    return InGroup(actionId, [this, index] { return InsertNewItemUndoable(index); });
}

bool TBasicObjectList::InsertItem(TBasicDataObject* object, int index) {
    if (!object || object->TypeId != TypeId) return false;
    object->SetParent(this);
    Items.Insert(object, index);
    return true;
}

bool TBasicObjectList::DeleteItem(TBasicDataObject* object) {
    // Only an object found in Items is detached and destroyed; for any other object this returns
    // false and leaves the object alone.
    if (!object || !Items.Extract(object)) return false;
    RemoveChild(object);
    delete object;
    return true;
}

bool TBasicObjectList::DeleteItemAt(int index) {
    return DeleteItem(GetItem(index));
}

bool TBasicObjectList::RemoveItemUndoable(TBasicDataObject* object) {
    const int position = IndexOf(object);
    if (position < 0 || !object) return false;
    // The object is extracted but not deleted, so undo can reinsert that same object at
    // `position`. Without a project or an undo action it is still removed and true is returned.
    Items.ExtractAt(position);
    TKembrelProject* project = GetProject();
    TUndoAction* action = project ? project->NewUndoAction() : nullptr;
    if (action) {
        action->Target = this;
        action->Object = object;
        action->Kind = TUndoAction::ItemRemoved;
        action->Index = position;
    }
    return true;
}

bool TBasicObjectList::RemoveItemInGroup(std::int32_t actionId, TBasicDataObject* object) {
    return InGroup(actionId, [this, object] { return RemoveItemUndoable(object); });
}

bool TBasicObjectList::MarkDeleted(TBasicDataObject* object) {
    if (!object) return false;
    // A new item has never been stored, so it is destroyed outright; any other is only flagged,
    // which hides it from visible counts and saves.
    if (object->IsNew) return DeleteItem(object);
    object->IsDeleted = true;
    return true;
}

void TBasicObjectList::MarkAllDeleted() {
    int i = 0;
    while (i < GetCount()) {
        TBasicDataObject* item = GetItem(i);
        if (item && item->IsNew) {
            // The index does not advance here, because the next item has shifted into position i.
            // For example, [new A, old B] deletes A, then flags B, now at 0.
            DeleteItem(item);
            continue;
        }
        if (item) item->IsDeleted = true;
        ++i;
    }
}

void TBasicObjectList::SwapValues(TBasicDataObject* a, TBasicDataObject* b) {
    if (!a || !b) return;
    std::unique_ptr<TBasicDataObject> temporary(CreateDataObject(TypeId, false));
    if (!temporary) return;
    // Contents are exchanged through a temporary while both objects keep their positions and
    // pointers.
    temporary->CopyValues(*a, false);
    a->CopyValues(*b, false);
    b->CopyValues(*temporary, false);
}

bool TBasicObjectList::ExchangeItems(TBasicDataObject* a, TBasicDataObject* b) {
    return Items.Exchange(a, b);
}

void TBasicObjectList::Sort(std::uint16_t key) {
    if (GetCount() > 0) QuickSort(0, GetCount() - 1, key);
}

int TBasicObjectList::VisibleIndexOf(const TBasicDataObject* object) const {
    int visible = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const TBasicDataObject* item = GetItem(i);
        if (!item || item->IsDeleted) continue;
        // Deleted-flagged items are skipped, so a deleted object gives -1, and
        // GetVisibleItem(VisibleIndexOf(x)) is x for any visible x.
        if (item == object) return visible;
        ++visible;
    }
    return -1;
}

TBasicDataObject* TBasicObjectList::FindById(std::int32_t id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (TBasicDataObject* item = GetItem(i); item && item->ObjectId == id) return item;
    return nullptr;
}

} // namespace kembrel
