/*
 * Implements the lazily built key sets. Every mutator except Clear builds the table through the
 * virtual Allocate before writing, and every query treats a missing table as the empty set. Keys
 * above MaxKey are never stored. Because Allocate is virtual, building a TRetrieveColsRange table
 * through Add or Reset sets its key 0 first.
 */
#include "Kembrel/Commons/cols_range.h"

#include <algorithm>

namespace kembrel {

void TSmartColsRange::Allocate() {
    table_ = std::make_unique<TColsRange>();
}

void TSmartColsRange::Assign(const TSmartColsRange& other) {
    if (&other == this) return;
    if (!other.table_) {
        table_.reset();
        return;
    }
    AssignTable(*other.table_);
}

TSmartColsRange& TSmartColsRange::operator=(const TSmartColsRange& other) {
    Assign(other);
    return *this;
}

void TSmartColsRange::AssignTable(const TColsRange& table) {
    if (!table_) Allocate();
    std::copy_n(table.Flags.get(), TColsRange::FlagCount, table_->Flags.get());
}

TSmartColsRange& TSmartColsRange::operator=(const TColsRange& table) {
    AssignTable(table);
    return *this;
}

bool TSmartColsRange::Contains(std::uint32_t key) const {
    // The missing-table check comes first, so an unbuilt set answers false without indexing, and
    // key 4097 fails the bound and answers false.
    return table_ && key <= MaxKey && table_->Flags[key - TColsRange::LowKey] != 0;
}

void TSmartColsRange::GetKeys(std::vector<std::uint32_t>& keys) const {
    keys.clear();
    for (std::uint32_t key = 0; key <= MaxKey; ++key)
        if (Contains(key)) keys.push_back(key);
}

bool TSmartColsRange::IsEmpty() const {
    return !table_ || std::all_of(table_->Flags.get(), table_->Flags.get() + TColsRange::FlagCount,
                                  [](std::uint8_t flag) { return flag == 0; });
}

void TSmartColsRange::Reset() {
    if (!table_) return;
    table_.reset();
    // Allocating again, rather than zeroing the flags, lets TRetrieveColsRange put its key 0 back.
    Allocate();
}

void TSmartColsRange::Add(std::uint32_t key) {
    if (!table_) Allocate();
    if (key <= MaxKey) table_->Flags[key - TColsRange::LowKey] = 1;
}

void TSmartColsRange::Remove(std::uint32_t key) {
    if (!table_) Allocate();
    if (key <= MaxKey) table_->Flags[key - TColsRange::LowKey] = 0;
}

void TSmartColsRange::Merge(const TSmartColsRange& other) {
    if (!other.table_) return;
    if (!table_) Allocate();
    // Flags are only ever set here, so the result is the union of both sets. A set without a table
    // adds nothing and leaves this one unbuilt.
    for (std::int32_t i = 0; i < TColsRange::FlagCount; ++i)
        if (other.table_->Flags[i]) table_->Flags[i] = 1;
}

void TRetrieveColsRange::Allocate() {
    TSmartColsRange::Allocate();
    table_->Flags[0] = 1;
}

} // namespace kembrel
