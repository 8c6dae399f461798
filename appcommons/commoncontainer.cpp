/*
 * Keeps object pointers in a vector whose size is the capacity, with top_ the last used index and
 * -1 when empty. Insertions shift later entries up and removals shift them down, so indexes stay
 * dense. Owns decides whether Delete and Clear free objects; Remove takes that choice as a
 * parameter, and RemovePointer never frees.
 */
#include "appcommons/commoncontainer.h"

#include <algorithm>

namespace {
constexpr int kGrowth = 100;
}

TCommonContainer::TCommonContainer() : records_(kGrowth, nullptr) {}

TCommonContainer::~TCommonContainer() {
    Clear();
}

TObject* TCommonContainer::getPointer(int index) const {
    return index >= 0 && index <= top_ ? records_[size_t(index)] : nullptr;
}

int TCommonContainer::getIndex(const TObject* object) const {
    for (int i = 0; i <= top_; ++i)
        if (records_[size_t(i)] == object) return i;
    return -1;
}

TObject* TCommonContainer::getFirst() const {
    return getPointer(0);
}

TObject* TCommonContainer::getLast() const {
    return getPointer(top_);
}

int TCommonContainer::getCount() const {
    return top_ + 1;
}

int TCommonContainer::getZeroCount() const {
    // The last valid index: count - 1, which is -1 for an empty list.
    return top_;
}

bool TCommonContainer::Remove(TObject* object, bool free) {
    const int index = getIndex(object);
    if (index < 0) return false;
    if (free) delete object;
    // Shifts the entries after `index` down by one; the vacated last slot is then nulled so it
    // holds no stale pointer.
    std::copy(records_.begin() + index + 1, records_.begin() + top_ + 1, records_.begin() + index);
    records_[size_t(top_)] = nullptr;
    --top_;
    return true;
}

void TCommonContainer::makeRoom() {
    // A full vector grows by kGrowth slots, so the shift in Insert always has a slot at top_ + 1
    // to write into.
    if (getCount() == Capacity()) records_.resize(records_.size() + kGrowth, nullptr);
}

bool TCommonContainer::Add(TObject* object) {
    return Insert(object, getCount());
}

bool TCommonContainer::Insert(TObject* object, int index) {
    if (object != nullptr && getIndex(object) >= 0) return false;
    makeRoom();
    // With three entries, index 7 appends at 3 and index -2 inserts at 0.
    index = std::clamp(index, 0, getCount());
    std::copy_backward(records_.begin() + index, records_.begin() + top_ + 1,
                       records_.begin() + top_ + 2);
    records_[size_t(index)] = object;
    ++top_;
    return true;
}

bool TCommonContainer::Delete(TObject* object) {
    return Remove(object, Owns);
}

bool TCommonContainer::Delete(int index) {
    if (index < 0 || index >= getCount()) return false;
    return Delete(records_[size_t(index)]);
}

bool TCommonContainer::RemovePointer(TObject* object) {
    return Remove(object, false);
}

void TCommonContainer::Swap(int index1, int index2) {
    if (index1 < 0 || index2 < 0 || index1 >= getCount() || index2 >= getCount()) return;
    std::swap(records_[size_t(index1)], records_[size_t(index2)]);
}

void TCommonContainer::Swap(TObject* object1, TObject* object2) {
    Swap(getIndex(object1), getIndex(object2));
}

void TCommonContainer::Clear() {
    if (Owns)
        for (int i = 0; i <= top_; ++i)
            delete records_[size_t(i)];
    ClearPointers();
}

void TCommonContainer::ClearPointers() {
    // Drops the storage entirely, so capacity falls to 0 until the next insertion grows it back to
    // kGrowth.
    records_.clear();
    records_.shrink_to_fit();
    top_ = -1;
}
