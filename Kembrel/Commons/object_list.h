// Lists of data objects of one type id. `Items` is the ordered view and `Children` the
// ownership: an object taken out of `Items` (cleared, removed for undo, replaced by a reload)
// stays a child and is destroyed with the list, so undo can put it back.
#pragma once

#include "Kembrel/Commons/data_object.h"

#include <cstdint>
#include <string>

namespace kembrel {

class TBasicObjectList : public TBasicDataObject {
public:
    TBasicObjectList(std::uint16_t itemTypeId, TBasicDataObject* parent = nullptr,
                     std::int16_t parentKey = 0, std::int32_t extra = 0);
    ~TBasicObjectList() override;

    // Replaces the items by copies of the source list's visible items.
    bool CopyFrom(const TBasicDataObject& source, bool filtered) override;
    // The list's own properties only.
    bool AssignProperties(const TBasicDataObject& source, bool filtered, bool all) override;
    bool CopyAsNew(const TBasicDataObject& source, bool filtered) override;
    bool CopyValues(const TBasicDataObject& source, bool filtered) override;
    // The visible count and the visible items.
    bool SaveToStream(vcl::TStream& stream) const override;
    // Fails, having built at most one item, when the count announces more items than the bytes
    // left could hold.
    bool LoadFromStream(vcl::TStream& stream, const std::string& versionSign) override;
    // The count, when the version carries the list.
    std::int64_t MinStreamBytes(const std::string& versionSign) const override;
    void ApplyUndo(TUndoAction& action) override;
    void ClearProperties() override;

    virtual int GetCount() const { return Items.getCount(); }
    virtual int GetVisibleCount() const;
    // None outside 0..GetCount() - 1.
    virtual TBasicDataObject* GetItem(int index) const;
    virtual TBasicDataObject* GetVisibleItem(int n) const;
    virtual int GetNewCount() const;
    virtual int GetDeletedCount() const;
    virtual int GetChangedCount() const;
    // Always false: an owning `Items` would delete what `Children` deletes too.
    virtual bool GetOwnsItems() const { return Items.getOwnsObjects(); }
    virtual void QuickSort(int low, int high, std::uint16_t key);
    // None when the factory builds nothing for the list's type id.
    virtual TBasicDataObject* NewItem();
    // False (and the object left alone) for none or an object of another type id.
    virtual bool AddItem(TBasicDataObject* object);
    virtual TBasicDataObject* NewItemUndoable();
    virtual TBasicDataObject* NewItemInGroup(std::int32_t actionId);
    virtual TBasicDataObject* InsertNewItem(int index);
    virtual TBasicDataObject* InsertNewItemUndoable(int index);
    virtual TBasicDataObject* InsertNewItemInGroup(std::int32_t actionId, int index);
    virtual bool InsertItem(TBasicDataObject* object, int index);
    virtual bool DeleteItem(TBasicDataObject* object);
    virtual bool DeleteItemAt(int index);
    virtual bool RemoveItemUndoable(TBasicDataObject* object);
    virtual bool RemoveItemInGroup(std::int32_t actionId, TBasicDataObject* object);
    virtual bool MarkDeleted(TBasicDataObject* object);
    virtual void Clear() { Items.Clear(); }
    virtual void MarkAllDeleted();
    virtual void SwapValues(TBasicDataObject* a, TBasicDataObject* b);
    virtual bool ExchangeItems(TBasicDataObject* a, TBasicDataObject* b);
    virtual void Sort(std::uint16_t key);
    virtual int IndexOf(const TBasicDataObject* object) const { return Items.IndexOf(object); }
    virtual int VisibleIndexOf(const TBasicDataObject* object) const;
    virtual TBasicDataObject* FindById(std::int32_t id) const;

    std::int32_t Extra;
    CommonContainer<TBasicDataObject> Items;
    std::string ListName;

protected:
    void ChildDestroyed(TBasicDataObject* child) override;

private:
    // Records an item-added action for an item now in `Items` (nothing without a project or
    // while recording is suspended).
    void RecordItemAdded(TBasicDataObject* item);
    // Runs `operation` inside an undo group of its own that is kept only when it succeeded.
    template <typename Operation> auto InGroup(std::int32_t actionId, Operation operation);
};

// A list with typed access to items of class T with type id N.
template <typename T, std::uint16_t N, int Reserved = 0>
class TItemsListBase : public TBasicObjectList {
public:
    explicit TItemsListBase(TBasicDataObject* parent = nullptr, std::int16_t parentKey = 0,
                            std::int32_t extra = 0)
        : TBasicObjectList(N, parent, parentKey, extra) {}

    virtual T* ItemT(int index) const { return dynamic_cast<T*>(GetItem(index)); }
    virtual T* VisibleItemT(int n) const { return dynamic_cast<T*>(GetVisibleItem(n)); }
    virtual T* NewItemT() { return dynamic_cast<T*>(NewItem()); }
    virtual T* NewItemUndoableT() { return dynamic_cast<T*>(NewItemUndoable()); }
    virtual T* NewItemInGroupT(std::int32_t actionId) {
        return dynamic_cast<T*>(NewItemInGroup(actionId));
    }
    virtual T* InsertNewItemT(int index) { return dynamic_cast<T*>(InsertNewItem(index)); }
    virtual T* InsertNewItemUndoableT(int index) {
        return dynamic_cast<T*>(InsertNewItemUndoable(index));
    }
    virtual T* InsertNewItemInGroupT(std::int32_t actionId, int index) {
        return dynamic_cast<T*>(InsertNewItemInGroup(actionId, index));
    }
    virtual T* FindByIdT(std::int32_t id) const { return dynamic_cast<T*>(FindById(id)); }
};

} // namespace kembrel
