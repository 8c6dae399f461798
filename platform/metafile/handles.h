// A loaded metafile and the process-wide table of metafile handles. The handles live apart from
// the drawing objects' table: their ids lie above 32 bits, where no drawing handle lies, so a
// metafile handle is never taken for a drawing object nor the other way round.
#pragma once

#include "platform/metafile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::metafile {

struct Metafile {
    enum class Format { Enhanced, Windows };
    Format format = Format::Enhanced;
    std::vector<uint8_t> bytes; // the records, checked when loaded
    win::ENHMETAHEADER header{};
    std::vector<win::PALETTEENTRY> palette;
    size_t objectSlots = 0;
    // Windows metafiles: the mapping they are played with and, for the scaled modes, the
    // picture's size in its units; the reference device's pixels per millimetre.
    int mapMode = win::MM_TEXT;
    win::SIZE extent = {0, 0};
    double pixelsPerMmX = 96 / 25.4;
    double pixelsPerMmY = 96 / 25.4;
};

win::HENHMETAFILE addMetafile(std::shared_ptr<const Metafile> metafile);
// The metafile of a live handle; null for a null, stale or foreign one.
std::shared_ptr<const Metafile> findMetafile(win::HENHMETAFILE handle);
bool removeMetafile(win::HENHMETAFILE handle);

} // namespace platform::metafile
