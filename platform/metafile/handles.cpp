/*
 * Hands out opaque handles for loaded metafiles from one process-wide table guarded by a mutex.
 * addMetafile fills a free or new slot and packs its 1-based index and generation under a fixed
 * tag in the upper 32 bits. findMetafile and removeMetafile decode a handle through slotOf, which
 * rejects any value whose tag, index, occupancy or generation does not match. Removal empties the
 * slot, advances its generation and queues the index for reuse, so an old handle stops resolving.
 */
#include "platform/metafile/handles.h"

#include <mutex>

namespace platform::metafile {

namespace {

// A handle: the tag in the upper half, the slot's generation and index in the lower.
constexpr uint64_t tag = uint64_t(0x4D46) << 32;
// 20 bits of index leave 12 bits of generation, which runs from 1 to 4095.
constexpr uint32_t indexBits = 20;
constexpr uint32_t indexMask = (1u << indexBits) - 1;
constexpr uint32_t generationMask = (1u << (32 - indexBits)) - 1;

struct Slot {
    uint32_t generation = 1;
    std::shared_ptr<const Metafile> metafile;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

Table& table() {
    static Table t;
    return t;
}

// The slot a handle names, or null.
Slot* slotOf(Table& t, win::HENHMETAFILE handle) {
    const uint64_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & ~uint64_t(0xFFFFFFFF)) != tag) return nullptr;
    const uint32_t index = uint32_t(value) & indexMask;
    // Indices are 1-based, so 0 and any index past the end are rejected.
    if (index == 0 || index > t.slots.size()) return nullptr;
    Slot& slot = t.slots[index - 1];
    if (!slot.metafile || slot.generation != (uint32_t(value) >> indexBits)) return nullptr;
    return &slot;
}

} // namespace

win::HENHMETAFILE addMetafile(std::shared_ptr<const Metafile> metafile) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        // Caps the table so every index fits in 20 bits; a full table yields a null handle.
        if (t.slots.size() >= indexMask) return nullptr;
        t.slots.emplace_back();
        index = static_cast<uint32_t>(t.slots.size());
    }
    Slot& slot = t.slots[index - 1];
    slot.metafile = std::move(metafile);
    // Example: the first metafile, generation 1 in slot 1, gets tag | (1 << 20) | 1.
    const uint64_t value = tag | (uint64_t(slot.generation) << indexBits) | index;
    return reinterpret_cast<win::HENHMETAFILE>(static_cast<uintptr_t>(value));
}

std::shared_ptr<const Metafile> findMetafile(win::HENHMETAFILE handle) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    Slot* slot = slotOf(t, handle);
    return slot ? slot->metafile : nullptr;
}

bool removeMetafile(win::HENHMETAFILE handle) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    Slot* slot = slotOf(t, handle);
    if (slot == nullptr) return false;
    slot->metafile.reset();
    // Generation 0 is never handed out, so a wrapped generation skips it.
    slot->generation = (slot->generation + 1) & generationMask;
    if (slot->generation == 0) slot->generation = 1;
    t.free.push_back(static_cast<uint32_t>(slot - t.slots.data()) + 1);
    return true;
}

} // namespace platform::metafile
