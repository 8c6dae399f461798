#include "xml/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace xml {

namespace {

// The word before every node; nodes need no stricter alignment than it gives.
constexpr std::size_t kPrefix = kNodeAlignment;
constexpr std::size_t kLargestBlock = 4 * 1024 * 1024;
// Blocks this large are aligned to it and asked to be backed by huge pages: a large tree then
// costs one page fault per huge page rather than one per small page.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

void* newBlock(std::size_t size) {
    if (size < kHugePage) return std::malloc(size);
    void* block = std::aligned_alloc(kHugePage, (size + kHugePage - 1) / kHugePage * kHugePage);
    if (block) ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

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
        void* block = newBlock(blockSize);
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
