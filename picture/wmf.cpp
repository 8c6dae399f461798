/*
 * Turns a metafile stream into a bitmap picture. Decode first tries a placeable Windows metafile,
 * which LoadPlaceableMetafile checks and converts to an enhanced metafile scaled by the screen's
 * resolution. Failing that, it rewinds and lets LoadEnhancedMetafile take the rest of the stream.
 * The pixel size comes from the placeable rectangle or the enhanced bounds, unless a forced size
 * replaces it. The metafile is then played onto a Canvas filled with kCanvasColour, with its
 * palette selected by MetafilePalette, and the bits are copied into the picture; the helper
 * classes release their GDI objects when their scope ends.
 */
#include "picture/wmf.h"

#include "picture/context_bitmap.h"
#include "picture/streams.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Bytes in the placeable header and in the standard metafile header that follows it.
constexpr size_t kPlaceableSize = 22;
constexpr size_t kMetafileHeaderSize = 18;
// Units per inch above this are refused, as is zero, which would divide the extents by zero.
constexpr uint16_t kMaxUnitsPerInch = 2540;
// The conversion keeps the extents' proportions; they are scaled up for precision, but no
// further than GDI's 16-bit logical space allows.
constexpr int64_t kExtentLimit = 6553;
// Whatever the metafile leaves unpainted keeps this colour, which the picture then names as its
// transparent colour.
constexpr win::COLORREF kCanvasColour = 0xFF00FF;
// Beyond this size a screen-compatible bitmap is not to be relied on; a DIB section is used.
constexpr int kLargestCompatibleSide = 2047;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(le16(p)) | (static_cast<uint32_t>(le16(p + 2)) << 16);
}

struct MetafileDeleter {
    void operator()(win::HENHMETAFILE metafile) const { win::DeleteEnhMetaFile(metafile); }
};
// Deletes the metafile exactly once, on whichever path the reader leaves.
using MetafileOwner = std::unique_ptr<win::HENHMETAFILE__, MetafileDeleter>;

// Holds the screen's device context for one scope and releases it on every exit path.
class ScreenDC {
public:
    ScreenDC() : dc_(win::GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_ != nullptr) win::ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    win::HDC get() const { return dc_; }

private:
    win::HDC dc_;
};

// Reads `size` bytes from the stream's position into a new buffer; null on a short read or when
// the memory cannot be had.
std::unique_ptr<uint8_t[]> readBytes(CPictureFile* stream, size_t size) {
    // A zero size still allocates one byte, so a successful empty read is not mistaken for a
    // failed allocation.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (buffer == nullptr || stream->Read(buffer.get(), 1, size) != size) return nullptr;
    return buffer;
}

// The drawing surface: a bitmap and a memory context compatible with the screen, or for large
// canvases an off-screen DIB section that owns its own context.
class Canvas {
public:
    // Sides above kLargestCompatibleSide use a 24-bit CContextBitmap that supplies both handles;
    // Decode checks both handles for null before drawing.
    Canvas(win::HDC screen, int width, int height) {
        if (width > kLargestCompatibleSide || height > kLargestCompatibleSide) {
            large_ = std::make_unique<CContextBitmap>(screen, width, height, 24);
            bitmap_ = large_->GetBitmap();
            dc_ = large_->GetMemDC();
        } else {
            bitmap_ = win::CreateCompatibleBitmap(screen, width, height);
            dc_ = win::CreateCompatibleDC(screen);
        }
    }
    ~Canvas() {
        // The CContextBitmap owns the large canvas's handles, so only the compatible pair is
        // deleted here.
        if (large_ != nullptr) return;
        if (dc_ != nullptr) win::DeleteDC(dc_);
        if (bitmap_ != nullptr) win::DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    win::HDC dc() const { return dc_; }
    win::HBITMAP bitmap() const { return bitmap_; }

private:
    std::unique_ptr<CContextBitmap> large_;
    win::HBITMAP bitmap_ = nullptr;
    win::HDC dc_ = nullptr;
};

// Selects the metafile's palette into the context for the play and takes it out afterwards.
class MetafilePalette {
public:
    MetafilePalette(win::HDC dc, win::HENHMETAFILE metafile) : dc_(dc) {
        // The count is capped at what the palette's 16-bit entry count holds; a metafile without
        // palette entries leaves the context untouched.
        const win::UINT entries = std::min<win::UINT>(
            win::GetEnhMetaFilePaletteEntries(metafile, 0, nullptr), UINT16_MAX);
        if (entries == 0) return;
        auto* block = static_cast<win::LOGPALETTE*>(
            std::calloc(1, sizeof(win::LOGPALETTE) + (entries - 1) * sizeof(win::PALETTEENTRY)));
        if (block == nullptr) {
            // Only a failed allocation counts as failure; when CreatePalette fails, the metafile
            // is simply played without a palette.
            failed_ = true;
            return;
        }
        block->palVersion = 0x300;
        block->palNumEntries = static_cast<win::WORD>(entries);
        win::GetEnhMetaFilePaletteEntries(metafile, entries, block->palPalEntry);
        palette_ = win::CreatePalette(block);
        std::free(block);
        if (palette_ == nullptr) return;
        previous_ = win::SelectPalette(dc_, palette_, win::FALSE);
        win::RealizePalette(dc_);
    }
    ~MetafilePalette() {
        if (palette_ == nullptr) return;
        if (previous_ != nullptr) win::SelectPalette(dc_, previous_, win::FALSE);
        win::DeleteObject(palette_);
    }
    MetafilePalette(const MetafilePalette&) = delete;
    MetafilePalette& operator=(const MetafilePalette&) = delete;
    bool failed() const { return failed_; }

private:
    win::HDC dc_;
    win::HPALETTE palette_ = nullptr;
    win::HPALETTE previous_ = nullptr;
    bool failed_ = false;
};

} // namespace

win::HENHMETAFILE LoadPlaceableMetafile(CPictureFile* stream, PlaceableMetafileHeader* header) {
    if (stream == nullptr || header == nullptr) return nullptr;
    const int64_t start = stream->Tell();
    const int64_t streamSize = stream->Size();
    uint8_t bytes[kPlaceableSize];
    if (start < 0 || stream->Read(bytes, 1, kPlaceableSize) != kPlaceableSize) return nullptr;
    header->key = le32(bytes);
    header->handle = le16(bytes + 4);
    header->left = static_cast<int16_t>(le16(bytes + 6));
    header->top = static_cast<int16_t>(le16(bytes + 8));
    header->right = static_cast<int16_t>(le16(bytes + 10));
    header->bottom = static_cast<int16_t>(le16(bytes + 12));
    header->unitsPerInch = le16(bytes + 14);
    header->reserved = le32(bytes + 16);
    header->checksum = le16(bytes + 20);
    // The checksum is the XOR of the ten 16-bit words before it.
    uint16_t checksum = 0;
    for (size_t offset = 0; offset < 20; offset += 2)
        checksum ^= le16(bytes + offset);
    if (header->key != kPlaceableKey || header->checksum != checksum || header->unitsPerInch == 0 ||
        header->unitsPerInch > kMaxUnitsPerInch)
        return nullptr;

    uint8_t metaHeader[kMetafileHeaderSize];
    if (stream->Read(metaHeader, 1, kMetafileHeaderSize) != kMetafileHeaderSize) return nullptr;
    const uint16_t type = le16(metaHeader);
    // Only the two metafile header type values are accepted.
    if (type != 1 && type != 2) return nullptr;
    // The record data starts with the metafile header; its size in words can claim up to 8 GB.
    const uint64_t dataSize = static_cast<uint64_t>(le32(metaHeader + 6)) * 2;
    // Bytes left after the placeable header. Example: a 100-byte stream read from offset 0 leaves
    // 78, so a header claiming 40 words (80 bytes) is refused.
    const int64_t available = streamSize - start - static_cast<int64_t>(kPlaceableSize);
    if (available < 0 || dataSize > static_cast<uint64_t>(available)) return nullptr;
    // Rewinds past the placeable header only, so the 18-byte header already read is read again as
    // the start of the record data.
    if (!stream->Seek(static_cast<int32_t>(start + kPlaceableSize), 0)) return nullptr;
    const std::unique_ptr<uint8_t[]> data = readBytes(stream, dataSize);
    if (data == nullptr) return nullptr;

    const ScreenDC screen;
    const int64_t ppiX = win::GetDeviceCaps(screen.get(), win::LOGPIXELSX);
    const int64_t ppiY = win::GetDeviceCaps(screen.get(), win::LOGPIXELSY);
    // Extents in screen pixels. Example: a frame 1440 by 720 units at 1440 units per inch on a
    // 96-dpi screen gives 96 by 48; the loop makes 960 by 480, then 9600 by 4800, and stops
    // because 9600 exceeds kExtentLimit.
    int64_t xExtent = ppiX * (header->right - header->left) / header->unitsPerInch;
    int64_t yExtent = (header->bottom - header->top) * ppiY / header->unitsPerInch;
    while (xExtent >= 1 && xExtent <= kExtentLimit && yExtent >= 1 && yExtent <= kExtentLimit) {
        xExtent *= 10;
        yExtent *= 10;
    }
    win::METAFILEPICT picture{win::MM_ANISOTROPIC, static_cast<win::LONG>(xExtent),
                              static_cast<win::LONG>(yExtent), nullptr};
    const auto size = static_cast<win::UINT>(dataSize);
    win::HENHMETAFILE metafile = win::SetWinMetaFileBits(size, data.get(), screen.get(), &picture);
    // If conversion with the anisotropic mapping fails, it is retried once in MM_TEXT mode with
    // the same extents.
    if (metafile == nullptr) {
        picture.mm = win::MM_TEXT;
        metafile = win::SetWinMetaFileBits(size, data.get(), screen.get(), &picture);
    }
    return metafile;
}

win::HENHMETAFILE LoadEnhancedMetafile(CPictureFile* stream, win::ENHMETAHEADER* header) {
    if (stream == nullptr || header == nullptr) return nullptr;
    // Only the bytes from here on belong to the metafile.
    const int64_t size = static_cast<int64_t>(stream->Size()) - stream->Tell();
    if (size <= 0) return nullptr;
    std::unique_ptr<uint8_t[]> data = readBytes(stream, static_cast<size_t>(size));
    if (data == nullptr) return nullptr;
    win::HENHMETAFILE metafile = win::SetEnhMetaFileBits(static_cast<win::UINT>(size), data.get());
    data.reset();
    if (metafile == nullptr) return nullptr;
    // The handle has no owner yet, so it is deleted here when its header cannot be read.
    if (win::GetEnhMetaFileHeader(metafile, sizeof *header, header) == 0) {
        win::DeleteEnhMetaFile(metafile);
        return nullptr;
    }
    return metafile;
}

CPictureWMF::~CPictureWMF() = default;

bool CPictureWMF::Decode(CPictureFile* stream, int forcedWidth, int forcedHeight) {
    if (stream == nullptr) return false;
    auto fail = [this](const char* message) {
        SetLastError(message);
        return false;
    };
    // Kept so the enhanced attempt rereads from the same byte after the placeable attempt has
    // consumed some of the stream.
    const int32_t start = stream->Tell();
    int64_t width = 0, height = 0;
    PlaceableMetafileHeader placeable{};
    MetafileOwner metafile(LoadPlaceableMetafile(stream, &placeable));
    if (metafile != nullptr) {
        const ScreenDC screen;
        // Pixels from the placeable rectangle at the screen's resolution: 2880 units at 1440 per
        // inch on a 96-dpi screen gives 192.
        width = int64_t{placeable.right - placeable.left} *
                win::GetDeviceCaps(screen.get(), win::LOGPIXELSX) / placeable.unitsPerInch;
        height = int64_t{placeable.bottom - placeable.top} *
                 win::GetDeviceCaps(screen.get(), win::LOGPIXELSY) / placeable.unitsPerInch;
    } else {
        stream->Seek(start, 0);
        win::ENHMETAHEADER header{};
        metafile.reset(LoadEnhancedMetafile(stream, &header));
        if (metafile == nullptr) return fail("corrupted WMF");
        width = int64_t{header.rclBounds.right} - header.rclBounds.left;
        height = int64_t{header.rclBounds.bottom} - header.rclBounds.top;
    }

    // A size query is answered like every other reader answers it, without drawing.
    if (Escape() != 0 && Escape() != -1) return fail("Cancelled");
    // Reversed bounds are as empty as zero ones: there is nothing to draw on.
    if (width <= 0 || height <= 0) return fail("empty WMF");
    // Each forced dimension replaces only its own direction; a negative forced value fails the
    // next check.
    if (forcedWidth != 0) width = forcedWidth;
    if (forcedHeight != 0) height = forcedHeight;
    if (width <= 0 || height <= 0) return fail("empty WMF");
    if (width > INT32_MAX || height > INT32_MAX) return fail("PICTURE_MAX_MEMORY exceeded");
    // A value of -1 asks only for the size, which is stored without any drawing.
    if (Escape() == -1) {
        StoreSize(static_cast<int>(width), static_cast<int>(height));
        SetFormatId(IMAGE_WMF);
        return true;
    }

    const ScreenDC screen;
    // The picture's memory limit holds for the surface too, so huge bounds fail before anything
    // of their size is allocated.
    const int screenBits = win::GetDeviceCaps(screen.get(), win::BITSPIXEL);
    // Screens deeper than 8 bits count as 24-bit. The 128-bit product cannot overflow for two
    // 32-bit sides; 10000 by 10000 at 24 bits is 300,000,000 bytes.
    const int pictureBits = screenBits > 8 ? 24 : screenBits;
    const auto pixelBits = static_cast<unsigned __int128>(width) * static_cast<uint64_t>(height) *
                           static_cast<unsigned>(pictureBits);
    if (pixelBits / 8 > kMaxPixelBytes) return fail("PICTURE_MAX_MEMORY exceeded");
    const int cx = static_cast<int>(width), cy = static_cast<int>(height);

    const Canvas canvas(screen.get(), cx, cy);
    if (canvas.dc() == nullptr || canvas.bitmap() == nullptr) return false;
    const win::HDC dc = canvas.dc();
    const int bitCount = win::GetDeviceCaps(dc, win::BITSPIXEL);
    const win::RECT area = {0, 0, cx, cy};
    const win::HGDIOBJ previousBitmap = win::SelectObject(dc, canvas.bitmap());
    const win::COLORREF previousBackground = win::SetBkColor(dc, kCanvasColour);
    // An opaque text call with an empty string fills the rectangle with the background colour, so
    // the whole canvas starts as kCanvasColour.
    win::ExtTextOutA(dc, 0, 0, win::ETO_OPAQUE, &area, "", 0, nullptr);
    win::SetBkColor(dc, previousBackground);
    {
        // The palette is selected only for the play, and its scope closes before the bitmap is
        // taken out of the context.
        const MetafilePalette palette(dc, metafile.get());
        if (palette.failed()) {
            win::SelectObject(dc, previousBitmap);
            return fail("Cancelled");
        }
        win::PlayEnhMetaFile(dc, metafile.get(), &area);
    }
    // The bitmap is deselected before GetDIBits, which requires a bitmap that is not selected into
    // any context.
    win::SelectObject(dc, previousBitmap);
    metafile.reset();

    // A non-zero Escape value here stops the read before the picture memory is allocated.
    if (Escape() != 0) return fail("Cancelled");
    if (Create(cx, cy, bitCount, IMAGE_WMF) == nullptr) return false;
    // At 24 bits each pixel keeps the exact RGB of the canvas colour, so unpainted pixels match
    // the transparent colour.
    if (bitCount == 24) SetTransparentColour(ColorrefToQuad(kCanvasColour));
    // Copies all cy rows in the picture's own DIB format; a zero line count from GetDIBits means
    // failure.
    return win::GetDIBits(dc, canvas.bitmap(), 0, static_cast<win::UINT>(cy), RowAddress(0),
                          reinterpret_cast<win::BITMAPINFO*>(Dib()), win::DIB_RGB_COLORS) != 0;
}

bool CPictureWMF::Encode(CPictureFile* stream) {
    // Always refuses; the error message is set only when the stream is non-null.
    if (stream == nullptr) return false;
    SetLastError("Save WMF not supported");
    return false;
}
