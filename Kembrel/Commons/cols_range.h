// Sets of property keys (0 to 4096) that can filter an assignment between data objects. A set
// costs one pointer until a key is put into it; its flag table is built on first need.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kembrel {

// The flag table: one flag per key from LowKey on.
struct TColsRange {
    static constexpr std::int32_t FlagCount = 4097;
    static constexpr std::int32_t LowKey = 0;

    std::unique_ptr<std::uint8_t[]> Flags{new std::uint8_t[FlagCount]()};
    std::int32_t Reserved = 0;
};

class TSmartColsRange {
public:
    static constexpr std::uint32_t MaxKey = 4096;

    TSmartColsRange() = default;
    TSmartColsRange(const TSmartColsRange&) = delete;
    virtual ~TSmartColsRange() = default;

    // Builds an all-clear table.
    virtual void Allocate();
    // A set without a table frees this one's; otherwise the flags are copied.
    virtual void Assign(const TSmartColsRange& other);
    TSmartColsRange& operator=(const TSmartColsRange& other);
    virtual void AssignTable(const TColsRange& table);
    TSmartColsRange& operator=(const TColsRange& table);
    virtual void Clear() { table_.reset(); }
    virtual bool Contains(std::uint32_t key) const;
    // Every key of the set, ascending.
    virtual void GetKeys(std::vector<std::uint32_t>& keys) const;
    virtual bool IsEmpty() const;
    // Builds the table afresh, only when there is one.
    virtual void Reset();
    // Both build the table; keys above MaxKey change nothing else.
    virtual void Add(std::uint32_t key);
    virtual void Remove(std::uint32_t key);
    virtual void Merge(const TSmartColsRange& other);

    bool HasTable() const { return table_ != nullptr; }

protected:
    std::unique_ptr<TColsRange> table_;
};

// Its table starts with key 0 (which in a filter means every key).
class TRetrieveColsRange : public TSmartColsRange {
public:
    using TSmartColsRange::operator=;
    void Allocate() override;
};

} // namespace kembrel
