// Single pixels, the palette, the alpha plane and the selection plane of a picture.
#include "picture/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Byte offset of (x, y) in an alpha or selection plane, which packs width bytes per row with no
// padding. For example, width 10 and point (3, 2) give 23. It is computed in size_t, so large
// planes do not overflow int.
size_t planeOffset(int width, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// Compares all four bytes, so to NearestPaletteIndex's cache two colours that differ only in
// rgbReserved count as different colours.
bool sameColour(const PictureColour& a, const PictureColour& b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

} // namespace

// ---- pixels ----

uint8_t CPicture::IndexAt(int x, int y) const {
    // Gives 0 when there are no pixels or when the depth is not indexed.
    if (dib_ == nullptr || !IsIndexed()) return 0;
    // Outside the picture, the transparent index answers when it is set. Otherwise the first byte
    // of row 0 answers, which at 8 bits is the index of that row's pixel 0.
    if (!IsInside(x, y)) {
        if (info_.transparentIndex >= 0) return static_cast<uint8_t>(info_.transparentIndex);
        return *RowAddress(0);
    }
    return IndexAtUnchecked(x, y);
}

// Reads packed indexes with no bounds checks, so callers must pass a point inside. At 4 bits an
// even x sits in the high nibble, and x = 5 reads row[2] & 15. At 1 bit the leftmost pixel is the
// top bit, and x = 10 reads bit 5 of row[1]. Other depths give 0.
uint8_t CPicture::IndexAtUnchecked(int x, int y) const {
    const uint8_t* row = RowAddress(static_cast<uint32_t>(y));
    switch (BitCount()) {
    case 8:
        return row[x];
    case 4:
        return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default:
        return 0;
    }
}

PictureColour CPicture::ColourAt(int x, int y, bool alpha) const {
    // Outside the picture or with no pixels: with no transparent index, an existing picture
    // answers with its colour at (0, 0). With a transparent index, depths below 24 give that
    // palette entry, and truecolour gives the stored transparent colour.
    if (dib_ == nullptr || !IsInside(x, y)) {
        if (info_.transparentIndex < 0) {
            if (dib_ != nullptr) return ColourAt(0, 0, alpha);
            return info_.transparentColour;
        }
        if (BitCount() < 24) return PaletteEntry(static_cast<uint8_t>(info_.transparentIndex));
        return info_.transparentColour;
    }
    PictureColour c = ColourAtUnchecked(x, y, false);
    // Truecolour pixels carry no alpha byte, so the transparent colour's reserved byte stands in.
    // When asked, the alpha plane overrides it below.
    if (!IsIndexed()) c.rgbReserved = info_.transparentColour.rgbReserved;
    if (alpha && alpha_ != nullptr) c.rgbReserved = AlphaAtUnchecked(x, y);
    return c;
}

// Indexed pixels go through the palette. 24-bit rows hold 3 bytes per pixel in blue, green, red
// order, which maps straight onto PictureColour's field order. There are no bounds checks.
PictureColour CPicture::ColourAtUnchecked(int x, int y, bool alpha) const {
    PictureColour c;
    if (IsIndexed()) {
        c = PaletteEntry(IndexAtUnchecked(x, y));
    } else {
        const uint8_t* p = RowAddress(static_cast<uint32_t>(y)) + 3 * x;
        c = {p[0], p[1], p[2], 0};
    }
    if (alpha && alpha_ != nullptr) c.rgbReserved = AlphaAtUnchecked(x, y);
    return c;
}

// Points outside, non-indexed pictures and pictures with no pixels are ignored without an error.
void CPicture::SetIndexAt(int x, int y, uint8_t index) {
    if (dib_ == nullptr || !IsIndexed() || !IsInside(x, y)) return;
    SetIndexAtUnchecked(x, y, index);
}

// Mirrors IndexAtUnchecked: only the index's low 4 bits or low 1 bit is stored, and the
// neighbouring pixel in the same byte is kept. For example, x = 10 at 1 bit touches mask 0x20 of
// row[1].
void CPicture::SetIndexAtUnchecked(int x, int y, uint8_t index) {
    uint8_t* row = RowAddress(static_cast<uint32_t>(y));
    switch (BitCount()) {
    case 8:
        row[x] = index;
        break;
    case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 15))
                    : static_cast<uint8_t>((b & 0x0F) | ((index & 15) << 4));
        break;
    }
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        uint8_t& b = row[x >> 3];
        b = (index & 1) ? (b | bit) : (b & ~bit);
        break;
    }
    default:
        break;
    }
}

void CPicture::SetColourAt(int x, int y, PictureColour colour, bool alpha) {
    if (dib_ == nullptr || !IsInside(x, y)) return;
    SetColourAtUnchecked(x, y, colour, alpha);
}

// Indexed pictures store the nearest palette index, so the colour written may not read back
// exactly. Alpha goes through the checked SetAlphaAt and is dropped when there is no alpha plane.
void CPicture::SetColourAtUnchecked(int x, int y, PictureColour colour, bool alpha) {
    if (IsIndexed()) {
        SetIndexAtUnchecked(x, y, NearestPaletteIndex(colour));
    } else {
        uint8_t* p = RowAddress(static_cast<uint32_t>(y)) + 3 * x;
        p[0] = colour.rgbBlue;
        p[1] = colour.rgbGreen;
        p[2] = colour.rgbRed;
    }
    if (alpha) SetAlphaAt(x, y, colour.rgbReserved);
}

void CPicture::SetColourAtRef(int x, int y, win::COLORREF colour) {
    SetColourAt(x, y, ColorrefToQuad(colour), false);
}

// Points at the blue, green, red triple of a truecolour pixel without bounds checks. Indexed
// pictures and pictures with no pixels give null.
uint8_t* CPicture::PixelPointerAt(int x, int y) const {
    if (IsIndexed() || dib_ == nullptr) return nullptr;
    return RowAddress(static_cast<uint32_t>(y)) + 3 * x;
}

void CPicture::SwapRedBlue(uint8_t* buffer, uint32_t length) const {
    if (IsIndexed() || buffer == nullptr) return;
    // Swaps only whole triples, within the shortest of the buffer length, one row stride and one
    // row of pixels. For example, width 5 gives n = 15 and swaps at 0, 3, ..., 12; a trailing
    // partial triple is left as it is.
    const uint32_t n = std::min({length, info_.rowStride, static_cast<uint32_t>(GetWidth()) * 3});
    for (uint32_t i = 0; i + 2 < n; i += 3)
        std::swap(buffer[i], buffer[i + 2]);
}

// ---- palette ----

PictureColour* CPicture::PaletteEntries() const {
    // The palette sits directly after the BITMAPINFOHEADER inside the DIB block. biClrUsed 0 means
    // there is no palette, so truecolour pictures get null.
    if (dib_ == nullptr || header_.biClrUsed == 0) return nullptr;
    return reinterpret_cast<PictureColour*>(dib_ + sizeof(win::BITMAPINFOHEADER));
}

PictureColour CPicture::PaletteEntry(uint8_t index) const {
    const PictureColour* entries = PaletteEntries();
    // Indexes past biClrUsed read as an all-zero colour instead of reading past the palette.
    if (entries == nullptr || index >= header_.biClrUsed) return {0, 0, 0, 0};
    return entries[index];
}

bool CPicture::PaletteEntryRGB(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const {
    const PictureColour* entries = PaletteEntries();
    if (entries == nullptr) return false;
    red = entries[index].rgbRed;
    green = entries[index].rgbGreen;
    blue = entries[index].rgbBlue;
    return true;
}

void CPicture::SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue,
                               uint8_t alpha) {
    // Reorders the channels into the blue, green, red, reserved layout of a palette entry.
    SetPaletteEntry(index, PictureColour{blue, green, red, alpha});
}

void CPicture::SetPaletteEntry(uint8_t index, PictureColour colour) {
    PictureColour* entries = PaletteEntries();
    if (entries == nullptr || index >= header_.biClrUsed) return;
    entries[index] = colour;
    // Each palette change clears the NearestPaletteIndex cache, because the cached index may no
    // longer be the nearest.
    info_.memoValid = false;
}

void CPicture::SetPaletteFromChannels(int count, const uint8_t* red, const uint8_t* green,
                                      const uint8_t* blue) {
    PictureColour* entries = PaletteEntries();
    if (red == nullptr || entries == nullptr) return;
    // When only one channel is given, the missing ones copy it, so the entries come out grey.
    if (green == nullptr) green = red;
    if (blue == nullptr) blue = green;
    // Writes only as many entries as the palette holds. Alpha bytes are kept.
    count = std::min<int64_t>(count, header_.biClrUsed);
    for (int i = 0; i < count; ++i) {
        entries[i].rgbRed = red[i];
        entries[i].rgbGreen = green[i];
        entries[i].rgbBlue = blue[i];
    }
    info_.memoValid = false;
}

void CPicture::SetPaletteFromTriples(const uint8_t* triples, int count) {
    PictureColour* entries = PaletteEntries();
    if (triples == nullptr || entries == nullptr) return;
    count = std::min<int64_t>(count, header_.biClrUsed);
    for (int i = 0; i < count; ++i) {
        // Each triple is red, green, blue, three bytes per entry, which is the order PNG's PLTE
        // chunk uses.
        entries[i].rgbRed = triples[3 * i];
        entries[i].rgbGreen = triples[3 * i + 1];
        entries[i].rgbBlue = triples[3 * i + 2];
    }
    info_.memoValid = false;
}

void CPicture::SetPaletteFromQuads(const PictureColour* source, int count) {
    PictureColour* entries = PaletteEntries();
    if (source == nullptr || entries == nullptr || count <= 0) return;
    // Copies whole 4-byte entries, alpha included, capped at the palette's byte size.
    std::memcpy(entries, source,
                std::min<uint64_t>(static_cast<uint64_t>(count) * 4, PaletteByteSize()));
    info_.memoValid = false;
}

void CPicture::MakeGreyPalette() {
    PictureColour* entries = PaletteEntries();
    if (entries == nullptr || header_.biClrUsed < 2) return;
    // Spreads 0..255 evenly: 2 entries give step 255 (0, 255), 16 give step 17, and 256 give step
    // 1. For other counts, integer division can leave the last entry below 255. Alpha bytes stay
    // as they are.
    const uint32_t step = 255 / (header_.biClrUsed - 1);
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * step);
        entries[i].rgbRed = entries[i].rgbGreen = entries[i].rgbBlue = v;
    }
    info_.memoValid = false;
}

bool CPicture::HasGreyPalette() const {
    // True only when each entry i has red, green and blue all equal to i, so that a pixel's index
    // is its grey level.
    const PictureColour* entries = PaletteEntries();
    if (entries == nullptr) return false;
    for (uint32_t i = 0; i < header_.biClrUsed; ++i)
        if (entries[i].rgbRed != i || entries[i].rgbGreen != i || entries[i].rgbBlue != i)
            return false;
    return true;
}

bool CPicture::PaletteHasAlpha() const {
    const PictureColour* entries = PaletteEntries();
    if (entries == nullptr) return false;
    // Stops at the first used entry whose reserved byte is non-zero.
    for (uint32_t i = 0; i < header_.biClrUsed; ++i)
        if (entries[i].rgbReserved != 0) return true;
    return false;
}

// Exchanges two entries, then rewrites every pixel holding either index, so the picture looks the
// same while the entries change places. Out-of-range indexes do nothing.
void CPicture::SwapPaletteIndexes(uint8_t a, uint8_t b) {
    PictureColour* entries = PaletteEntries();
    if (entries == nullptr || a >= header_.biClrUsed || b >= header_.biClrUsed) return;
    std::swap(entries[a], entries[b]);
    info_.memoValid = false;
    for (int y = 0; y < GetHeight(); ++y)
        for (int x = 0; x < GetWidth(); ++x) {
            const uint8_t i = IndexAtUnchecked(x, y);
            if (i == a)
                SetIndexAtUnchecked(x, y, b);
            else if (i == b)
                SetIndexAtUnchecked(x, y, a);
        }
}

uint8_t CPicture::NearestPaletteIndex(PictureColour colour) {
    const PictureColour* entries = PaletteEntries();
    if (entries == nullptr) return 0;
    // Returns the cached result when the same colour was asked for last. Otherwise it searches by
    // squared RGB distance and ignores alpha.
    if (info_.memoValid && sameColour(info_.memoColour, colour)) return info_.memoIndex;
    info_.memoColour = colour;
    info_.memoValid = true;
    // When biClrImportant is set, only the first biClrImportant entries are candidates.
    const uint32_t n = header_.biClrImportant != 0
                           ? std::min(header_.biClrImportant, header_.biClrUsed)
                           : header_.biClrUsed;
    int best = 0;
    // Starts above the largest possible distance, 3 × 255² = 195075, so the first entry always
    // replaces it. Ties keep the earlier entry.
    int bestDistance = 200000;
    for (uint32_t i = 0; i < n; ++i) {
        const int db = entries[i].rgbBlue - colour.rgbBlue;
        const int dg = entries[i].rgbGreen - colour.rgbGreen;
        const int dr = entries[i].rgbRed - colour.rgbRed;
        const int distance = db * db + dg * dg + dr * dr;
        // An exact match ends the search at once.
        if (distance == 0) {
            best = static_cast<int>(i);
            break;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    info_.memoIndex = static_cast<uint8_t>(best);
    return info_.memoIndex;
}

void CPicture::SetImportantColours(uint32_t count) {
    // 0, or a count above 256, means every entry counts. Other values are clamped to what the
    // depth can index. Truecolour depths leave the header unchanged.
    if (count == 0 || count > 256) {
        header_.biClrImportant = 0;
        return;
    }
    switch (BitCount()) {
    case 1:
        header_.biClrImportant = std::min(count, 2u);
        break;
    case 4:
        header_.biClrImportant = std::min(count, 16u);
        break;
    case 8:
        header_.biClrImportant = count;
        break;
    default:
        break;
    }
}

// ---- alpha plane ----

bool CPicture::CreateAlphaPlane() {
    // An existing plane is kept as it is. A new plane has one byte per pixel, each set to 255.
    if (alpha_ == nullptr && dib_ != nullptr) {
        if (!PlaneFitsLimit()) return false;
        const size_t size = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
        alpha_ = static_cast<uint8_t*>(std::malloc(size));
        if (alpha_ != nullptr) std::memset(alpha_, 255, size);
    }
    // True whenever a plane exists afterwards, including a plane that was already there.
    return alpha_ != nullptr;
}

void CPicture::FreeAlphaPlane() {
    std::free(alpha_);
    alpha_ = nullptr;
}

void CPicture::InvertAlphaPlane() {
    if (alpha_ == nullptr) return;
    const size_t size = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
    for (size_t i = 0; i < size; ++i)
        alpha_[i] = static_cast<uint8_t>(255 - alpha_[i]);
}

void CPicture::SetAlphaAt(int x, int y, uint8_t value) {
    // Points outside and a missing plane are ignored, and AlphaAt reads 0 there.
    if (alpha_ != nullptr && IsInside(x, y)) alpha_[planeOffset(GetWidth(), x, y)] = value;
}

uint8_t CPicture::AlphaAt(int x, int y) const {
    if (alpha_ == nullptr || !IsInside(x, y)) return 0;
    return alpha_[planeOffset(GetWidth(), x, y)];
}

uint8_t* CPicture::AlphaPointerAt(int x, int y) const {
    if (alpha_ == nullptr || !IsInside(x, y)) return nullptr;
    return alpha_ + planeOffset(GetWidth(), x, y);
}

uint8_t CPicture::AlphaAtUnchecked(int x, int y) const {
    // No checks: alpha_ must exist and (x, y) must lie inside.
    return alpha_[planeOffset(GetWidth(), x, y)];
}

namespace {

// Swaps row i with row height - 1 - i; with an odd height the middle row stays in place. Returns
// false only when there is no plane.
bool flipPlane(uint8_t* plane, int width, int height) {
    if (plane == nullptr) return false;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = plane + planeOffset(width, 0, i);
        uint8_t* b = plane + planeOffset(width, 0, height - 1 - i);
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    return true;
}

// Builds a new plane with each row reversed, so the caller must free the old one. Gives null when
// there is no plane or the allocation fails.
uint8_t* mirroredPlane(const uint8_t* plane, int width, int height) {
    if (plane == nullptr) return nullptr;
    auto* result = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height));
    if (result == nullptr) return nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = plane + planeOffset(width, 0, y);
        uint8_t* out = result + planeOffset(width, 0, y);
        for (int x = 0; x < width; ++x)
            out[x] = in[width - 1 - x];
    }
    return result;
}

} // namespace

bool CPicture::FlipAlphaPlane() {
    return flipPlane(alpha_, GetWidth(), GetHeight());
}

bool CPicture::MirrorAlphaPlane() {
    uint8_t* mirrored = mirroredPlane(alpha_, GetWidth(), GetHeight());
    // On failure the old plane is kept unchanged.
    if (mirrored == nullptr) return false;
    std::free(alpha_);
    alpha_ = mirrored;
    return true;
}

bool CPicture::AlphaFromGreyPicture(const CPicture& other) {
    // Only 8-bit pictures hold one byte per pixel; a 1- or 4-bit grey ramp would be over-read.
    if (dib_ == nullptr || other.dib_ == nullptr || other.BitCount() != 8 ||
        !other.HasGreyPalette() || other.GetWidth() != GetWidth() ||
        other.GetHeight() != GetHeight())
        return false;
    // The grey-ramp check makes each index its own grey level, so row bytes copy straight in as
    // alpha, row y to plane row y. An existing plane is reused and overwritten.
    const size_t width = static_cast<size_t>(GetWidth());
    if (alpha_ == nullptr) {
        alpha_ = static_cast<uint8_t*>(std::malloc(width * GetHeight()));
        if (alpha_ == nullptr) return false;
    }
    for (int y = 0; y < GetHeight(); ++y)
        std::memcpy(alpha_ + width * y, other.RowAddress(static_cast<uint32_t>(y)), width);
    return true;
}

// ---- selection plane ----

bool CPicture::CreateSelectionPlane() {
    // Any old selection is dropped first, so a failure leaves no selection at all.
    std::free(selection_);
    selection_ = nullptr;
    if (dib_ == nullptr || !PlaneFitsLimit()) return false;
    // calloc starts every level at 0, so no pixel is selected.
    selection_ = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight()), 1));
    return selection_ != nullptr;
}

void CPicture::FreeSelectionPlane() {
    std::free(selection_);
    selection_ = nullptr;
    // Leaves an empty box, with left past right and bottom past top. For example, width 100 gives
    // left 100 and right 0.
    info_.selectionLeft = GetWidth();
    info_.selectionBottom = GetHeight();
    info_.selectionRight = 0;
    info_.selectionTop = 0;
}

bool CPicture::IsSelectedAt(int x, int y) const {
    // With no plane, every pixel counts as selected. There is no bounds check on (x, y).
    if (selection_ == nullptr) return true;
    return selection_[planeOffset(GetWidth(), x, y)] != 0;
}

void CPicture::SetSelectedAt(int x, int y, uint8_t level) {
    if (selection_ != nullptr && IsInside(x, y)) selection_[planeOffset(GetWidth(), x, y)] = level;
}

uint8_t CPicture::SelectionAtUnchecked(int x, int y) const {
    return selection_[planeOffset(GetWidth(), x, y)];
}

bool CPicture::FlipSelectionPlane() {
    if (!flipPlane(selection_, GetWidth(), GetHeight())) return false;
    // Bounds map through the height: with height 100, top 10 and bottom 30 become top 70 and
    // bottom 90.
    const int top = info_.selectionTop, bottom = info_.selectionBottom;
    info_.selectionTop = GetHeight() - bottom;
    info_.selectionBottom = GetHeight() - top;
    return true;
}

bool CPicture::MirrorSelectionPlane() {
    uint8_t* mirrored = mirroredPlane(selection_, GetWidth(), GetHeight());
    if (mirrored == nullptr) return false;
    std::free(selection_);
    selection_ = mirrored;
    // Bounds map through the width: with width 80, left 5 and right 20 become left 60 and right
    // 75.
    const int left = info_.selectionLeft, right = info_.selectionRight;
    info_.selectionLeft = GetWidth() - right;
    info_.selectionRight = GetWidth() - left;
    return true;
}
