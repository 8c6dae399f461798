// The base of every persistent object: a record of typed properties with an id, database-style
// marks, a parent and owned children, copying and cloning, its object-stream form and undo
// recording.
#pragma once

#include "Kembrel/Commons/cols_range.h"
#include "Kembrel/Commons/common_container.h"
#include "Kembrel/Commons/object_property.h"

#include <cstdint>
#include <string>

namespace vcl {
class TStream;
}

namespace kembrel {

class TKembrelProject;
class TUndoAction;

class TBasicDataObject {
public:
    // With a parent, the object becomes the parent's child and takes `parentKey`.
    TBasicDataObject(std::uint16_t typeId, TBasicDataObject* parent = nullptr,
                     std::int16_t parentKey = 0, bool keyFlag = false);
    // Deletes the children; an object that still has a parent leaves it first, so deleting a
    // child directly never leaves its parent holding a dangling pointer.
    virtual ~TBasicDataObject();
    TBasicDataObject(const TBasicDataObject&) = delete;
    TBasicDataObject& operator=(const TBasicDataObject&) = delete;

    // The nearest project at or above this object, or none.
    virtual TKembrelProject* GetProject();
    // This object when it is a project; letters ask for their project on every measure, and a
    // virtual answer is far cheaper per ancestor than a type check.
    virtual TKembrelProject* AsProject() { return nullptr; }
    virtual int GetPropertyCount() const { return Properties.getCount(); }
    virtual TObjectProperty* GetProperty(int index) const { return Properties.getItem(index); }
    // False when the stream took fewer bytes than written.
    virtual bool SavePropertiesToStream(vcl::TStream& stream) const;
    // False when the stream ended early; the property being read keeps its value.
    virtual bool LoadPropertiesFromStream(vcl::TStream& stream, const std::string& versionSign);
    virtual void SetParent(TBasicDataObject* newParent);
    virtual void AddChild(TBasicDataObject* child);
    // The child leaves `Children` without being deleted and no longer has this parent.
    virtual void RemoveChild(TBasicDataObject* child);
    virtual int GetChildCount() const { return Children.getCount(); }
    virtual TBasicDataObject* GetChild(int index) const { return Children.getItem(index); }
    // Copies ids, marks, key sets and (children by position when the counts match) values.
    virtual bool CopyFrom(const TBasicDataObject& source, bool filtered);
    // Values by position, of the properties both objects have.
    virtual bool AssignProperties(const TBasicDataObject& source, bool filtered, bool all);
    virtual bool CopyAsNew(const TBasicDataObject& source, bool filtered);
    // Values without the link-held ones.
    virtual bool CopyValues(const TBasicDataObject& source, bool filtered);
    // A parentless copy made through the factory; none when the factory builds none.
    virtual TBasicDataObject* Clone() const;
    virtual bool HasChildForKey(std::uint16_t key) const;
    virtual bool HasFlaggedChildForKey(std::uint16_t key) const;
    virtual bool HasChildren() const { return Children.getCount() > 0; }
    virtual int ReservedQuery() { return 0; }
    virtual int Compare(const TBasicDataObject& other, std::uint16_t key) const;
    virtual bool SaveToStream(vcl::TStream& stream) const;
    // False when the data ends early or is damaged; the tree should then be thrown away.
    virtual bool LoadFromStream(vcl::TStream& stream, const std::string& versionSign);
    // The fewest bytes this object's stream form of that version takes (id, properties the
    // version carries, children).
    virtual std::int64_t MinStreamBytes(const std::string& versionSign) const;
    virtual void ApplyUndo(TUndoAction& action);
    virtual void StoreSnapshot(TUndoAction& action);
    virtual void RestoreSnapshot(TUndoAction& action);
    // Records the current values in the project's open undo group; nothing without a project.
    virtual void RecordUndo();
    virtual void RecordUndoGroup(std::int32_t actionId);
    virtual int AddProperty(TObjectProperty* property);
    virtual TObjectProperty* FindProperty(std::uint16_t key) const;
    virtual int IndexOfProperty(std::uint16_t key) const;
    // Clears the properties that are not link-held, then the children's.
    virtual void ClearProperties();
    // The n-th child of the type, counting per level, depth-first inside each child.
    virtual TBasicDataObject* FindChildOfType(std::uint16_t typeId, int n, bool recursive) const;
    virtual bool IsNotDeleted() const { return !IsDeleted; }

    CommonContainer<TObjectProperty> Properties;
    CommonContainer<TBasicDataObject> Children;
    TBasicDataObject* Parent = nullptr;
    std::int32_t ObjectId = 0;
    std::uint16_t TypeId;
    std::uint8_t CopyMark = 0;
    TSmartColsRange IncludeCols;
    TSmartColsRange ExcludeCols;
    TRetrieveColsRange RetrieveCols;
    TSmartColsRange SpareCols;
    std::int32_t Spare = 0;
    bool IsNew = false;
    bool IsDeleted = false;
    bool IsChanged = true;
    std::uint16_t ParentKey = 0;
    bool KeyFlag;

protected:
    // A property is link-held when a child hangs on its key and that child is not flagged.
    bool IsLinkHeld(const TObjectProperty& property) const;
    // Called by a child that is being destroyed while it still has this parent.
    virtual void ChildDestroyed(TBasicDataObject* child);
};

} // namespace kembrel
