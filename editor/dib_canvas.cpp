/*
 * Keeps a DIB section selected into a memory device context that is created on the first Reserve
 * and lives until the destructor. Resize is Reserve followed by a white Clear, and Reserve keeps
 * the memory when the size is unchanged. Copy and CopyTo read an area back as 32-bit top-down
 * rows. Bottom-up 24-bit rows are converted through Bgr24ToRgb32, which uses an SSSE3 byte shuffle
 * when the processor has one. Clear fills the surface from a COLORREF, reordering its bytes for
 * the layout.
 */
#include "editor/dib_canvas.h"

#include "platform/gdi.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

TDibCanvas::~TDibCanvas() {
    Release();
    // Release keeps the device context, so Handle stays the same across resizes; only the
    // destructor deletes it.
    if (FDC) win::DeleteDC(FDC);
}

void TDibCanvas::Release() {
    if (FBitmap) {
        // The previous object is selected back first because a bitmap still selected into a device
        // context cannot be deleted.
        win::SelectObject(FDC, FPrevious);
        win::DeleteObject(FBitmap);
    }
    FBitmap = 0;
    FPrevious = 0;
    FBits = nullptr;
    FWidth = 0;
    FHeight = 0;
    FStride = 0;
}

bool TDibCanvas::Resize(int width, int height) {
    if (!Reserve(width, height)) return false;
    Clear(0xFFFFFF);
    return true;
}

bool TDibCanvas::Reserve(int width, int height) {
    if (!FDC) FDC = win::CreateCompatibleDC(0);
    // The same size keeps its memory: a view drawn again at its size needs no new one.
    if (FBitmap && width == FWidth && height == FHeight) return true;
    Release();
    // Release has already cleared FBits, so every reader returns early on a surface below 1 x 1.
    if (width < 1 || height < 1) return true;
    const bool topDown = FLayout == TDibLayout::TopDown32;
    const int bitsPerPixel = topDown ? 32 : 24;
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks GDI for rows stored from the top.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<win::WORD>(bitsPerPixel);
    void* bits = nullptr;
    FBitmap = win::CreateDIBSection(0, &info, 0, &bits, 0, 0);
    if (!FBitmap || !bits) {
        FBitmap = 0;
        return false;
    }
    FBits = bits;
    FWidth = width;
    FHeight = height;
    // DIB rows are padded to whole 32-bit words.
    FStride = static_cast<int>((std::int64_t(width) * bitsPerPixel + 31) / 32 * 4);
    FPrevious = win::SelectObject(FDC, FBitmap);
    return true;
}

QImage TDibCanvas::Image() const {
    if (!FBits || FLayout != TDibLayout::TopDown32) return {};
    // The image shares the DIB memory rather than copying it; FWidth * 4 equals FStride for this
    // layout.
    return QImage(static_cast<const uchar*>(FBits), FWidth, FHeight, FWidth * 4,
                  QImage::Format_RGB32);
}

namespace {

// Blue, green and red bytes to opaque 0xAARRGGBB pixels, four at a time from three whole words.
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
void Bgr24ToRgb32Words(const unsigned char* in, QRgb* out, int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 12) {
        std::uint32_t w[3];
        std::memcpy(w, in, sizeof w);
        out[x] = 0xFF000000u | (w[0] & 0xFFFFFFu);
        // Three little-endian words hold B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3. Pixel 1 takes B1
        // from the top byte of w[0] and G1 R1 from the low half of w[1].
        out[x + 1] = 0xFF000000u | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        out[x + 2] = 0xFF000000u | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        out[x + 3] = 0xFF000000u | (w[2] >> 8);
    }
    // The tail of up to three pixels; qRgb sets the alpha to 0xFF.
    for (; x < count; ++x, in += 3)
        out[x] = qRgb(in[2], in[1], in[0]);
}

#if defined(__x86_64__) || defined(__i386__)
// The same with one byte shuffle per four pixels. Each 16-byte load reaches two pixels past the
// four it converts, so the last pixels go the word way.
__attribute__((target("ssse3"))) void Bgr24ToRgb32Shuffled(const unsigned char* in, QRgb* out,
                                                           int count) {
    // Spreads each pixel's three bytes into the low bytes of a 32-bit lane; a -1 entry yields a
    // zero byte, which the OR with opaque fills with alpha.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // A 16-byte load from pixel x reaches into pixel x + 5, so six pixels must remain. For count
    // 9, one pass converts pixels 0 to 3, and the word path does the remaining 5.
    for (; x + 6 <= count; x += 4, in += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
    Bgr24ToRgb32Words(in, out + x, count - x);
}
#endif

void Bgr24ToRgb32(const unsigned char* in, QRgb* out, int count) {
#if defined(__x86_64__) || defined(__i386__)
    // The processor check runs once, on first use.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return Bgr24ToRgb32Shuffled(in, out, count);
#endif
    Bgr24ToRgb32Words(in, out, count);
}

} // namespace

QImage TDibCanvas::Copy(const QRect& area) const {
    if (!FBits || area.isEmpty() || !QRect(0, 0, FWidth, FHeight).contains(area)) return {};
    QImage copy(area.size(), QImage::Format_RGB32);
    // A failed allocation gives a null image, which is returned as is.
    if (copy.isNull()) return copy;
    CopyTo(area, copy.bits(), copy.bytesPerLine());
    return copy;
}

bool TDibCanvas::CopyTo(const QRect& area, uchar* rows, qsizetype bytesPerLine) const {
    if (!FBits || area.isEmpty() || !QRect(0, 0, FWidth, FHeight).contains(area)) return false;
    const bool topDown = FLayout == TDibLayout::TopDown32;
    // The area's rows as they lie in memory: the top one first, or the bottom one.
    const int firstStored = topDown ? area.y() : FHeight - 1 - area.bottom();
    const auto* first = static_cast<const uchar*>(FBits) + std::int64_t(firstStored) * FStride +
                        std::int64_t(area.x()) * (topDown ? 4 : 3);
    for (int y = 0; y < area.height(); ++y) {
        uchar* row = rows + y * bytesPerLine;
        if (topDown)
            std::memcpy(row, first + std::int64_t(y) * FStride, std::size_t(area.width()) * 4);
        else // converted and turned upright in one pass: the area's top row is the last stored
            Bgr24ToRgb32(first + std::int64_t(area.height() - 1 - y) * FStride,
                         reinterpret_cast<QRgb*>(row), area.width());
    }
    return true;
}

void TDibCanvas::Clear(win::COLORREF color) {
    if (!FBits) return;
    // COLORREF keeps red in the low byte; a DIB pixel keeps blue there.
    const auto red = static_cast<unsigned char>(color & 0xFF);
    const auto green = static_cast<unsigned char>((color >> 8) & 0xFF);
    const auto blue = static_cast<unsigned char>((color >> 16) & 0xFF);
    if (FLayout == TDibLayout::TopDown32) {
        // The top byte is left zero; Format_RGB32 in Image ignores it.
        const std::uint32_t pixel = (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
        auto* p = static_cast<std::uint32_t*>(FBits);
        for (std::int64_t i = 0, n = std::int64_t(FWidth) * FHeight; i < n; ++i)
            p[i] = pixel;
        return;
    }
    auto* bytes = static_cast<unsigned char*>(FBits);
    if (red == green && green == blue) {
        // With equal bytes, one memset fills the pixels and the row padding alike.
        std::memset(bytes, red, std::size_t(FStride) * FHeight);
        return;
    }
    for (int y = 0; y < FHeight; ++y) {
        unsigned char* p = bytes + std::int64_t(y) * FStride;
        for (int x = 0; x < FWidth; ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

int ScreenPixelsPerInch() {
    win::HDC screen = win::GetDC(0);
    // Only the horizontal density is read; the screen DC is released straight after.
    const int ppi = win::GetDeviceCaps(screen, win::LOGPIXELSX);
    win::ReleaseDC(0, screen);
    return ppi;
}
