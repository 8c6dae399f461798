#include "platform/gdi/handles.h"

#include <vector>

namespace platform::gdi {

namespace {

constexpr uint32_t indexBits = 20;
constexpr uint32_t indexMask = (1u << indexBits) - 1;
constexpr uint32_t generationMask = (1u << (32 - indexBits)) - 1;

struct Slot {
    Kind kind = Kind::None;
    uint32_t generation = 1;
    bool stock = false;
    std::shared_ptr<Object> object;
};

struct Table {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

// Never destroyed: objects with static lifetime elsewhere (the process-wide printer, caches of
// the libraries above) release their handles while the process ends, in an order no one controls.
Table& table() {
    static Table* const t = new Table;
    return *t;
}

Slot* slotOf(Id id) {
    const uint32_t index = id & indexMask;
    auto& slots = table().slots;
    if (index == 0 || index > slots.size()) return nullptr;
    Slot& slot = slots[index - 1];
    if (slot.kind == Kind::None || slot.generation != (id >> indexBits)) return nullptr;
    return &slot;
}

} // namespace

Id addObject(Kind kind, std::shared_ptr<Object> object, bool stock) {
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        if (t.slots.size() >= indexMask) return 0;
        t.slots.emplace_back();
        index = static_cast<uint32_t>(t.slots.size());
    }
    Slot& slot = t.slots[index - 1];
    slot.kind = kind;
    slot.stock = stock;
    slot.object = std::move(object);
    return (slot.generation << indexBits) | index;
}

std::shared_ptr<Object> findObject(Id id, Kind kind) {
    Slot* slot = slotOf(id);
    if (slot == nullptr || slot->kind != kind) return nullptr;
    return slot->object;
}

Kind kindOf(Id id) {
    Slot* slot = slotOf(id);
    return slot == nullptr ? Kind::None : slot->kind;
}

bool isStock(Id id) {
    Slot* slot = slotOf(id);
    return slot != nullptr && slot->stock;
}

void removeObject(Id id) {
    Slot* slot = slotOf(id);
    if (slot == nullptr || slot->stock) return;
    slot->kind = Kind::None;
    slot->object.reset();
    // Generation 0 is never used, so a zeroed id part never matches.
    slot->generation = (slot->generation % generationMask) + 1;
    table().free.push_back(id & indexMask);
}

} // namespace platform::gdi
