// Memory for the nodes of a parsed tree: handed out in order from large blocks and released all
// at once with the tree, so that building and freeing a tree costs no allocator work per node.
//
// Nodes, their texts and their arrays come from the arena of the tree they were parsed into, or
// from the heap when a caller builds them (no arena). Every node starts with a word naming its
// arena, so `delete` on any node does the right thing: a node of an arena only has its
// destructor run, and its memory goes with the arena.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace xml {

class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    void* allocate(std::size_t size, std::size_t alignment);

    // Set once the tree holds something the arena does not: a node from the heap or of another
    // tree, or an empty child slot. Freeing the tree then needs every destructor; otherwise
    // releasing the arena frees it all.
    void markMixed() { mixed_ = true; }
    bool mixed() const { return mixed_; }

private:
    std::vector<void*> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t blockSize_ = 64 * 1024;
    bool mixed_ = false;
};

// A standard allocator over an arena, or over the heap without one. Memory given back to an
// arena stays in it until the arena goes.
template <typename T> class ArenaAllocator {
public:
    using value_type = T;

    ArenaAllocator() = default;
    explicit ArenaAllocator(Arena* arena) : arena_(arena) {}
    template <typename U> ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.arena()) {}

    T* allocate(std::size_t n) {
        if (!arena_) return std::allocator<T>().allocate(n);
        return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (!arena_) std::allocator<T>().deallocate(p, n);
    }
    Arena* arena() const { return arena_; }

    template <typename U> bool operator==(const ArenaAllocator<U>& other) const {
        return arena_ == other.arena();
    }

private:
    Arena* arena_ = nullptr;
};

using Text = std::basic_string<char, std::char_traits<char>, ArenaAllocator<char>>;
template <typename T> using NodeArray = std::vector<T*, ArenaAllocator<T*>>;

// Nodes hold pointers, sizes and texts, so pointer alignment is all they need.
constexpr std::size_t kNodeAlignment = alignof(void*);
void* allocateNode(std::size_t size, Arena* arena);
void releaseNode(void* node);
// The arena a node was allocated in; none for a node from the heap.
Arena* arenaOf(const void* node);

// The allocation of every node class.
class ArenaNode {
public:
    static void* operator new(std::size_t size) { return allocateNode(size, nullptr); }
    static void* operator new(std::size_t size, Arena& arena) { return allocateNode(size, &arena); }
    static void operator delete(void* node) { releaseNode(node); }
    static void operator delete(void* node, Arena&) { releaseNode(node); }
};

} // namespace xml
