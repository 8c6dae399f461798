// The system's fonts, found through fontconfig.
#pragma once

#include "platform/font_registry.h"

#include <string>
#include <vector>

namespace platform::fonts {

// The system's outline faces best matching the family, weight and slant, best first. Fontconfig
// maps missing families to substitutes (metric-compatible ones where it knows them, else its
// default), so the list is empty only when the system has no usable font at all. An empty
// family asks for the default sans face.
std::vector<FaceLocation> findSystemFaces(const std::string& family, int weight, bool italic);

} // namespace platform::fonts
