// An ordered container of pointers that may own its objects, and its position-based iterator.
// Positions outside the container answer false, -1 or none; an owning container refuses a
// pointer it already holds, because holding it twice would delete it twice.
#pragma once

#include <cassert>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kembrel {

template <typename T> class CommonIterator;

template <typename T> class CommonContainer {
public:
    CommonContainer() = default;
    CommonContainer(const CommonContainer&) = delete;
    CommonContainer& operator=(const CommonContainer&) = delete;
    virtual ~CommonContainer() { Clear(); }

    virtual int IndexOf(const T* item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return static_cast<int>(i);
        return -1;
    }

    // A position beyond the last one (negative ones too) means the last one.
    virtual bool MoveTo(T* item, int newIndex) {
        const int from = IndexOf(item);
        if (from < 0) return false;
        if (!inRange(newIndex)) newIndex = getLastIndex();
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + newIndex, item);
        return true;
    }

    virtual CommonIterator<T> First() { return CommonIterator<T>(this, 0); }
    virtual CommonIterator<T> Last() { return CommonIterator<T>(this, getLastIndex()); }
    virtual int getCount() const { return static_cast<int>(items_.size()); }
    virtual int getLastIndex() const { return getCount() - 1; }
    virtual void setOwnsObjects(bool owns) { ownsObjects_ = owns; }
    virtual bool getOwnsObjects() const { return ownsObjects_; }

    // The new position, or -1 when an owning container already holds the object.
    virtual int Add(T* item) {
        if (refuses(item)) return -1;
        items_.push_back(item);
        return getLastIndex();
    }

    // Before `index` when it is a position of the container, otherwise at the end; false when
    // an owning container already holds the object.
    virtual bool Insert(T* item, int index) {
        if (refuses(item)) return false;
        if (inRange(index))
            items_.insert(items_.begin() + index, item);
        else
            items_.push_back(item);
        return true;
    }

    virtual bool Remove(T* item) { return Delete(IndexOf(item)); }

    virtual bool Delete(int index) {
        if (!inRange(index)) return false;
        T* item = take(index);
        if (ownsObjects_) delete item;
        return true;
    }

    virtual bool Extract(T* item) { return ExtractAt(IndexOf(item)); }

    virtual bool ExtractAt(int index) {
        if (!inRange(index)) return false;
        take(index);
        return true;
    }

    virtual bool ClearSlot(int index) {
        if (!inRange(index)) return false;
        items_[static_cast<std::size_t>(index)] = nullptr;
        return true;
    }

    virtual bool MoveBefore(T* item, T* beforeItem) {
        const int from = IndexOf(item);
        const int to = IndexOf(beforeItem);
        if (from < 0 || to < 0) return false;
        return MoveBefore(from, to);
    }

    virtual bool MoveBefore(T* item, int beforeIndex) {
        const int from = IndexOf(item);
        if (from < 0) return false;
        return MoveBefore(from, beforeIndex);
    }

    virtual bool MoveBefore(int fromIndex, int toIndex) {
        if (fromIndex == toIndex || !inRange(fromIndex) || !inRange(toIndex)) return false;
        T* item = items_[static_cast<std::size_t>(fromIndex)];
        if (!item || !items_[static_cast<std::size_t>(toIndex)]) return false;
        items_.insert(items_.begin() + toIndex, item);
        items_.erase(items_.begin() + (fromIndex > toIndex ? fromIndex + 1 : fromIndex));
        return true;
    }

    virtual bool Exchange(T* a, T* b) {
        const int first = IndexOf(a);
        const int second = IndexOf(b);
        if (first < 0 || second < 0) return false;
        std::swap(items_[static_cast<std::size_t>(first)],
                  items_[static_cast<std::size_t>(second)]);
        return true;
    }

    // Appends the entries the other container held when the call began (so appending a
    // container to itself doubles it once rather than forever).
    virtual void AddAll(const CommonContainer& other) {
        const std::vector<T*> entries = other.items_;
        for (T* item : entries)
            Add(item);
    }

    // Deletes the objects when owning. The array is emptied first, so a destructor that looks
    // at this container finds it consistent.
    virtual void Clear() {
        std::vector<T*> entries;
        entries.swap(items_);
        if (ownsObjects_)
            for (T* item : entries)
                delete item;
    }

    T* getItem(int index) const {
        assert(inRange(index));
        return items_[static_cast<std::size_t>(index)];
    }

private:
    friend class CommonIterator<T>;

    // Overwrites an entry without deleting what it held (an owning container still refuses
    // an object it holds at another position).
    void putItem(int index, T* item) {
        if (items_[static_cast<std::size_t>(index)] != item && refuses(item)) return;
        items_[static_cast<std::size_t>(index)] = item;
    }
    bool inRange(int index) const { return index >= 0 && index < getCount(); }
    bool refuses(const T* item) const { return ownsObjects_ && item && IndexOf(item) >= 0; }
    T* take(int index) {
        T* item = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }

    std::vector<T*> items_;
    bool ownsObjects_ = true;
};

// A position in a container. Its checks throw std::out_of_range with the failed condition.
template <typename T> class CommonIterator {
public:
    CommonIterator(CommonContainer<T>* container, int index)
        : index_(index), container_(container) {}
    virtual ~CommonIterator() = default;

    virtual void AssignItem(const CommonIterator& other) {
        if (&other == this) return;
        normalise();
        check(index_ >= 0, "index >= 0");
        container_->putItem(index_, other.Get());
    }
    virtual void Set(T* item) {
        normalise();
        check(index_ >= 0, "index >= 0");
        container_->putItem(index_, item);
    }
    virtual T* Get() const {
        const_cast<CommonIterator*>(this)->normalise();
        return index_ < 0 ? nullptr : container_->getItem(index_);
    }
    virtual T* Current() {
        normalise();
        check(index_ >= 0, "index >= 0");
        return container_->getItem(index_);
    }
    virtual bool Next() {
        normalise();
        if (index_ >= container_->getLastIndex()) return false;
        ++index_;
        return true;
    }
    virtual bool Prev() {
        if (index_ < 1) return false;
        --index_;
        return true;
    }
    bool operator==(const CommonIterator& other) const { return index_ == other.index_; }
    bool operator!=(const CommonIterator& other) const { return index_ != other.index_; }
    bool operator>(const CommonIterator& other) const { return index_ > other.index_; }
    bool operator<(const CommonIterator& other) const { return index_ < other.index_; }
    bool operator>=(const CommonIterator& other) const { return index_ >= other.index_; }
    bool operator<=(const CommonIterator& other) const { return index_ <= other.index_; }
    virtual bool IsFirst() const { return index_ == 0; }
    virtual bool IsLast() const {
        check(index_ < container_->getCount(), "index < (signed)container->getCount()");
        return index_ == container_->getLastIndex();
    }
    virtual int GetIndex() const { return index_; }

private:
    void normalise() {
        if (container_->getCount() == 0)
            index_ = -1;
        else if (index_ < 0)
            index_ = 0;
        else
            check(index_ < container_->getCount(), "index < (signed)container->getCount()");
    }
    static void check(bool condition, const char* expression) {
        if (!condition) throw std::out_of_range(expression);
    }
    int index_;
    CommonContainer<T>* container_;
};

} // namespace kembrel
