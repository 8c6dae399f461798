// Bitmaps inside metafile records, copied out and checked before a drawing call reads them.
#pragma once

#include "platform/gdi_types.h"
#include "platform/metafile/bytes.h"

#include <cstdint>
#include <vector>

namespace platform::metafile {

// A device-independent bitmap copied out of a record into aligned memory, checked so that every
// row the drawing calls may read lies inside the copy.
struct Dib {
    std::vector<uint32_t> info; // BITMAPINFO with its colour table
    std::vector<uint32_t> bits;
    const win::BITMAPINFO* header() const {
        return reinterpret_cast<const win::BITMAPINFO*>(info.data());
    }
    // Rows, whichever their order.
    int height() const {
        const int h = header()->bmiHeader.biHeight;
        return h < 0 ? -h : h;
    }
};

// The header (with its colour table) and the pixel rows as two ranges; `rows` limits the rows
// the bits must hold to those a call reads.
bool readDib(const Bytes& info, const Bytes& bits, Dib& out, uint64_t rows = UINT64_MAX);
// The header, the colour table and the rows one after the other, as Windows metafiles hold them.
bool readPackedDib(const Bytes& data, Dib& out);

} // namespace platform::metafile
