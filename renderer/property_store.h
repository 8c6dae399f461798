// The properties of one item, in the order the item declared them. An item has some thirty of
// them and a template thousands of items, so they share a few blocks of memory that go with the
// item instead of each living on the heap on its own.
#pragma once

#include "renderer/properties.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

class TPropertyStore {
public:
    TPropertyStore() = default;
    ~TPropertyStore();
    TPropertyStore(const TPropertyStore&) = delete;
    TPropertyStore& operator=(const TPropertyStore&) = delete;

    template <class P, class... Args> P* Emplace(Args&&... args) {
        // Room in the list first, so that a property once built is always destroyed.
        if (properties_.size() == properties_.capacity())
            properties_.reserve(properties_.empty() ? kUsualCount : 2 * properties_.size());
        P* property = new (Allocate(sizeof(P), alignof(P))) P(std::forward<Args>(args)...);
        properties_.push_back(property);
        return property;
    }

    TTagProperty* At(int index) const { return properties_[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(properties_.size()); }

private:
    // Enough for the properties of every item the markup knows but the largest blocks.
    static constexpr std::size_t kUsualCount = 32;
    static constexpr std::size_t kBlockSize = 4096;

    struct Block {
        Block* previous;
    };

    void* Allocate(std::size_t size, std::size_t alignment);

    std::vector<TTagProperty*> properties_;
    Block* last_ = nullptr;
    std::byte* free_ = nullptr;
    std::byte* end_ = nullptr;
};
