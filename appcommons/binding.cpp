#include "appcommons/binding.h"

namespace binding {

win::HMODULE load(const std::string& path, const char* loadFailure) {
    // A name without a directory would be searched for along the library path: only the
    // program's own copy is wanted.
    win::HMODULE module =
        path.find('/') != std::string::npos ? win::LoadLibraryA(path.c_str()) : nullptr;
    if (module == nullptr) throw Exception(loadFailure);
    return module;
}

void failMissing(win::HMODULE& module, const char* missingExport) {
    unload(module);
    throw Exception(missingExport);
}

void unload(win::HMODULE& module) {
    if (module != nullptr) win::FreeLibrary(module);
    module = nullptr;
}

} // namespace binding
