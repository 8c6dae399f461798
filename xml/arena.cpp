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
// costs one page fault per huge page rather than one per small page. The request is taken back
// before a block is freed, as it stays with the addresses: small allocations made there later
// would each take a huge page.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

std::size_t hugeSize(std::size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

void* newBlock(std::size_t size) {
    if (size < kHugePage) return std::malloc(size);
    void* block = std::aligned_alloc(kHugePage, hugeSize(size));
    if (block) ::madvise(block, hugeSize(size), MADV_HUGEPAGE);
    return block;
}

void freeBlock(void* block, std::size_t size) {
    if (size >= kHugePage) ::madvise(block, hugeSize(size), MADV_NOHUGEPAGE);
    std::free(block);
}

} // namespace

Arena::~Arena() {
    for (const Block& block : blocks_)
        freeBlock(block.at, block.size);
}

void* Arena::allocateInNewBlock(std::size_t size, std::size_t alignment) {
    // Blocks grow with the tree; a request larger than a block gets a block of its own.
    const std::size_t blockSize = std::max(blockSize_, size + alignment);
    void* block = newBlock(blockSize);
    if (!block) throw std::bad_alloc();
    blocks_.push_back({block, blockSize});
    blockSize_ = std::min(blockSize_ * 2, kLargestBlock);
    next_ = static_cast<char*>(block);
    end_ = next_ + blockSize;
    const std::uintptr_t at = alignUp(reinterpret_cast<std::uintptr_t>(next_), alignment);
    next_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
}

void* allocateHeapNode(std::size_t size) {
    void* block = std::malloc(kPrefix + size);
    if (!block) throw std::bad_alloc();
    std::memset(block, 0, kPrefix);
    return static_cast<char*>(block) + kPrefix;
}

void releaseNode(void* node) {
    if (node && !arenaOf(node)) std::free(static_cast<char*>(node) - kPrefix);
}

void StoredText::assign(std::string_view text, Arena* arena, bool oldInArena) {
    char* block = nullptr;
    if (!text.empty()) {
        if (text.size() > kLongestText) throw std::bad_alloc();
        const std::size_t size = blockSize(text.size());
        block = static_cast<char*>(arena ? arena->allocate(size, 1) : ::operator new(size));
        write(block, text);
    }
    if (!oldInArena) ::operator delete(block_);
    block_ = block;
}

} // namespace xml
