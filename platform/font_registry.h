// Font files registered for this process only, found by family name before the system's fonts.
#pragma once

#include <optional>
#include <string>

namespace platform::fonts {

// Where a face lives: a file and the face's index in it.
struct FaceLocation {
    std::string path;
    long index = 0;
};

// Registers every face of the file; answers the number of faces (0 when it is not a font).
// A file already registered gains a reference and answers its faces again.
int registerFontFile(const std::string& path);
// Drops one reference; false when the file is not registered.
bool unregisterFontFile(const std::string& path);

// The registered face of that family (case-insensitive) closest to the weight and slant.
std::optional<FaceLocation> findRegisteredFace(const std::string& family, int weight, bool italic);

// Changes with every registration or removal, so that cached lookups can tell they are stale.
unsigned registrationGeneration();

} // namespace platform::fonts
