#include "xml/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace xml {

namespace {

// The word before every node, rounded up so that the node keeps the strictest alignment.
constexpr std::size_t kPrefix = alignof(std::max_align_t);
constexpr std::size_t kLargestBlock = 1024 * 1024;

} // namespace

Arena::~Arena() {
    for (void* block : blocks_)
        std::free(block);
}

void* Arena::allocate(std::size_t size, std::size_t alignment) {
    auto at = reinterpret_cast<std::uintptr_t>(next_);
    at = (at + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    if (!next_ || at + size > reinterpret_cast<std::uintptr_t>(end_)) {
        // Blocks grow with the tree; a request larger than a block gets a block of its own.
        const std::size_t blockSize = std::max(blockSize_, size + alignment);
        void* block = std::malloc(blockSize);
        if (!block) throw std::bad_alloc();
        blocks_.push_back(block);
        blockSize_ = std::min(blockSize_ * 2, kLargestBlock);
        next_ = static_cast<char*>(block);
        end_ = next_ + blockSize;
        at = reinterpret_cast<std::uintptr_t>(next_);
        at = (at + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    }
    next_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
}

void* allocateNode(std::size_t size, Arena* arena) {
    void* block = arena ? arena->allocate(kPrefix + size, kPrefix) : std::malloc(kPrefix + size);
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &arena, sizeof arena);
    return static_cast<char*>(block) + kPrefix;
}

void releaseNode(void* node) {
    if (node && !arenaOf(node)) std::free(static_cast<char*>(node) - kPrefix);
}

Arena* arenaOf(const void* node) {
    Arena* arena = nullptr;
    std::memcpy(&arena, static_cast<const char*>(node) - kPrefix, sizeof arena);
    return arena;
}

} // namespace xml
