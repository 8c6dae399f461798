/*
 * Keeps each mask with its key in one heap block, found through an open-addressed table whose size
 * is a power of two and evicted oldest first through `order_`. keep evicts until the new entry
 * fits, grows the table so it stays at most half full, and inserts by linear probing. erase shifts
 * later slots back so no probe chain breaks. Keys reuse the thread's spare string memory.
 */
#include "platform/gdi/mask_cache.h"

#include <algorithm>
#include <new>
#include <utility>

namespace platform::gdi {

namespace {

// The memory of keys that went out of use in this thread, taken again by the next ones: a key
// mostly needs no allocation.
std::vector<std::string>& spareKeys() {
    // Per thread, so keys made on different threads never share a list.
    thread_local std::vector<std::string> spares;
    return spares;
}

} // namespace

// A spare's capacity is reused after clearing its bytes, so the kind is always the first byte.
MaskKey::MaskKey(MaskKind kind) {
    std::vector<std::string>& spares = spareKeys();
    if (!spares.empty()) {
        bytes_ = std::move(spares.back());
        spares.pop_back();
        bytes_.clear();
    }
    bytes_.push_back(char(kind));
}

MaskKey::~MaskKey() {
    spareKeys().push_back(std::move(bytes_));
}

// Every kept entry sits in `order_` exactly once (keep pushes it, eviction pops it), so this frees
// each once.
MaskCache::~MaskCache() {
    for (Entry* entry : order_)
        Entry::free(entry);
}

const MaskViews& MaskCache::keep(std::string_view key, const Mask& fresh, MaskViews& local) {
    // A key and its entry cost about this much besides their contents.
    constexpr size_t entryCost = 128;
    const size_t cost = key.size() + fresh.words() * sizeof(int32_t) + entryCost;
    // With the default 8 MiB room, a key and masks over 512 KiB are only viewed locally, never
    // kept.
    if (cost - entryCost > room_ / 16) {
        local = MaskViews(fresh);
        return local;
    }
    while (bytes_ + cost > room_ && !order_.empty()) {
        Entry* oldest = order_.front();
        order_.pop_front();
        bytes_ -= oldest->bytes;
        erase(oldest);
        Entry::free(oldest);
    }
    // Also builds the first 64 slots when the table is empty. With 64 slots, the 33rd entry
    // doubles them, so probing always reaches an empty slot.
    if (2 * (order_.size() + 1) > slots_.size()) grow();
    Entry* entry = Entry::make(key, fresh, cost);
    const uint64_t hash = KeyHash()(key);
    size_t i = hash & (slots_.size() - 1);
    while (slots_[i].entry != nullptr)
        i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {hash, entry};
    order_.push_back(entry);
    bytes_ += cost;
    return entry->views;
}

MaskCache::Entry* MaskCache::Entry::make(std::string_view key, const Mask& mask, size_t cost) {
    // The key is padded to whole words so the rows start aligned, e.g. a 13-byte key takes 4
    // words.
    const size_t keyWords = (key.size() + 3) / 4;
    void* block = ::operator new(sizeof(Entry) + (keyWords + mask.words()) * 4);
    Entry* entry = new (block) Entry{key.size(), cost, {}};
    int32_t* out = entry->words();
    std::memcpy(out, key.data(), key.size());
    out += keyWords;
    const auto copy = [&out](const Mask& m) {
        const int32_t* rowStart = out;
        out = std::copy(m.rowStart.begin(), m.rowStart.end(), out);
        const int32_t* runs = out;
        out = std::copy(m.runs.begin(), m.runs.end(), out);
        return MaskView(m, rowStart, runs);
    };
    entry->views.fill = copy(mask);
    if (mask.outline) entry->views.outline = copy(*mask.outline);
    return entry;
}

void MaskCache::Entry::free(Entry* entry) {
    entry->~Entry();
    ::operator delete(entry);
}

void MaskCache::grow() {
    // Entries are reinserted by their stored hash, so no key is hashed again.
    std::vector<Slot> old(std::max<size_t>(firstSlots, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.entry == nullptr) continue;
        size_t i = slot.hash & (slots_.size() - 1);
        while (slots_[i].entry != nullptr)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = slot;
    }
}

void MaskCache::erase(const Entry* entry) {
    const size_t mask = slots_.size() - 1;
    size_t hole = KeyHash()(entry->key()) & mask;
    while (slots_[hole].entry != entry)
        hole = (hole + 1) & mask;
    // Backward-shift deletion. With 8 slots, hole 6 and next 1 (wrapped), a home of 7 stays put,
    // because its probe starts after the hole.
    for (size_t next = (hole + 1) & mask; slots_[next].entry != nullptr; next = (next + 1) & mask) {
        const size_t home = slots_[next].hash & mask;
        // A slot stays where it is when its probe starts after the hole, up to itself.
        const bool stays =
            hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = {};
}

} // namespace platform::gdi
