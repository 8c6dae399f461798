/*
 * Keeps the program's version resource as a function-local static and answers string lookups by
 * exact path, giving an empty string for any path the table lacks.
 */
#include "appcommons/version_resource.h"

const VersionResource& ProgramVersionResource() {
    // Built once, on the first call; every later call returns the same object, so the reference
    // stays valid.
    static const VersionResource resource{
        {0x04E20415u},
        {
            {"\\StringFileInfo\\041504E2\\CompanyName", "Lettora developers"},
            {"\\StringFileInfo\\041504E2\\FileDescription", "Lettora"},
            {"\\StringFileInfo\\041504E2\\FileVersion", "2.1.0.15293"},
            {"\\StringFileInfo\\041504E2\\InternalName", "lettora.exe"},
            {"\\StringFileInfo\\041504E2\\LegalCopyright", "Copyright (C) Lettora developers"},
            {"\\StringFileInfo\\041504E2\\ProductName", "Lettora"},
            {"\\StringFileInfo\\041504E2\\ProductVersion", "2.1"},
        }};
    return resource;
}

std::string VerQueryValue(const VersionResource& resource, const std::string& path) {
    const auto found = resource.strings.find(path);
    // The match is on the whole path, byte for byte, so a path differing only in letter case is
    // not found.
    return found != resource.strings.end() ? found->second : std::string();
}
