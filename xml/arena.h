// Memory for the nodes of a parsed tree: handed out in order from large blocks and released all
// at once with the tree, so that building and freeing a tree costs no allocator work per node.
//
// Nodes come from the arena of the tree they were parsed into, or from the heap when a caller
// builds them. Every element starts with a word naming its arena, so `delete` on any element
// does the right thing: an element of an arena only has its destructor run, and its memory goes
// with the arena. An element's texts and arrays live where the element lives: in its arena, or
// on the heap for an element of the heap (or one built in place by a caller). Leaf nodes know
// themselves where they live (see LeafNode).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace xml {

class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    void* allocate(std::size_t size, std::size_t alignment) {
        const std::uintptr_t at = alignUp(reinterpret_cast<std::uintptr_t>(next_), alignment);
        if (!next_ || at + size > reinterpret_cast<std::uintptr_t>(end_))
            return allocateInNewBlock(size, alignment);
        next_ = reinterpret_cast<char*>(at + size);
        return reinterpret_cast<void*>(at);
    }

    // Set once the tree holds something the arena does not: a node from the heap or of another
    // tree, or an empty child slot. Freeing the tree then needs every destructor; otherwise
    // releasing the arena frees it all.
    void markMixed() { mixed_ = true; }
    bool mixed() const { return mixed_; }

private:
    static std::uintptr_t alignUp(std::uintptr_t at, std::size_t alignment) {
        return (at + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    }
    void* allocateInNewBlock(std::size_t size, std::size_t alignment);

    struct Block {
        void* at;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t blockSize_ = 64 * 1024;
    bool mixed_ = false;
};

// Nodes hold pointers, sizes and texts, so pointer alignment is all they need.
constexpr std::size_t kNodeAlignment = alignof(void*);
void* allocateHeapNode(std::size_t size);
// Inline, as the parser makes a node for almost every tag.
inline void* allocateNode(std::size_t size, Arena* arena) {
    if (!arena) return allocateHeapNode(size);
    char* block = static_cast<char*>(arena->allocate(kNodeAlignment + size, kNodeAlignment));
    std::memcpy(block, &arena, sizeof arena);
    return block + kNodeAlignment;
}
void releaseNode(void* node);
// The word before a node names the arena it was allocated in; it is zero for a node from the
// heap, or, for a node from the heap that owns an arena (the root of a parsed tree), that arena
// with the lowest bit set.
inline std::uintptr_t arenaWordOf(const void* node) {
    std::uintptr_t word = 0;
    std::memcpy(&word, static_cast<const char*>(node) - kNodeAlignment, sizeof word);
    return word;
}
// The arena a node was allocated in; none for a node from the heap.
inline Arena* arenaOf(const void* node) {
    const std::uintptr_t word = arenaWordOf(node);
    return word & 1 ? nullptr : reinterpret_cast<Arena*>(word);
}
// The arena a node from the heap owns, if any.
inline Arena* ownedArenaOf(const void* node) {
    const std::uintptr_t word = arenaWordOf(node);
    return word & 1 ? reinterpret_cast<Arena*>(word & ~std::uintptr_t{1}) : nullptr;
}
// Makes a node from the heap the owner of `arena`, or of none.
inline void setOwnedArena(void* node, Arena* arena) {
    static_assert(alignof(Arena) > 1);
    const std::uintptr_t word = arena ? reinterpret_cast<std::uintptr_t>(arena) | 1 : 0;
    std::memcpy(static_cast<char*>(node) - kNodeAlignment, &word, sizeof word);
}

// The allocation of elements.
class ArenaNode {
public:
    static void* operator new(std::size_t size) { return allocateNode(size, nullptr); }
    static void* operator new(std::size_t size, Arena& arena) { return allocateNode(size, &arena); }
    static void operator delete(void* node) { releaseNode(node); }
    static void operator delete(void* node, Arena&) { releaseNode(node); }
};

// The allocation of the leaf nodes (attributes, contents, comments, CDATA sections), which are
// most of a tree: no word in front of them, as each knows itself whether it lives in an arena
// (`inArena()`), and a leaf of an arena takes any text set later from the heap. `delete` on a
// leaf destroys it and frees it only when it came from the heap.
template <typename Leaf> class LeafNode {
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    // With `textBytes` for its texts right behind it.
    static void* operator new(std::size_t size, Arena& arena, std::size_t textBytes = 0) {
        return arena.allocate(size + textBytes, kNodeAlignment);
    }
    static void operator delete(LeafNode* node, std::destroying_delete_t) {
        Leaf* leaf = static_cast<Leaf*>(node);
        const bool fromHeap = !leaf->inArena();
        leaf->~Leaf();
        if (fromHeap) ::operator delete(leaf);
    }
    // For a constructor that throws.
    static void operator delete(void* node) { ::operator delete(node); }
    static void operator delete(void*, Arena&, std::size_t) {}
};

// A node's text: one pointer to its length and bytes (with a terminating zero), from the arena
// given or from the heap without one. The node that holds it says which, as it must when the
// text is replaced or freed. Markup's texts are short: a length below 255 takes one byte, a
// longer one the marker 255 and four bytes.
class StoredText {
public:
    friend class StoredTextPair;

    StoredText() = default;
    StoredText(const StoredText&) = delete;
    StoredText& operator=(const StoredText&) = delete;

    // `arena` is where the new text goes and where the old one came from.
    void assign(std::string_view text, Arena* arena) {
        if (!block_ && arena) return assignNew(text, *arena);
        assign(text, arena, arena != nullptr);
    }
    // Into an empty text, from the arena.
    void assignNew(std::string_view text, Arena& arena) {
        if (text.empty() || text.size() > kLongestText) return assign(text, &arena, true);
        block_ = static_cast<char*>(arena.allocate(blockSize(text.size()), 1));
        write(block_, text);
    }
    // A parsed node's text needs no pointer: its length and bytes are kept inside the text's
    // own place and on behind it, at the end of the node's block, and the node notes that they
    // are. `insideSize` is what they take from the text's place on.
    static std::size_t insideSize(std::string_view text) {
        if (text.size() > kLongestText) throw std::bad_alloc();
        return std::max(sizeof(StoredText), blockSize(text.size()));
    }
    // Writes the text at `at`, the place of a StoredText at the end of such a block. The node
    // names the place from its own address: the bytes run on beyond the member.
    static void placeAt(char* at, std::string_view text) { write(at, text); }
    std::string_view viewInside() const { return viewAt(reinterpret_cast<const char*>(this)); }
    // Replaces a text kept inside by one from the heap.
    void replaceInside(std::string_view text) {
        block_ = nullptr;
        assign(text, nullptr, false);
    }
    // Frees a text of the heap; one of an arena goes with the arena.
    void release(bool inArena) {
        if (!inArena) ::operator delete(block_);
        block_ = nullptr;
    }
    // Replaces the text by one from the heap; the old one is freed unless it lives in an arena.
    void assignOnHeap(std::string_view text, bool oldInArena) { assign(text, nullptr, oldInArena); }

    std::string_view view() const {
        // The empty text still points somewhere, as the callers' copies want.
        return block_ ? viewAt(block_) : "";
    }
    const char* c_str() const { return view().data(); }
    std::size_t size() const { return view().size(); }
    operator std::string_view() const { return view(); }

private:
    using LongLength = std::uint32_t;
    static constexpr unsigned char kLongMarker = 255;
    // Lengths are 32-bit; a longer text is more than a tree can hold.
    static constexpr std::size_t kLongestText = UINT32_MAX - 1 - sizeof(LongLength) - 1;

    static std::string_view viewAt(const char* block) {
        const auto shortLength = static_cast<unsigned char>(block[0]);
        if (shortLength != kLongMarker) return {block + 1, shortLength};
        LongLength length = 0;
        std::memcpy(&length, block + 1, sizeof length);
        return {block + 1 + sizeof length, length};
    }
    // The length, the bytes and the terminating zero.
    static std::size_t blockSize(std::size_t size) {
        return (size < kLongMarker ? 1 : 1 + sizeof(LongLength)) + size + 1;
    }
    static void write(char* block, std::string_view text) {
        char* bytes = block + 1;
        if (text.size() < kLongMarker) {
            block[0] = static_cast<char>(text.size());
        } else {
            block[0] = static_cast<char>(kLongMarker);
            const auto length = static_cast<LongLength>(text.size());
            std::memcpy(bytes, &length, sizeof length);
            bytes += sizeof length;
        }
        copyBytes(bytes, text.data(), text.size());
        bytes[text.size()] = '\0';
    }
    // The new text from `arena` (or the heap); the old one freed unless it is of an arena.
    void assign(std::string_view text, Arena* arena, bool oldInArena);
    // Markup's names and values are short: up to 16 bytes are copied in at most two overlapping
    // loads and stores each, without a library call.
    static void copyBytes(char* to, const char* from, std::size_t size) {
        if (size > 16) {
            std::memcpy(to, from, size);
        } else if (size >= 8) {
            copyEnds<std::uint64_t>(to, from, size);
        } else if (size >= 4) {
            copyEnds<std::uint32_t>(to, from, size);
        } else if (size > 0) {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        }
    }
    // The first and the last word of 1 to 2 words of bytes.
    template <typename Word> static void copyEnds(char* to, const char* from, std::size_t size) {
        Word first;
        Word last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + size - sizeof last, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + size - sizeof last, &last, sizeof last);
    }

    char* block_ = nullptr; // none: the empty text
};

// Two texts in one block, each kept as StoredText keeps it, the second right behind the first:
// an attribute's name and value, for the price of one pointer.
class StoredTextPair {
public:
    StoredTextPair() = default;
    StoredTextPair(const StoredTextPair&) = delete;
    StoredTextPair& operator=(const StoredTextPair&) = delete;

    // As for StoredText: kept inside the pair's own place and on behind it.
    static std::size_t insideSize(std::string_view first, std::string_view second) {
        return std::max(sizeof(StoredTextPair), blockSize(first, second));
    }
    static void placeAt(char* at, std::string_view first, std::string_view second) {
        write(at, first, second);
    }
    std::string_view firstInside() const { return firstAt(reinterpret_cast<const char*>(this)); }
    std::string_view secondInside() const { return secondAt(reinterpret_cast<const char*>(this)); }
    // Replaces both by a block from the heap (none when both are empty); the old block is freed
    // unless the pair was kept inside.
    void assignOnHeap(std::string_view first, std::string_view second, bool oldInside) {
        char* block = nullptr;
        if (!first.empty() || !second.empty()) {
            block = static_cast<char*>(::operator new(blockSize(first, second)));
            write(block, first, second);
        }
        if (!oldInside) release();
        block_ = block;
    }
    // Frees a block of the heap.
    void release() {
        ::operator delete(block_);
        block_ = nullptr;
    }

    std::string_view first() const { return block_ ? firstAt(block_) : ""; }
    std::string_view second() const { return block_ ? secondAt(block_) : ""; }

private:
    static std::size_t blockSize(std::string_view first, std::string_view second) {
        if (first.size() > StoredText::kLongestText || second.size() > StoredText::kLongestText)
            throw std::bad_alloc();
        return StoredText::blockSize(first.size()) + StoredText::blockSize(second.size());
    }
    static void write(char* block, std::string_view first, std::string_view second) {
        StoredText::write(block, first);
        StoredText::write(block + StoredText::blockSize(first.size()), second);
    }
    static std::string_view firstAt(const char* block) { return StoredText::viewAt(block); }
    static std::string_view secondAt(const char* block) {
        return StoredText::viewAt(block + StoredText::blockSize(firstAt(block).size()));
    }

    char* block_ = nullptr; // none: both empty
};

// A node's array of item pointers, from the arena given or the heap, as for StoredText. Parsed
// arrays are sized once to their items; appending to a full array doubles it (at least by
// `step`). The count and the capacity sit in front of the slots, so that an element's arrays
// cost it a pointer each. A parsed array of one item, the most common kind, has no slots at all:
// the item sits in the array's own word, which then serves as its only slot.
template <typename T> class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    T* const* data() const { return single() ? &word_ : slots(); }
    std::size_t size() const { return single() ? 1 : slots() ? header()->count : 0; }
    std::size_t capacity() const { return single() ? 1 : slots() ? header()->capacity : 0; }
    bool empty() const { return size() == 0; }
    T* operator[](std::size_t i) const { return data()[i]; }
    // A lone item's slot is the array's own word, where null means an empty array: only an array
    // with slots can have one emptied.
    void set(std::size_t i, T* item) {
        assert(i < size() && (item || !single()));
        const_cast<T**>(data())[i] = item;
    }
    T* back() const { return data()[size() - 1]; }
    T* const* begin() const { return data(); }
    T* const* end() const { return data() + size(); }

    void push_back(T* item, Arena* arena, std::size_t step) {
        if (size() == capacity()) grow(arena, step);
        slots()[header()->count++] = item;
    }
    void pop_back() {
        if (single())
            word_ = nullptr;
        else
            --header()->count;
    }
    // Makes an empty array hold at least `count` items, sized to them when it must grow.
    void reserveExactly(std::size_t count, Arena* arena) {
        if (capacity() >= count) return;
        release(arena);
        setSlots(allocateSlots(count, arena));
    }
    // Replaces an empty array by a copy of `count` items.
    void assignExactly(T* const* items, std::size_t count, Arena* arena) {
        // A lone item is kept in the word, unless it is an empty slot: that word would read as
        // an empty array.
        if (count == 1 && items[0] && capacity() == 0) {
            static_assert(alignof(T) > 1, "a lone item's lowest address bit must be free");
            word_ = items[0];
            return;
        }
        reserveExactly(count, arena);
        if (count == 0) return;
        for (std::size_t i = 0; i < count; ++i)
            slots()[i] = items[i];
        header()->count = static_cast<std::uint32_t>(count);
    }
    // Frees the slots of the heap (not the items); the array is then empty.
    void release(Arena* arena) {
        if (!arena && slots()) ::operator delete(header());
        word_ = nullptr;
    }

private:
    struct Header {
        std::uint32_t count;
        std::uint32_t capacity;
    };
    // The slots' address carries the kSlots mark, so it must be free in a pointer's alignment.
    static_assert(sizeof(Header) % alignof(T*) == 0 && alignof(T*) > 1);
    // The word's lowest bit is set when it points at slots; items are aligned, so a lone item's
    // address has it clear.
    static constexpr std::uintptr_t kSlots = 1;

    std::uintptr_t bits() const { return reinterpret_cast<std::uintptr_t>(word_); }
    bool single() const { return word_ && !(bits() & kSlots); }
    T** slots() const {
        return bits() & kSlots ? reinterpret_cast<T**>(bits() & ~kSlots) : nullptr;
    }
    void setSlots(T** slots) {
        word_ = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(slots) | kSlots);
    }
    Header* header() const { return reinterpret_cast<Header*>(slots()) - 1; }
    static T** allocateSlots(std::size_t count, Arena* arena) {
        const std::size_t size = sizeof(Header) + count * sizeof(T*);
        void* block = arena ? arena->allocate(size, alignof(Header) > alignof(T*) ? alignof(Header)
                                                                                  : alignof(T*))
                            : ::operator new(size);
        auto* header = static_cast<Header*>(block);
        header->count = 0;
        header->capacity = static_cast<std::uint32_t>(count);
        return reinterpret_cast<T**>(header + 1);
    }
    void grow(Arena* arena, std::size_t step) {
        const std::size_t count = size();
        const std::size_t capacity = count + (count > step ? count : step);
        T** items = allocateSlots(capacity, arena);
        for (std::size_t i = 0; i < count; ++i)
            items[i] = data()[i];
        reinterpret_cast<Header*>(items)[-1].count = static_cast<std::uint32_t>(count);
        release(arena);
        setSlots(items);
    }

    // A lone item, or the slots marked with kSlots; none: an empty array.
    T* word_ = nullptr;
};

} // namespace xml
