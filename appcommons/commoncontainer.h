// A small list of object pointers that owns its objects unless told otherwise. It never holds
// the same object twice, so an owning list frees each object once.
#pragma once

#include "appcommons/tobject.h"

#include <vector>

class TCommonContainer : public TObject {
public:
    TCommonContainer();
    ~TCommonContainer() override;
    TCommonContainer(const TCommonContainer&) = delete;
    TCommonContainer& operator=(const TCommonContainer&) = delete;

    virtual TObject* getPointer(int index) const;
    virtual int getIndex(const TObject* object) const;
    virtual TObject* getFirst() const;
    virtual TObject* getLast() const;
    virtual int getCount() const;
    virtual int getZeroCount() const;
    virtual bool Remove(TObject* object, bool free);
    // Appends; false (nothing stored) for an object already in the list.
    virtual bool Add(TObject* object);
    // Stores at `index` (clamped to 0..count); false for an object already in the list.
    virtual bool Insert(TObject* object, int index);
    virtual bool Delete(TObject* object);
    virtual bool Delete(int index);
    virtual bool RemovePointer(TObject* object);
    virtual void Swap(int index1, int index2);
    virtual void Swap(TObject* object1, TObject* object2);
    virtual void Clear();
    virtual void ClearPointers();

    bool Owns = true;
    int Capacity() const { return int(records_.size()); }

private:
    void makeRoom();

    std::vector<TObject*> records_; // its size is the capacity
    int top_ = -1;
};

// A container that reads and writes itself; nothing derives from it.
class StreamedContainer : public TCommonContainer {
public:
    virtual void LoadFromStream(void* stream) = 0;
    virtual void SaveToStream(void* stream) = 0;
};
