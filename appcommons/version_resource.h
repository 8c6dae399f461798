// The program's version resource, compiled in: its language and code-page pairs and its string
// values, looked up by the same paths as a Windows version resource.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct VersionResource {
    // Language in the low half, code page in the high half.
    std::vector<uint32_t> translations;
    // Keyed by the full path, "\StringFileInfo\041504E2\FileVersion".
    std::map<std::string, std::string> strings;
};

// Lettora's own: table "041504E2", FileVersion "2.1.0.15293", ProductVersion "2.1", ...
const VersionResource& ProgramVersionResource();

// The value at `path`, or "" when the resource lacks it.
std::string VerQueryValue(const VersionResource& resource, const std::string& path);
