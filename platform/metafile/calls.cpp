// The metafile calls: loading, the header and palette, playing and deleting.
#include "platform/gdi.h"
#include "platform/metafile.h"
#include "platform/metafile/emf.h"
#include "platform/metafile/wmf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace platform::metafile;

namespace win {

namespace {

// The header an enhanced metafile made from Windows metafile bits would carry.
void describe(Metafile& m, HDC reference, int dpiX, int dpiY) {
    // Only the fields set here are written. The frame and bounds are set only for the scaled
    // modes.
    ENHMETAHEADER& h = m.header;
    h.iType = EMR_HEADER;
    h.nSize = sizeof(ENHMETAHEADER);
    h.dSignature = ENHMETA_SIGNATURE;
    h.nVersion = 0x10000;
    h.nBytes = static_cast<DWORD>(m.bytes.size());
    // One more than the object slots, since slot 0 stands for the metafile itself, capped to fit a
    // WORD.
    h.nHandles = static_cast<WORD>(std::min<size_t>(m.objectSlots + 1, 0xFFFF));
    h.szlDevice = {GetDeviceCaps(reference, HORZRES), GetDeviceCaps(reference, VERTRES)};
    h.szlMillimeters = {GetDeviceCaps(reference, HORZSIZE), GetDeviceCaps(reference, VERTSIZE)};
    if (m.mapMode == MM_ANISOTROPIC || m.mapMode == MM_ISOTROPIC) {
        // Negative extents give only proportions, so their magnitudes size the frame. The bounds
        // convert 0.01 mm to pixels: 2540 at 96 dpi gives 96.
        const LONG cx = std::abs(m.extent.cx), cy = std::abs(m.extent.cy);
        h.rclFrame = {0, 0, cx, cy};
        h.rclBounds = {0, 0, static_cast<LONG>(std::lround(cx * double(dpiX) / 2540)),
                       static_cast<LONG>(std::lround(cy * double(dpiY) / 2540))};
    }
}

} // namespace

HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference,
                                const METAFILEPICT* picture) {
    if (data == nullptr || picture == nullptr) return nullptr;
    const bool scaled = picture->mm == MM_ANISOTROPIC || picture->mm == MM_ISOTROPIC;
    if (!scaled && picture->mm != MM_TEXT) return nullptr;
    // INT32_MIN is refused so that std::abs in describe stays defined.
    if (scaled && (picture->xExt == 0 || picture->yExt == 0 || picture->xExt == INT32_MIN ||
                   picture->yExt == INT32_MIN))
        return nullptr;
    auto m = readWindows(data, size);
    if (!m) return nullptr;
    // A screen device context is fetched only when no reference is given, and released below on
    // every path.
    const HDC screen = reference == nullptr ? GetDC(nullptr) : nullptr;
    const HDC dc = reference == nullptr ? screen : reference;
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX > 0 && dpiY > 0) {
        m->mapMode = picture->mm;
        m->extent = {picture->xExt, picture->yExt};
        // For example, 96 dpi gives about 3.78 pixels per mm.
        m->pixelsPerMmX = dpiX / 25.4;
        m->pixelsPerMmY = dpiY / 25.4;
        describe(*m, dc, dpiX, dpiY);
    }
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // A reference that is not a device context answers no resolution.
    if (dpiX <= 0 || dpiY <= 0) return nullptr;
    // The metafile is registered and the handle it receives is answered.
    return addMetafile(std::move(m));
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
    auto m = readEnhanced(data, size);
    return m ? addMetafile(std::move(m)) : nullptr;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
    const auto m = findMetafile(metafile);
    if (!m) return 0;
    if (header == nullptr) return sizeof(ENHMETAHEADER);
    // For example, a size of 88 copies the first 88 bytes and answers 88.
    const UINT copied = std::min<UINT>(size, sizeof(ENHMETAHEADER));
    std::memcpy(header, &m->header, copied);
    return copied;
}

UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE metafile, UINT count, PALETTEENTRY* entries) {
    const auto m = findMetafile(metafile);
    if (!m) return 0;
    if (entries == nullptr) return static_cast<UINT>(m->palette.size());
    // For example, a request for 300 entries from a 16-entry palette copies and answers 16.
    const UINT copied = std::min<UINT>(count, static_cast<UINT>(m->palette.size()));
    std::memcpy(entries, m->palette.data(), copied * sizeof(PALETTEENTRY));
    return copied;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
    // Held for the whole play, so the records stay alive whatever the caller deletes.
    const auto m = findMetafile(metafile);
    if (!m || rect == nullptr) return FALSE;
    // Windows metafile bits loaded by SetWinMetaFileBits play through their own player.
    const bool played = m->format == Metafile::Format::Enhanced ? playEnhanced(*m, dc, *rect)
                                                                : playWindows(*m, dc, *rect);
    return played ? TRUE : FALSE;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    return removeMetafile(metafile) ? TRUE : FALSE;
}

} // namespace win
