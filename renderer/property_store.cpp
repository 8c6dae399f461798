/*
 * Frees a store's properties and blocks, and serves allocations that no longer fit the room inside
 * the store. Each new block links to the one made before it, so the destructor frees them walking
 * back from the last. The destructor destroys only properties that hold memory, using the
 * build-time marks while no follower was linked.
 */
#include "renderer/property_store.h"

#include <algorithm>
#include <memory>

TPropertyStore::~TPropertyStore() {
    // Once a property gained followers, the marks no longer tell which properties hold memory, so
    // every property is checked one by one from index 0.
    const int marked = rareLater_ ? 0 : std::min(count_, kMarkedCount);
    for (std::uint64_t rest = rareLater_ ? 0 : holders_; rest != 0; rest &= rest - 1)
        list_[std::countr_zero(rest)]->Destroy();
    for (int i = marked; i < count_; ++i)
        if (list_[i]->HoldsMemory()) list_[i]->Destroy();
    while (last_) {
        Block* previous = last_->previous;
        ::operator delete(last_);
        last_ = previous;
    }
}

void* TPropertyStore::AllocateInNewBlock(std::size_t size, std::size_t alignment) {
    // A new block, large enough for this property whatever its size.
    const std::size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) /
                               alignof(std::max_align_t) * alignof(std::max_align_t);
    // The extra `alignment` bytes leave room for std::align to pad the start, so a property larger
    // than a block still fits.
    const std::size_t capacity = std::max(kBlockSize, header + size + alignment);
    auto* block = static_cast<Block*>(::operator new(capacity));
    block->previous = last_;
    last_ = block;
    free_ = reinterpret_cast<std::byte*>(block) + header;
    end_ = reinterpret_cast<std::byte*>(block) + capacity;
    void* place = free_;
    std::size_t space = capacity - header;
    std::align(alignment, size, place, space);
    free_ = static_cast<std::byte*>(place) + size;
    return place;
}

void TPropertyStore::Grow() {
    const int capacity = capacity_ == 0 ? kUsualCount : 2 * capacity_;
    auto** list = static_cast<TTagProperty**>(Allocate(
        sizeof(TTagProperty*) * static_cast<std::size_t>(capacity), alignof(TTagProperty*)));
    std::copy(list_, list_ + count_, list);
    list_ = list;
    capacity_ = capacity;
}
