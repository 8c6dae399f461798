// Windows metafiles (with the 22-byte placeable header) and enhanced metafiles, played onto a
// magenta canvas and read back as a bitmap picture. Writing is refused.
#pragma once

#include "picture/picture.h"
#include "platform/metafile.h"

#include <cstdint>

// The header in front of a placeable Windows metafile, as stored (little-endian).
struct PlaceableMetafileHeader {
    uint32_t key;
    uint16_t handle;
    int16_t left, top, right, bottom;
    uint16_t unitsPerInch;
    uint32_t reserved;
    uint16_t checksum;
};

// Reads a placeable Windows metafile from the stream's position; null when it is not one or its
// records cannot be converted. The header read is stored in `header`.
win::HENHMETAFILE LoadPlaceableMetafile(CPictureFile* stream, PlaceableMetafileHeader* header);
// Reads an enhanced metafile from the stream's position to its end; null when it is not one.
win::HENHMETAFILE LoadEnhancedMetafile(CPictureFile* stream, win::ENHMETAHEADER* header);

class CPictureWMF : public CPicture {
public:
    CPictureWMF() : CPicture(IMAGE_WMF) {}
    ~CPictureWMF() override;

    // A non-zero forced size replaces the metafile's own size in that direction.
    bool Decode(CPictureFile* stream, int forcedWidth = 0, int forcedHeight = 0);
    bool Encode(CPictureFile* stream);
};
