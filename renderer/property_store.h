// The properties of one item, in the order the item declared them. An item has some thirty of
// them and a template thousands of items, so they share memory that goes with the item instead of
// each living on the heap on its own: room inside the store for the properties of every item the
// markup knows, and blocks beyond it for the rest.
#pragma once

#include "renderer/properties.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class TPropertyStore {
public:
    TPropertyStore() : free_(room_), end_(room_ + sizeof room_) {}
    ~TPropertyStore();
    TPropertyStore(const TPropertyStore&) = delete;
    TPropertyStore& operator=(const TPropertyStore&) = delete;

    template <class P, class... Args> P* Emplace(TPropertyName name, Args&&... args) {
        // Room in the list first, so that a property once built is always listed and destroyed.
        if (count_ == capacity_) Grow();
        P* property = new (Allocate(sizeof(P), alignof(P))) P(name, std::forward<Args>(args)...);
        if (count_ < kMarkedCount) {
            const std::uint64_t bit = std::uint64_t{1} << count_;
            if (property->GetKind() == TTagProperty::Kind::Scalar) scalars_ |= bit;
            if (property->HoldsMemory()) holders_ |= bit;
        }
        list_[count_++] = property;
        return property;
    }

    // Makes `follower` take each new value of `leader`, a property of this store, which then has
    // rare parts to free.
    void Follow(TTagProperty* follower, TTagProperty* leader) {
        leader->AddFollower(follower);
        rareLater_ = true;
    }

    TTagProperty* At(int index) const { return list_[index]; }
    int Count() const { return count_; }
    // Calls `visit` with every scalar property in list order: laying out resolves the lengths of
    // thousands of items, and most of an item's properties are no length.
    template <class F> void ForEachScalar(F&& visit) const {
        for (std::uint64_t rest = scalars_; rest != 0; rest &= rest - 1)
            visit(static_cast<TScalarProperty*>(list_[std::countr_zero(rest)]));
        for (int i = kMarkedCount; i < count_; ++i)
            if (list_[i]->GetKind() == TTagProperty::Kind::Scalar)
                visit(static_cast<TScalarProperty*>(list_[i]));
    }

private:
    // Enough for the properties of every item the markup knows but the largest blocks.
    static constexpr int kUsualCount = 32;
    static constexpr std::size_t kBlockSize = 4096;
    // Enough for the list and the properties of a letter or a mark, which a template has by the
    // thousand, so that each is one allocation with its item.
    static constexpr std::size_t kRoomSize = 1168;

    struct Block {
        Block* previous;
    };

    // Inline while the room or the current block has space: an item places some thirty
    // properties one after the other.
    void* Allocate(std::size_t size, std::size_t alignment) {
        const auto address = reinterpret_cast<std::uintptr_t>(free_);
        const std::size_t padding = (alignment - address % alignment) % alignment;
        if (padding + size <= static_cast<std::size_t>(end_ - free_)) {
            std::byte* place = free_ + padding;
            free_ = place + size;
            return place;
        }
        return AllocateInNewBlock(size, alignment);
    }
    void* AllocateInNewBlock(std::size_t size, std::size_t alignment);
    // A longer list in the blocks; the shorter one stays unused until the blocks go.
    void Grow();

    // The first properties that are scalars, and those that held memory when built, are marked
    // by their index: freeing a tree destroys only what holds memory.
    static constexpr int kMarkedCount = 64;

    TTagProperty** list_ = nullptr;
    std::uint64_t scalars_ = 0;
    std::uint64_t holders_ = 0;
    bool rareLater_ = false;
    int count_ = 0;
    int capacity_ = 0;
    Block* last_ = nullptr;
    std::byte* free_;
    std::byte* end_;
    alignas(std::max_align_t) std::byte room_[kRoomSize];
};
