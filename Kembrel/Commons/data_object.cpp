/*
 * Implements the data-object tree and its record operations. Construction links an object under
 * its parent, and destruction unlinks it both ways before the owned children are deleted.
 * CopyFrom, CopyAsNew and CopyValues check the type id, pair children by position only when the
 * counts match, and end in AssignProperties, which applies the key filters and the link-held rule.
 * Loading reads the id, the properties and then the children in the same order saving wrote them,
 * into the tree that already exists.
 */
#include "Kembrel/Commons/data_object.h"

#include "Kembrel/Commons/data_object_hooks.h"
#include "Kembrel/Commons/object_list.h"
#include "Kembrel/Commons/project.h"
#include "Kembrel/Commons/stream_values.h"
#include "Kembrel/Commons/undo.h"

#include <algorithm>

namespace kembrel {

namespace {

bool isList(const TBasicDataObject* object) {
    return dynamic_cast<const TBasicObjectList*>(object) != nullptr;
}

} // namespace

TBasicDataObject::TBasicDataObject(std::uint16_t typeId, TBasicDataObject* parent,
                                   std::int16_t parentKey, bool keyFlag)
    : TypeId(typeId), KeyFlag(keyFlag) {
    // Properties are only referenced, so clearing them never deletes them, and with ownership off
    // Add never refuses a duplicate; AddProperty makes that check itself.
    Properties.setOwnsObjects(false);
    if (parent) {
        Parent = parent;
        parent->AddChild(this);
        ParentKey = static_cast<std::uint16_t>(parentKey);
    }
}

TBasicDataObject::~TBasicDataObject() {
    // The parent only extracts this object, so it is not deleted a second time.
    if (Parent) Parent->ChildDestroyed(this);
    // The children must not call back into an object that is going away.
    for (int i = 0; i < Children.getCount(); ++i)
        if (TBasicDataObject* child = Children.getItem(i); child && child->Parent == this)
            child->Parent = nullptr;
    // The children list owns its entries, so this deletes them; their Parent is already null, so
    // none of them calls back here.
    Children.Clear();
}

void TBasicDataObject::ChildDestroyed(TBasicDataObject* child) {
    Children.Extract(child);
}

TKembrelProject* TBasicDataObject::GetProject() {
    for (TBasicDataObject* ancestor = Parent; ancestor; ancestor = ancestor->Parent)
        if (TKembrelProject* project = ancestor->AsProject()) return project;
    return nullptr;
}

bool TBasicDataObject::SavePropertiesToStream(vcl::TStream& stream) const {
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (!GetProperty(i)->WriteToStream(stream)) return false;
    return true;
}

bool TBasicDataObject::LoadPropertiesFromStream(vcl::TStream& stream,
                                                const std::string& versionSign) {
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (!GetProperty(i)->ReadFromStream(stream, versionSign)) return false;
    return true;
}

void TBasicDataObject::SetParent(TBasicDataObject* newParent) {
    if (newParent == Parent) return;
    // The old parent is left first, because RemoveChild nulls Parent, which is then set to the new
    // one.
    if (Parent) Parent->RemoveChild(this);
    Parent = newParent;
    if (newParent) newParent->AddChild(this);
}

void TBasicDataObject::AddChild(TBasicDataObject* child) {
    Children.Add(child);
}

void TBasicDataObject::RemoveChild(TBasicDataObject* child) {
    // Parent is cleared only when the child was listed here and points here, so a stray call
    // leaves another parent's link alone.
    if (Children.Extract(child) && child->Parent == this) child->Parent = nullptr;
}

bool TBasicDataObject::CopyFrom(const TBasicDataObject& source, bool filtered) {
    if (source.TypeId != TypeId) return false;
    ObjectId = source.ObjectId;
    IsNew = source.IsNew;
    IsDeleted = source.IsDeleted;
    IncludeCols = source.IncludeCols;
    ExcludeCols = source.ExcludeCols;
    RetrieveCols = source.RetrieveCols;
    SpareCols = source.SpareCols;
    CopyMark = source.CopyMark;
    KeyFlag = source.KeyFlag;
    // Children are paired by position; when the counts differ, no child is copied and the values
    // below this level stay as they are.
    if (GetChildCount() == source.GetChildCount())
        for (int j = 0; j < GetChildCount(); ++j)
            GetChild(j)->CopyFrom(*source.GetChild(j), filtered);
    AssignProperties(source, filtered, true);
    return true;
}

bool TBasicDataObject::AssignProperties(const TBasicDataObject& source, bool filtered, bool all) {
    if (source.TypeId != TypeId) return false;
    const int count = std::min(GetPropertyCount(), source.GetPropertyCount());
    for (int i = 0; i < count; ++i) {
        TObjectProperty* property = GetProperty(i);
        const std::uint16_t key = property->Key;
        if (!all && IsLinkHeld(*property)) continue;
        // A filtered copy takes a key the source includes, or every key when the source includes
        // key 0, unless the source excludes it. For example, Include {0} with Exclude {5} copies
        // key 7 but not key 5, and an Include set without a table copies nothing.
        if (filtered && ((!source.IncludeCols.Contains(key) && !source.IncludeCols.Contains(0)) ||
                         source.ExcludeCols.Contains(key)))
            continue;
        property->AssignFrom(*source.GetProperty(i));
    }
    // Returns true even when the children cannot be paired; only the type check fails the call.
    if (GetChildCount() != source.GetChildCount()) return true;
    for (int j = 0; j < GetChildCount(); ++j)
        GetChild(j)->AssignProperties(*source.GetChild(j), filtered, all);
    return true;
}

bool TBasicDataObject::CopyAsNew(const TBasicDataObject& source, bool filtered) {
    if (source.TypeId != TypeId) return false;
    // The copy drops its id, marks and include, exclude and spare sets. RetrieveCols.Reset
    // rebuilds only an existing table, which TRetrieveColsRange::Allocate starts with key 0 set.
    ObjectId = 0;
    IsNew = false;
    IsDeleted = false;
    IncludeCols.Clear();
    ExcludeCols.Clear();
    SpareCols.Clear();
    RetrieveCols.Reset();
    CopyMark = 0;
    KeyFlag = source.KeyFlag;
    if (GetChildCount() == source.GetChildCount())
        for (int j = 0; j < GetChildCount(); ++j)
            GetChild(j)->CopyAsNew(*source.GetChild(j), filtered);
    AssignProperties(source, filtered, true);
    return true;
}

bool TBasicDataObject::CopyValues(const TBasicDataObject& source, bool filtered) {
    if (source.TypeId != TypeId) return false;
    if (GetChildCount() == source.GetChildCount())
        for (int j = 0; j < GetChildCount(); ++j)
            GetChild(j)->CopyValues(*source.GetChild(j), filtered);
    AssignProperties(source, filtered, false);
    return true;
}

TBasicDataObject* TBasicDataObject::Clone() const {
    // The copy is built with its children so that CopyFrom can pair them by position; a null
    // factory result is returned as is.
    TBasicDataObject* copy = CreateDataObject(TypeId, false);
    if (copy) copy->CopyFrom(*this, false);
    return copy;
}

bool TBasicDataObject::HasChildForKey(std::uint16_t key) const {
    for (int i = 0; i < GetChildCount(); ++i) {
        const TBasicDataObject* child = GetChild(i);
        // List children are passed over. For an object whose parent is a list, the list's own
        // ParentKey counts as well, so a list with ParentKey 3 makes key 3 answer true.
        if (child && !isList(child) && child->ParentKey == key) return true;
    }
    return isList(Parent) && Parent->ParentKey == key;
}

bool TBasicDataObject::HasFlaggedChildForKey(std::uint16_t key) const {
    for (int i = 0; i < GetChildCount(); ++i) {
        const TBasicDataObject* child = GetChild(i);
        if (child && !isList(child) && child->ParentKey == key && child->KeyFlag) return true;
    }
    return false;
}

bool TBasicDataObject::IsLinkHeld(const TObjectProperty& property) const {
    // For example, an unflagged child with ParentKey 3 holds key 3, and adding a flagged child
    // with key 3 releases it.
    return HasChildForKey(property.Key) && !HasFlaggedChildForKey(property.Key);
}

int TBasicDataObject::Compare(const TBasicDataObject&, std::uint16_t) const {
    return 0;
}

bool TBasicDataObject::SaveToStream(vcl::TStream& stream) const {
    if (!WriteUInt32(stream, static_cast<std::uint32_t>(ObjectId))) return false;
    if (!SavePropertiesToStream(stream)) return false;
    for (int j = 0; j < GetChildCount(); ++j)
        if (!GetChild(j)->SaveToStream(stream)) return false;
    return true;
}

bool TBasicDataObject::LoadFromStream(vcl::TStream& stream, const std::string& versionSign) {
    std::uint32_t id = 0;
    if (!ReadUInt32(stream, id)) return false;
    // The id is stored before the properties are read, so a load that fails later still leaves the
    // new id.
    ObjectId = static_cast<std::int32_t>(id);
    if (!LoadPropertiesFromStream(stream, versionSign)) return false;
    // The number of children comes from the existing tree, not from the stream.
    for (int j = 0; j < GetChildCount(); ++j)
        if (!GetChild(j)->LoadFromStream(stream, versionSign)) return false;
    return true;
}

std::int64_t TBasicDataObject::MinStreamBytes(const std::string& versionSign) const {
    std::int64_t bytes = 4;
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (IsPropertyInFileVersion(GetProperty(i)->GetName(), versionSign))
            bytes += GetProperty(i)->MinStreamBytes();
    for (int j = 0; j < GetChildCount(); ++j)
        bytes += GetChild(j)->MinStreamBytes(versionSign);
    return bytes;
}

void TBasicDataObject::ApplyUndo(TUndoAction& action) {
    if (action.Kind == TUndoAction::ObjectChanged) RestoreSnapshot(action);
}

void TBasicDataObject::StoreSnapshot(TUndoAction& action) {
    // Copies this object's values into the snapshot, unfiltered and including the link-held ones.
    if (action.Object) action.Object->AssignProperties(*this, false, true);
}

void TBasicDataObject::RestoreSnapshot(TUndoAction& action) {
    if (action.Object) AssignProperties(*action.Object, false, true);
}

void TBasicDataObject::RecordUndo() {
    TKembrelProject* project = GetProject();
    if (!project) return;
    TUndoAction* action = project->NewUndoAction();
    if (!action) return;
    action->Kind = TUndoAction::ObjectChanged;
    action->Target = this;
    // Without child lists, the child counts differ whenever this object has children, so only its
    // own values are stored.
    action->Object = CreateDataObject(TypeId, true);
    StoreSnapshot(*action);
}

void TBasicDataObject::RecordUndoGroup(std::int32_t actionId) {
    TKembrelProject* project = GetProject();
    if (!project) return;
    project->BeginUndoGroup(actionId);
    RecordUndo();
    project->EndUndoGroup();
}

int TBasicDataObject::AddProperty(TObjectProperty* property) {
    const int index = Properties.IndexOf(property);
    // A property already listed keeps its index, so adding it twice has no effect.
    return index >= 0 ? index : Properties.Add(property);
}

TObjectProperty* TBasicDataObject::FindProperty(std::uint16_t key) const {
    const int index = IndexOfProperty(key);
    return index >= 0 ? GetProperty(index) : nullptr;
}

int TBasicDataObject::IndexOfProperty(std::uint16_t key) const {
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (GetProperty(i)->Key == key) return i;
    return -1;
}

void TBasicDataObject::ClearProperties() {
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (!IsLinkHeld(*GetProperty(i))) GetProperty(i)->Clear();
    for (int j = 0; j < GetChildCount(); ++j)
        GetChild(j)->ClearProperties();
}

TBasicDataObject* TBasicDataObject::FindChildOfType(std::uint16_t typeId, int n,
                                                    bool recursive) const {
    // The count is kept per call, and n passes unchanged into each child. Take a first child of
    // the type and a second, untyped child holding one more: n 1 finds none, because the second
    // match sits one level down, where it counts as 0.
    int count = 0;
    for (int j = 0; j < GetChildCount(); ++j) {
        TBasicDataObject* child = GetChild(j);
        if (!child) continue;
        if (child->TypeId == typeId) {
            if (count == n) return child;
            ++count;
        }
        if (recursive)
            if (TBasicDataObject* found = child->FindChildOfType(typeId, n, true)) return found;
    }
    return nullptr;
}

} // namespace kembrel
