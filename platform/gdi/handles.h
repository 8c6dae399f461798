// The process-wide table behind every drawing handle. A handle is a 32-bit id: the slot index
// in the low 20 bits and the slot's generation above it, so a handle that outlived its object
// (or was never handed out) finds no object instead of a wrong one.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::gdi {

enum class Kind : uint8_t { None, Dc, Bitmap, Pen, Brush, Font, Region, Palette };

struct Object {
    virtual ~Object() = default;
};

using Id = uint32_t;

// Stock objects are never removed: deleting one succeeds and changes nothing.
Id addObject(Kind kind, std::shared_ptr<Object> object, bool stock = false);
// The object of `id` when it is alive and of `kind`; null otherwise.
std::shared_ptr<Object> findObject(Id id, Kind kind);
Kind kindOf(Id id);
bool isStock(Id id);
// Frees the slot (the object lives on while something else holds it).
void removeObject(Id id);

template <class T> std::shared_ptr<T> find(Id id, Kind kind) {
    return std::static_pointer_cast<T>(findObject(id, kind));
}

inline Id idOf(const void* handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    return value > 0xFFFFFFFFu ? 0 : static_cast<Id>(value);
}

template <class H> H handleOf(Id id) {
    return reinterpret_cast<H>(static_cast<uintptr_t>(id));
}

} // namespace platform::gdi
