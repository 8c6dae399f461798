// What the program supplies to the framework: the factory that builds a data object for a type
// id, and the question whether a stream of a given version carries a named element. Until they
// are set, the factory builds nothing and every element counts as present.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kembrel {

class TBasicDataObject;

// The new object has no parent; with `withoutChildren` it is built without its child lists.
using DataObjectFactory =
    std::function<TBasicDataObject*(std::uint16_t typeId, bool withoutChildren)>;
using FileVersionHook =
    std::function<bool(const std::string& name, const std::string& versionSign)>;

void SetDataObjectFactory(DataObjectFactory factory);
void SetFileVersionHook(FileVersionHook hook);

TBasicDataObject* CreateDataObject(std::uint16_t typeId, bool withoutChildren);
bool IsPropertyInFileVersion(const std::string& name, const std::string& versionSign);

} // namespace kembrel
