// Enhanced metafiles: the header and record chain checked when loaded, and the records played.
#pragma once

#include "platform/metafile/handles.h"

namespace platform::metafile {

// Null when the header or the chain of records is malformed.
std::shared_ptr<Metafile> readEnhanced(const uint8_t* data, size_t size);
// Plays the records with the picture frame mapped onto `rect`; false when the device context
// cannot be used or a record could not be played.
bool playEnhanced(const Metafile& metafile, win::HDC dc, const win::RECT& rect);

} // namespace platform::metafile
