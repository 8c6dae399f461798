// Windows metafiles: the 18-byte header and record chain checked when loaded, and the records
// played with the mapping the metafile was wrapped with.
#pragma once

#include "platform/metafile/handles.h"

namespace platform::metafile {

// Null when the header or the chain of records is malformed; the caller sets the mapping.
std::shared_ptr<Metafile> readWindows(const uint8_t* data, size_t size);
bool playWindows(const Metafile& metafile, win::HDC dc, const win::RECT& rect);

} // namespace platform::metafile
