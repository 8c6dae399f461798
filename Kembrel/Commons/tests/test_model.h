// A small model for the framework's tests and fuzzer, shaped like the program's: every property
// and list uses key 0, lists are built in the constructors, and a factory maps the type ids.
#pragma once

#include "Kembrel/Commons/data_object_hooks.h"
#include "Kembrel/Commons/object_list.h"
#include "Kembrel/Commons/project.h"

namespace testmodel {

using namespace kembrel;

enum : std::uint16_t { RecordType = 1, ItemType = 2, ProjectType = 3 };

// An item: one Boolean, as in the object stream's worked example.
class Item : public TBasicDataObject {
public:
    explicit Item(TBasicDataObject* parent = nullptr) : TBasicDataObject(ItemType, parent) {}
    TBooleanProperty Flag{this, false, 0};
};

using ItemList = TItemsListBase<Item, ItemType>;

// Word, Double and Varchar, then a list of items.
class Record : public TBasicDataObject {
public:
    explicit Record(bool withoutChildren = false, TBasicDataObject* parent = nullptr)
        : TBasicDataObject(RecordType, parent) {
        if (!withoutChildren) Items = new ItemList(this);
    }
    TWordProperty Size{this, 0, 0};
    TDoubleProperty Height{this, 0.0, 0};
    TVarcharProperty Name{this, u"", 0};
    ItemList* Items = nullptr;
};

// A project with one value and a list of records.
class Project : public TKembrelProject {
public:
    explicit Project(bool withoutChildren = false) : TKembrelProject(ProjectType) {
        if (!withoutChildren) Records = new TItemsListBase<Record, RecordType>(this);
    }
    TIntegerProperty Counter{this, 0, 0};
    TItemsListBase<Record, RecordType>* Records = nullptr;
};

inline TBasicDataObject* create(std::uint16_t typeId, bool withoutChildren) {
    switch (typeId) {
    case RecordType:
        return new Record(withoutChildren);
    case ItemType:
        return new Item;
    case ProjectType:
        return new Project(withoutChildren);
    }
    return nullptr;
}

inline void install() {
    SetDataObjectFactory(create);
    SetFileVersionHook({});
}

} // namespace testmodel
