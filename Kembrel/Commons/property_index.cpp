/*
 * Keeps one metadata record per property key in a single process-wide table. Keys above MaxKey are
 * neither stored nor found.
 */
#include "Kembrel/Commons/property_index.h"

namespace kembrel {

TObjectPropertiesIndex& TObjectPropertiesIndex::Instance() {
    static TObjectPropertiesIndex index;
    return index;
}

const TObjectMetaProperty* TObjectPropertiesIndex::Register(std::uint16_t key,
                                                            std::int32_t typeCode,
                                                            const std::string& name,
                                                            const std::string& caption) {
    if (key > MaxKey) return nullptr;
    std::unique_ptr<TObjectMetaProperty>& entry = entries_[key];
    // The first registration of a key fixes its record; later calls return that record unchanged.
    if (!entry) entry.reset(new TObjectMetaProperty{typeCode, name, caption});
    return entry.get();
}

const TObjectMetaProperty* TObjectPropertiesIndex::GetMeta(std::uint16_t key) const {
    return key > MaxKey ? nullptr : entries_[key].get();
}

} // namespace kembrel
