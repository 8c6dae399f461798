/*
 * Keeps each hook in a function-local static built on first use, so a hook set during any
 * translation unit's start-up finds its slot ready. Until a hook is set, the queries fall back to
 * no object and to true.
 */
#include "Kembrel/Commons/data_object_hooks.h"

namespace kembrel {

namespace {

DataObjectFactory& factorySlot() {
    static DataObjectFactory factory;
    return factory;
}

FileVersionHook& versionSlot() {
    static FileVersionHook hook;
    return hook;
}

} // namespace

void SetDataObjectFactory(DataObjectFactory factory) {
    factorySlot() = std::move(factory);
}

void SetFileVersionHook(FileVersionHook hook) {
    versionSlot() = std::move(hook);
}

TBasicDataObject* CreateDataObject(std::uint16_t typeId, bool withoutChildren) {
    const DataObjectFactory& factory = factorySlot();
    return factory ? factory(typeId, withoutChildren) : nullptr;
}

bool IsPropertyInFileVersion(const std::string& name, const std::string& versionSign) {
    const FileVersionHook& hook = versionSlot();
    return hook ? hook(name, versionSign) : true;
}

} // namespace kembrel
