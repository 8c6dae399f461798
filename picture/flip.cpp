// Mirroring a picture top to bottom or left to right, and the photographic negative.
#include "picture/picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Swaps row i with row height-1-i through a one-row buffer, moving whole strides with their
// padding. For height 5 rows 0/4 and 1/3 trade places and row 2 stays put. The selection and alpha
// planes follow only when asked.
bool CPicture::FlipVertical(bool selection, bool alpha) {
    if (dib_ == nullptr) return false;
    std::vector<uint8_t> buffer(info_.rowStride);
    const int height = GetHeight();
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = RowAddress(static_cast<uint32_t>(i));
        uint8_t* b = RowAddress(static_cast<uint32_t>(height - 1 - i));
        std::memcpy(buffer.data(), a, buffer.size());
        std::memcpy(a, b, buffer.size());
        std::memcpy(b, buffer.data(), buffer.size());
    }
    if (selection) FlipSelectionPlane();
    if (alpha) FlipAlphaPlane();
    return true;
}

bool CPicture::FlipHorizontal(bool selection, bool alpha) {
    if (dib_ == nullptr) return false;
    // The mirrored rows go into a separate picture, because writing a row in place would overwrite
    // pixels not yet read; Transfer then moves the result into this one.
    auto copy = std::make_unique<CPicture>(*this, false, true, true);
    if (!copy->IsValid()) return false;
    const int width = GetWidth();
    const int bytesPerPixel = BitCount() == 24 ? 3 : 1;
    // last is the byte offset of the row's last pixel: for a 24-bit row of width 4 it is 9, so
    // output pixel 0 takes input bytes 9 to 11 and output pixel 3 takes bytes 0 to 2.
    const int last = (width - 1) * bytesPerPixel;
    for (int y = 0; y < GetHeight(); ++y) {
        const uint8_t* in = RowAddress(static_cast<uint32_t>(y));
        uint8_t* out = copy->RowAddress(static_cast<uint32_t>(y));
        switch (BitCount()) {
        case 8:
            for (int j = 0; j <= last; ++j)
                out[j] = in[last - j];
            break;
        case 24:
            for (int j = 0; j <= last; j += 3)
                std::memcpy(out + j, in + last - j, 3);
            break;
        // Depths packed below 8 bits cannot be reversed bytewise, so each index is moved on its
        // own.
        default:
            for (int x = 0; x < width; ++x)
                copy->SetIndexAt(x, y, IndexAt(width - 1 - x, y));
            break;
        }
    }
    // The planes are mirrored on the copy so that Transfer carries them over together with the
    // pixels.
    if (selection) copy->MirrorSelectionPlane();
    if (alpha) copy->MirrorAlphaPlane();
    return Transfer(*copy, false);
}

bool CPicture::InvertColours() {
    if (dib_ == nullptr) return false;
    const int width = GetWidth(), height = GetHeight();
    if (BitCount() > 8) {
        // With a selection, its bounding box clipped to the picture is walked from selectionBottom
        // up to selectionTop. Only selected pixels have their three colour bytes complemented.
        if (selection_ != nullptr) {
            for (int y = std::max(0, info_.selectionBottom);
                 y < std::min(height, info_.selectionTop); ++y)
                for (int x = std::max(0, info_.selectionLeft);
                     x < std::min(width, info_.selectionRight); ++x)
                    if (IsSelectedAt(x, y)) {
                        uint8_t* p = PixelPointerAt(x, y);
                        for (int c = 0; c < 3; ++c)
                            p[c] = static_cast<uint8_t>(255 - p[c]);
                    }
        } else {
            // Without a selection every byte of the pixel data is complemented, row padding
            // included.
            uint8_t* rows = RowAddress(0);
            for (uint32_t i = 0; i < header_.biSizeImage; ++i)
                rows[i] = static_cast<uint8_t>(~rows[i]);
        }
        // The transparent colour is inverted as well, so pixels that matched it still match it
        // afterwards.
        PictureColour& t = info_.transparentColour;
        t.rgbBlue = static_cast<uint8_t>(255 - t.rgbBlue);
        t.rgbGreen = static_cast<uint8_t>(255 - t.rgbGreen);
        t.rgbRed = static_cast<uint8_t>(255 - t.rgbRed);
        return true;
    }
    // A colour palette is inverted in place and the pixel indexes stay as they are; memoValid is
    // cleared because the entries have changed.
    if (!HasGreyPalette()) {
        PictureColour* entries = PaletteEntries();
        for (uint32_t i = 0; i < ColoursUsed(); ++i) {
            entries[i].rgbBlue = static_cast<uint8_t>(255 - entries[i].rgbBlue);
            entries[i].rgbGreen = static_cast<uint8_t>(255 - entries[i].rgbGreen);
            entries[i].rgbRed = static_cast<uint8_t>(255 - entries[i].rgbRed);
        }
        info_.memoValid = false;
        return true;
    }
    // A grey palette is kept and the indexes are complemented instead, over the selection or over
    // the whole pixel data. The transparent colour is left untouched on this path.
    if (selection_ != nullptr) {
        for (int y = std::max(0, info_.selectionBottom); y < std::min(height, info_.selectionTop);
             ++y)
            for (int x = std::max(0, info_.selectionLeft);
                 x < std::min(width, info_.selectionRight); ++x)
                if (IsSelectedAt(x, y))
                    SetIndexAtUnchecked(x, y, static_cast<uint8_t>(~IndexAtUnchecked(x, y)));
    } else {
        uint8_t* rows = RowAddress(0);
        for (uint32_t i = 0; i < header_.biSizeImage; ++i)
            rows[i] = static_cast<uint8_t>(~rows[i]);
    }
    return true;
}
