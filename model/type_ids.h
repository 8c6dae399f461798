// The type ids of the model's data objects: the factory's argument and the first field of every
// object in a project stream, so they never change.
#pragma once

#include <cstdint>

enum ModelTypeId : std::uint16_t {
    TypeIdCharacter = 11,
    TypeIdTextLine = 12,
    TypeIdScriptProject = 13,
    TypeIdMountingPoint = 14,
    TypeIdGlyph = 15,
    TypeIdFontSize = 16,
    TypeIdFontFace = 17,
    TypeIdFontCatalogue = 18,
};
