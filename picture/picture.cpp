/*
 * Implements the in-memory picture: one heap block holding a copy of the bitmap header, then the
 * palette, then rows padded to 32-bit words, plus optional one-byte-per-pixel alpha and selection
 * planes and a list of owned further frames. Create sizes and allocates that block, and every
 * pixel or palette address is worked out from the header fields it stores. Copy, Transfer and
 * Ghost move a whole picture between objects as, respectively, a deep copy, a move of ownership,
 * or a borrowed view. A ghost points at another picture's memory and never frees it, so that
 * source must outlive it. Transforms build a temporary with PrepareResult and then move it into
 * place with HandOver.
 */
#include "picture/picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

constexpr uint32_t kHeaderSize = sizeof(win::BITMAPINFOHEADER);
constexpr int kDefaultDpi = 96;

bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

int32_t pixelsPerMetre(int dpi) {
    // Rounds to the nearest whole number: 96 dpi gives 96 * 10000 / 254 = 3779.53, stored as 3780.
    return static_cast<int32_t>(std::floor(dpi * 10000.0 / 254 + 0.5));
}

// Only 1, 4, 8 and 24 bits are ever stored: 2 becomes 4, and 16 or 32 become 24.
int roundedBitCount(int bitCount) {
    if (bitCount <= 1) return 1;
    if (bitCount <= 4) return 4;
    if (bitCount <= 8) return 8;
    return 24;
}

// A photograph's pixel block is written once from end to end just after it is allocated; backed
// by 4 KB pages that costs one page fault each. Huge pages, where the system grants them on
// request, cut that to one fault per 2 MB. Only the whole huge pages inside the block are asked
// for, so memory outside it is never touched.
void adviseHugePages(void* block, size_t size) {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    // Blocks under four huge pages (8 MB) are left alone. For larger ones, begin rounds the start
    // up to a 2 MB boundary and end rounds the end down, so only whole pages lying fully inside
    // the block are advised.
    if (size < 4 * kHugePage) return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Number of set bits among the lowest 16 bits of a mask.
int bitsIn16(uint32_t mask) {
    return __builtin_popcount(mask & 0xFFFF);
}

} // namespace

// A COLORREF keeps red in its low byte and blue in its third; the quad stores blue first, so the
// bytes are swapped into place here.
PictureColour ColorrefToQuad(win::COLORREF colour) {
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour), 0};
}

int CompareGrey(const PictureColour& a, const PictureColour& b) {
    auto grey = [](const PictureColour& c) {
        // The weights add up to 1024, so the shift keeps the range: white (255, 255, 255) has grey
        // 255.
        return (c.rgbBlue * 117 + c.rgbGreen * 601 + c.rgbRed * 306) >> 10;
    };
    return grey(a) - grey(b);
}

CPicture::CPicture(int formatId) {
    Initialise(formatId);
}

CPicture::CPicture(const char* fileName, int formatId) {
    Initialise(formatId);
    LoadFile(fileName, formatId);
}

CPicture::CPicture(int width, int height, int bitCount, int formatId) {
    Initialise(formatId);
    Create(width, height, bitCount, formatId);
}

CPicture::CPicture(const CPicture& source, bool copyPixels, bool copySelection, bool copyAlpha) {
    Initialise(static_cast<int>(source.FormatId()));
    Copy(source, copyPixels, copySelection, copyAlpha);
}

CPicture::~CPicture() {
    FreeFrames();
    FreeData();
}

// Called before any other set-up by every constructor. A transparent index of -1 means no
// transparency, since IsTransparent tests for zero or more.
void CPicture::Initialise(int formatId) {
    dib_ = nullptr;
    ghostSource_ = nullptr;
    selection_ = nullptr;
    alpha_ = nullptr;
    frames_.clear();
    header_ = {};
    info_ = {};
    info_.formatId = static_cast<uint32_t>(formatId);
    info_.jpegQuality = 90.0f;
    info_.alphaMaximum = 255;
    info_.transparentIndex = -1;
    info_.enabled = true;
    info_.littleEndianHost = hostIsLittleEndian();
    SetXResolution(kDefaultDpi);
    SetYResolution(kDefaultDpi);
}

bool CPicture::FreeData() {
    // A ghost owns none of its pointers, so it refuses to free them. For that reason the
    // destructor also frees nothing on a ghost.
    if (ghostSource_ != nullptr) return false;
    std::free(selection_);
    std::free(alpha_);
    std::free(dib_);
    selection_ = nullptr;
    alpha_ = nullptr;
    dib_ = nullptr;
    return true;
}

bool CPicture::FreeFrames() {
    if (ghostSource_ != nullptr) return false;
    for (CPicture* frame : frames_)
        delete frame;
    frames_.clear();
    info_.frameCount = 0;
    return true;
}

bool CPicture::ResetFrames(int count) {
    if (!FreeFrames()) return false;
    // A count below zero gives an empty list.
    frames_.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    info_.frameCount = count;
    return true;
}

bool CPicture::SetFrame(int index, std::unique_ptr<CPicture> frame) {
    if (ghostSource_ != nullptr || index < 0 || static_cast<size_t>(index) >= frames_.size())
        return false;
    // Any frame already in the slot is deleted, because the list owns its frames.
    delete frames_[static_cast<size_t>(index)];
    frames_[static_cast<size_t>(index)] = frame.release();
    return true;
}

uint8_t* CPicture::Create(int width, int height, int bitCount, int formatId) {
    // A ghost cannot be given new pixels: Create fails at once while ghostSource_ is set.
    if (!FreeData()) return nullptr;
    if (width == 0 || height == 0) {
        SetLastError("CPicture::Create : width and height must be greater than zero");
        return nullptr;
    }
    const int bits = roundedBitCount(bitCount);
    const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    // The limit holds for the block really allocated: rows padded to whole 32-bit words, and the
    // palette. Counting bare pixel bits let a one-pixel-wide 1-bit picture take four times the
    // limit. Negative sizes read as unsigned are huge and are refused here too.
    const uint64_t stride =
        ((static_cast<uint64_t>(static_cast<uint32_t>(width)) * bits + 31) / 32) * 4;
    const uint64_t allocated = stride * static_cast<uint32_t>(height) + uint64_t{colours} * 4;
    // Zero sizes were already refused above with their own message, so only negative or oversized
    // requests reach this text.
    if (width < 0 || height < 0 || allocated > kMaxPixelBytes) {
        SetLastError("PICTURE_MAX_MEMORY exceeded");
        return nullptr;
    }
    info_.rowStride = static_cast<uint32_t>(stride);
    info_.formatId = static_cast<uint32_t>(formatId);
    header_.biSize = kHeaderSize;
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biPlanes = 1;
    header_.biBitCount = static_cast<uint16_t>(bits);
    header_.biCompression = win::BI_RGB;
    header_.biSizeImage = info_.rowStride * static_cast<uint32_t>(height);
    header_.biClrUsed = colours;
    header_.biClrImportant = 0;
    // Rows are zero-filled too: a reader that stops early must not expose old heap contents.
    dib_ = static_cast<uint8_t*>(std::calloc(GetByteSize(), 1));
    if (dib_ == nullptr) {
        SetLastError("CPicture::Create can't allocate memory");
        return nullptr;
    }
    adviseHugePages(dib_, GetByteSize());
    // The header is copied to the front of the block, so the block alone describes the bitmap; the
    // resolution setters keep that copy in step.
    std::memcpy(dib_, &header_, kHeaderSize);
    return dib_;
}

void CPicture::Copy(const CPicture& source, bool copyPixels, bool copySelection, bool copyAlpha) {
    if (source.ghostSource_ != nullptr) {
        // A copy of a ghost becomes another ghost of that ghost, sharing the same memory, rather
        // than a deep copy.
        Ghost(&source);
        return;
    }
    if (!FreeData()) return;
    info_ = source.info_;
    header_ = source.header_;
    if (source.dib_ == nullptr) return;
    // Info and header are copied first so that settings survive even with no pixels. Create then
    // rewrites the stride, format and header from the source's size.
    if (Create(source.GetWidth(), source.GetHeight(), source.BitCount(),
               static_cast<int>(source.FormatId())) == nullptr)
        return;
    if (copyPixels) {
        std::memcpy(dib_, source.dib_, GetByteSize());
    } else {
        // Without pixels the new block keeps calloc's zeros, and only the palette is carried
        // across.
        SetPaletteFromQuads(source.PaletteEntries(), static_cast<int>(source.ColoursUsed()));
    }
    const size_t planeSize = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
    if (copySelection && source.selection_ != nullptr) {
        std::free(selection_);
        selection_ = static_cast<uint8_t*>(std::malloc(planeSize));
        // If allocation fails the plane stays null; the copy does not report this.
        if (selection_ != nullptr) std::memcpy(selection_, source.selection_, planeSize);
    }
    if (copyAlpha && source.alpha_ != nullptr) {
        std::free(alpha_);
        alpha_ = static_cast<uint8_t*>(std::malloc(planeSize));
        if (alpha_ != nullptr) std::memcpy(alpha_, source.alpha_, planeSize);
    }
}

void CPicture::CopyInfo(const CPicture& source) {
    // Settings are taken only while this picture has no pixels, so a picture's rowStride never
    // comes to differ from its own block.
    if (dib_ == nullptr) info_ = source.info_;
}

bool CPicture::Transfer(CPicture& source, bool withFrames) {
    if (!FreeData()) return false;
    const int32_t sourceFrameCount = source.info_.frameCount;
    header_ = source.header_;
    info_ = source.info_;
    dib_ = source.dib_;
    selection_ = source.selection_;
    alpha_ = source.alpha_;
    source.header_ = {};
    source.info_ = {};
    source.dib_ = nullptr;
    source.selection_ = nullptr;
    source.alpha_ = nullptr;
    if (withFrames) {
        // FreeFrames zeroes frameCount, which is why the source's count was saved above and is
        // written back afterwards.
        FreeFrames();
        info_.frameCount = sourceFrameCount;
        frames_ = std::move(source.frames_);
        source.frames_.clear();
    }
    return true;
}

void CPicture::Ghost(const CPicture* source) {
    if (source == nullptr) return;
    FreeFrames();
    FreeData();
    header_ = source->header_;
    info_ = source->info_;
    dib_ = source->dib_;
    selection_ = source->selection_;
    alpha_ = source->alpha_;
    // The frame pointers are shared, not copied; the ghost flag below stops either this picture's
    // FreeFrames or its destructor from deleting them.
    frames_ = source->frames_;
    ghostSource_ = source;
}

uint8_t* CPicture::RowAddress(uint32_t row) const {
    if (dib_ == nullptr) return nullptr;
    // Rows are counted in storage order, the bottom row first. Row 0 is accepted even when the
    // height is 0, and Clear relies on it to find the start of the pixels.
    if (row != 0 && row >= static_cast<uint32_t>(header_.biHeight)) return nullptr;
    // The pixels follow the header and the palette inside the block.
    return dib_ + kHeaderSize + PaletteByteSize() + static_cast<size_t>(row) * info_.rowStride;
}

bool CPicture::PlaneFitsLimit() {
    // A plane holds a byte a pixel, eight times the rows of a 1-bit picture.
    const uint64_t size = static_cast<uint64_t>(static_cast<uint32_t>(GetWidth())) *
                          static_cast<uint32_t>(GetHeight());
    // Worked number: at 20000 x 20000 a plane needs 400,000,000 bytes, above the limit of
    // 268,435,456. The 1-bit pixels of that picture need only 2504 * 20000 = 50,080,000 bytes,
    // which Create accepts.
    if (size <= kMaxPixelBytes) return true;
    SetLastError("PICTURE_MAX_MEMORY exceeded");
    return false;
}

uint32_t CPicture::GetByteSize() const {
    return kHeaderSize + PaletteByteSize() + header_.biSizeImage;
}

bool CPicture::IsInside(int x, int y) const {
    return x >= 0 && x < header_.biWidth && y >= 0 && y < header_.biHeight;
}

void CPicture::Clear(uint8_t value) {
    if (dib_ == nullptr) return;
    // A 1-bit picture is filled with 255 for any value other than 0, which sets every pixel.
    if (BitCount() == 1 && value != 0) value = 255;
    // Multiplying by 17 repeats the nibble in both halves of each byte, so 3 becomes 0x33. At 8
    // and 24 bits the value is written to every byte as given.
    if (BitCount() == 4) value = static_cast<uint8_t>((value & 15) * 17);
    // The fill covers biSizeImage, which includes the padding at the end of each row.
    std::memset(RowAddress(0), value, header_.biSizeImage);
}

void CPicture::UnpackBitfields(const uint8_t* source, uint32_t redMask, uint32_t greenMask,
                               uint32_t blueMask, int bitCount) {
    // The caller's buffer must hold height rows of the source layout; bit counts other than 16 and
    // 32 write nothing.
    if (dib_ == nullptr || BitCount() != 24 || source == nullptr) return;
    const int width = GetWidth();
    const int height = GetHeight();
    if (bitCount == 16) {
        // Each channel is shifted by its own mask's position and width, so unusual masks give
        // sensible colours; for 5-5-5 and 5-6-5 this is the classic (value << 3) expansion.
        struct Channel {
            uint32_t mask;
            int shift;
            int width;
        };
        auto channel = [](uint32_t mask) {
            mask &= 0xFFFF;
            Channel c{mask, 0, bitsIn16(mask)};
            if (mask != 0) c.shift = __builtin_ctz(mask);
            return c;
        };
        const Channel red = channel(redMask), green = channel(greenMask), blue = channel(blueMask);
        auto expand = [](uint32_t w, const Channel& c) -> uint8_t {
            if (c.width == 0) return 0;
            const uint32_t v = (w & c.mask) >> c.shift;
            // Worked number: a red mask of 0x7C00 gives shift 10 and width 5, so a 5-bit value of
            // 31 becomes 31 << 3 = 248. A channel wider than 8 bits keeps its top 8 bits.
            return static_cast<uint8_t>(c.width >= 8 ? v >> (c.width - 8) : v << (8 - c.width));
        };
        // Source rows are two bytes a pixel rounded up to whole 32-bit words: a width of 3 gives
        // (4 / 2) * 4 = 8 bytes.
        const size_t sourceStride = static_cast<size_t>((width + 1) / 2) * 4;
        for (int y = height - 1; y >= 0; --y) {
            const uint8_t* in = source + sourceStride * y;
            uint8_t* out = RowAddress(static_cast<uint32_t>(y));
            for (int x = width - 1; x >= 0; --x) {
                const uint32_t w = in[2 * x] | (in[2 * x + 1] << 8);
                out[3 * x] = expand(w, blue);
                out[3 * x + 1] = expand(w, green);
                out[3 * x + 2] = expand(w, red);
            }
        }
    } else if (bitCount == 32) {
        // Finds the byte of the 32-bit pixel that holds a mask by counting how many of shifts 8,
        // 16 and 24 leave bits set: 0x00FF0000 gives 2, and 0xFF gives 0.
        auto bytePosition = [](uint32_t mask) {
            int position = 0;
            for (int shift = 8; shift <= 24; shift += 8)
                if ((mask >> shift) != 0) ++position;
            return position;
        };
        const int r = bytePosition(redMask), g = bytePosition(greenMask),
                  b = bytePosition(blueMask);
        const size_t sourceStride = static_cast<size_t>(width) * 4;
        for (int y = height - 1; y >= 0; --y) {
            const uint8_t* in = source + sourceStride * y;
            uint8_t* out = RowAddress(static_cast<uint32_t>(y));
            for (int x = width - 1; x >= 0; --x) {
                const uint8_t* p = in + 4 * x;
                const uint8_t blue = p[b], green = p[g], red = p[r];
                out[3 * x] = blue;
                out[3 * x + 1] = green;
                out[3 * x + 2] = red;
            }
        }
    }
}

bool CPicture::SetFormatId(int id) {
    if (id >= 1 && id <= 10) {
        info_.formatId = static_cast<uint32_t>(id);
        return true;
    }
    // An unknown id falls back to 0, IMAGE_ANY, and is reported as false.
    info_.formatId = 0;
    return false;
}

int CPicture::FormatIndex(int id) {
    return id >= 0 && id <= 10 ? id : 0;
}

uint32_t CPicture::CodecOption(int id) const {
    int index = FormatIndex(id);
    // An id of 0 or one outside the range selects this picture's own format. If that is also 0,
    // slot 0 is used.
    if (index == 0) index = FormatIndex(static_cast<int>(info_.formatId));
    return info_.codecOptions[index];
}

bool CPicture::SetCodecOption(uint32_t value, int id) {
    int index = FormatIndex(id);
    if (index == 0) index = FormatIndex(static_cast<int>(info_.formatId));
    info_.codecOptions[index] = value;
    return true;
}

void CPicture::SetTransparentIndex(int index) {
    // The comparison is made in 64 bits so that a negative index is not turned into a huge
    // unsigned value. With a 256-colour palette, 300 becomes 0, while -1 stays -1 and turns
    // transparency off.
    info_.transparentIndex = index < static_cast<int64_t>(header_.biClrUsed) ? index : 0;
}

PictureColour CPicture::TransparentColour() const {
    // Indexed pictures answer with the palette entry, so a stored transparent colour matters only
    // for pictures of 24 bits or when there is no index.
    if (BitCount() < 24 && info_.transparentIndex >= 0)
        return PaletteEntry(static_cast<uint8_t>(info_.transparentIndex));
    return info_.transparentColour;
}

void CPicture::SetTransparentColour(PictureColour colour) {
    colour.rgbReserved = 0;
    info_.transparentColour = colour;
}

void CPicture::SetXResolution(int dpi) {
    if (dpi <= 0) dpi = kDefaultDpi;
    info_.xResolution = dpi;
    header_.biXPelsPerMeter = pixelsPerMetre(dpi);
    // When pixels exist, the header copy at the front of the block is patched as well, so that it
    // agrees with header_.
    if (dib_ != nullptr)
        std::memcpy(dib_ + offsetof(win::BITMAPINFOHEADER, biXPelsPerMeter),
                    &header_.biXPelsPerMeter, 4);
}

void CPicture::SetYResolution(int dpi) {
    if (dpi <= 0) dpi = kDefaultDpi;
    info_.yResolution = dpi;
    header_.biYPelsPerMeter = pixelsPerMetre(dpi);
    if (dib_ != nullptr)
        std::memcpy(dib_ + offsetof(win::BITMAPINFOHEADER, biYPelsPerMeter),
                    &header_.biYPelsPerMeter, 4);
}

void CPicture::SetOffset(int x, int y) {
    info_.xOffset = x;
    info_.yOffset = y;
}

void CPicture::SetLastError(const char* message) {
    if (message == nullptr) return;
    // A longer message is cut off at 255 characters, and the terminator is always written.
    std::strncpy(info_.lastError, message, sizeof info_.lastError - 1);
    info_.lastError[sizeof info_.lastError - 1] = '\0';
}

uint16_t CPicture::HostShort(uint16_t value) const {
    // Swaps only on a big-endian host, converting between little-endian values and host order.
    // Because of this, applying it twice gives back the value it started from.
    return info_.littleEndianHost ? value : __builtin_bswap16(value);
}

uint32_t CPicture::HostLong(uint32_t value) const {
    return info_.littleEndianHost ? value : __builtin_bswap32(value);
}

void CPicture::HostHeader(win::BITMAPINFOHEADER& h) const {
    h.biSize = HostLong(h.biSize);
    h.biWidth = static_cast<int32_t>(HostLong(static_cast<uint32_t>(h.biWidth)));
    h.biHeight = static_cast<int32_t>(HostLong(static_cast<uint32_t>(h.biHeight)));
    h.biPlanes = HostShort(h.biPlanes);
    h.biBitCount = HostShort(h.biBitCount);
    h.biCompression = HostLong(h.biCompression);
    h.biSizeImage = HostLong(h.biSizeImage);
    h.biXPelsPerMeter = static_cast<int32_t>(HostLong(static_cast<uint32_t>(h.biXPelsPerMeter)));
    h.biYPelsPerMeter = static_cast<int32_t>(HostLong(static_cast<uint32_t>(h.biYPelsPerMeter)));
    h.biClrUsed = HostLong(h.biClrUsed);
    h.biClrImportant = HostLong(h.biClrImportant);
}

bool CPicture::PrepareResult(CPicture& result, int width, int height) const {
    // CopyInfo acts only while the result has no pixels, so it has to come before Create; Create
    // then sets the stride and format for the new size.
    result.CopyInfo(*this);
    if (result.Create(width, height, BitCount(), static_cast<int>(FormatId())) == nullptr)
        return false;
    // The header's pixels-per-metre travel with the resolution, or a saved result would lose it.
    result.SetXResolution(XResolution());
    result.SetYResolution(YResolution());
    result.SetPaletteFromQuads(PaletteEntries(), static_cast<int>(ColoursUsed()));
    // A failed alpha plane frees the result's block again, so the caller finds an invalid result
    // with this text.
    if (alpha_ != nullptr && !result.CreateAlphaPlane()) {
        result.SetLastError("CPicture::Create can't allocate memory");
        result.FreeData();
        return false;
    }
    return true;
}

bool CPicture::HandOver(CPicture& result, CPicture* target) {
    // In place, the picture keeps its own further frames; a target receives the result's.
    if (target == nullptr) return Transfer(result, false);
    // Transfer empties the result either way, so the temporary holds nothing once it has been
    // handed over.
    return target->Transfer(result, true);
}

float FloatPoint::Distance(const FloatPoint& other) const {
    const float dx = other.x - x, dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

FloatRect FloatRect::Intersection(const FloatRect& a, const FloatRect& b) {
    // The y axis points up, bottom below top. The overlap takes the larger left and bottom and the
    // smaller right and top.
    FloatRect r(a.left > b.left ? a.left : b.left, a.bottom > b.bottom ? a.bottom : b.bottom,
                a.right < b.right ? a.right : b.right, a.top < b.top ? a.top : b.top);
    // Rectangles that only touch are kept with zero width or height. Rectangles with no overlap
    // give an all-zero rectangle.
    if (r.left <= r.right && r.bottom <= r.top) return r;
    return {};
}
