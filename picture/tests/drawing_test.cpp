// The off-screen bitmap and pictures drawn onto DIB sections of memory DCs, checked by pixel.
#include "picture/context_bitmap.h"
#include "picture/picture.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 24-bit DIB section in a memory DC, filled with one colour.
class Target {
public:
    // Builds a 24-bit DIB section with a positive height, so rows are stored bottom-up, and
    // selects it into a memory DC compatible with the screen. The fill copies the first three
    // bytes of the colour (blue, green, red) into every pixel.
    Target(int width, int height, PictureColour fill) : width_(width), height_(height) {
        dc_ = win::CreateCompatibleDC(nullptr);
        win::BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(win::BITMAPINFOHEADER), width, height, 1, 24, win::BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        section_ = win::CreateDIBSection(dc_, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap that was selected before is kept so the destructor can put it back; a bitmap
        // must not be deleted while it is still selected into a DC.
        previous_ = win::SelectObject(dc_, section_);
        bits_ = static_cast<uint8_t*>(bits);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(At(x, y), &fill, 3);
    }
    // Releases in reverse order: deselect the section, delete it, then delete the DC.
    ~Target() {
        win::SelectObject(dc_, previous_);
        win::DeleteObject(section_);
        win::DeleteDC(dc_);
    }
    win::HDC Dc() const { return dc_; }
    win::HBITMAP Bitmap() const { return section_; }
    // Device pixel (x, y), y counted from the top as the DC sees it.
    uint8_t* At(int x, int y) const {
        // Rows are padded to a multiple of 4 bytes. For width 5: (5*24+31)/32 = 4, times 4 gives
        // 16 bytes per row for 15 bytes of pixels.
        const size_t stride = ((static_cast<size_t>(width_) * 24 + 31) / 32) * 4;
        // Flips y because the section is bottom-up. With height 3, device row 0 is memory row 2.
        return bits_ + stride * (height_ - 1 - y) + 3 * x;
    }
    PictureColour Pixel(int x, int y) const {
        const uint8_t* p = At(x, y);
        // A 24-bit pixel has no fourth byte, so it reads back as 0. sameRgb ignores it anyway.
        return {p[0], p[1], p[2], 0};
    }

private:
    int width_, height_;
    win::HDC dc_ = nullptr;
    win::HBITMAP section_ = nullptr;
    win::HGDIOBJ previous_ = nullptr;
    uint8_t* bits_ = nullptr;
};

// Only the three colour channels are compared, so the fourth byte of either colour never matters.
bool sameRgb(PictureColour a, PictureColour b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

constexpr PictureColour kGrey = {100, 100, 100, 0};
constexpr PictureColour kMagenta = {255, 0, 255, 0};
constexpr PictureColour kGreen = {0, 200, 0, 0};

} // namespace

TEST(ContextBitmap, WhiteFillRowsAndLifetime) {
    CContextBitmap bitmap(nullptr, 5, 3, 24);
    ASSERT_NE(bitmap.GetMemDC(), nullptr);
    ASSERT_NE(bitmap.GetBitmap(), nullptr);
    bitmap.Fill(0xFFFFFF);
    const auto* bits = static_cast<const uint8_t*>(bitmap.GetBits());
    // Each row holds 15 bytes of white, and the stride is 16. The padding byte is not checked.
    for (int row = 0; row < 3; ++row) // rows of 15 bytes padded to 16
        for (int i = 0; i < 15; ++i)
            ASSERT_EQ(bits[16 * row + i], 255) << row << ":" << i;
    // The top row of the DC is the last row in memory.
    const win::RECT top = {0, 0, 5, 1};
    win::HBRUSH black = win::CreateSolidBrush(0);
    win::FillRect(bitmap.GetMemDC(), &top, black);
    win::DeleteObject(black);
    // The brush of colour 0 paints device row 0, which sits in the last memory row at offset 2*16.
    // Memory row 0 stays white.
    EXPECT_EQ(bits[2 * 16], 0);
    EXPECT_EQ(bits[0], 255);

    win::HDC first = bitmap.GetMemDC();
    bitmap.Create(nullptr, 7, 2, 24);
    EXPECT_EQ(bitmap.GetWidth(), 7);
    // Create on a live bitmap frees the old DC, so deleting the old handle again fails.
    EXPECT_EQ(win::DeleteDC(first), win::FALSE); // the first DC is gone
    bitmap.Free();
    EXPECT_EQ(bitmap.GetMemDC(), nullptr);
    // A second Free on an already freed bitmap must do nothing harmful.
    bitmap.Free();
}

TEST(ContextBitmap, StretchDrawKeepsTheStretchMode) {
    CContextBitmap bitmap(nullptr, 2, 2, 24);
    // 0x0000FF reads back as full red, so Fill takes its low byte as red, as a colour reference
    // does.
    bitmap.Fill(0x0000FF);
    Target target(4, 4, kGrey);
    win::SetStretchBltMode(target.Dc(), win::COLORONCOLOR);
    bitmap.StretchDraw(target.Dc(), 0, 0, 4, 4);
    // The mode the caller set has to survive the stretch.
    EXPECT_EQ(win::GetStretchBltMode(target.Dc()), win::COLORONCOLOR);
    EXPECT_TRUE(sameRgb(target.Pixel(3, 3), {0, 0, 255, 0}));
}

TEST(PictureDraw, AlphaBlendsAtOwnSize) {
    CPicture p(4, 1, 24, IMAGE_BMP);
    const PictureColour colour = {200, 0, 50, 0};
    for (int x = 0; x < 4; ++x)
        p.SetColourAt(x, 0, colour, false);
    p.CreateAlphaPlane();
    const uint8_t alpha[4] = {0, 255, 128, 10};
    for (int x = 0; x < 4; ++x)
        p.SetAlphaAt(x, 0, alpha[x]);

    Target target(6, 3, kGrey);
    // Width and height of -1 draw at the picture's own size. Origin (1, 1) puts source pixel x at
    // device x+1.
    ASSERT_EQ(p.DrawToDC(target.Dc(), 1, 1, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(target.Pixel(1, 1), kGrey));
    EXPECT_TRUE(sameRgb(target.Pixel(2, 1), colour));
    // A blend weights the picture by alpha and the background by 255 minus alpha, then shifts by
    // 8. For alpha 128 the blue channel gives (100*127 + 200*128) >> 8 = 38300 >> 8 = 149.
    EXPECT_TRUE(sameRgb(target.Pixel(3, 1), {(100 * 127 + 200 * 128) >> 8, (100 * 127) >> 8,
                                             (100 * 127 + 50 * 128) >> 8, 0}));
    EXPECT_TRUE(sameRgb(target.Pixel(4, 1), {(100 * 245 + 200 * 10) >> 8, (100 * 245) >> 8,
                                             (100 * 245 + 50 * 10) >> 8, 0}));
    EXPECT_TRUE(sameRgb(target.Pixel(0, 1), kGrey));
    EXPECT_TRUE(sameRgb(target.Pixel(2, 0), kGrey));

    Target hidden(6, 3, kGrey);
    // An alpha maximum of 0 makes every pixel fully see-through, whatever its own alpha.
    p.SetAlphaMaximum(0);
    ASSERT_EQ(p.DrawToDC(hidden.Dc(), 1, 1, -1, -1, nullptr, false), 1);
    for (int x = 0; x < 6; ++x)
        EXPECT_TRUE(sameRgb(hidden.Pixel(x, 1), kGrey)) << x;
}

TEST(PictureDraw, RefusalsAndClipping) {
    CPicture p(2, 2, 24, IMAGE_BMP);
    p.Clear(0);
    Target target(4, 4, kGrey);
    // A zero width, a null DC, a zero height when stretching and a disabled picture each return 0
    // without drawing.
    EXPECT_EQ(p.DrawToDC(target.Dc(), 0, 0, 0, -1, nullptr, false), 0);
    EXPECT_EQ(p.DrawToDC(nullptr, 0, 0, -1, -1, nullptr, false), 0);
    EXPECT_EQ(p.StretchToDC(target.Dc(), 0, 0, -1, 0), 0);
    p.SetEnabled(false);
    EXPECT_EQ(p.DrawToDC(target.Dc(), 0, 0, -1, -1, nullptr, false), 0);
    p.SetEnabled(true);
    // Wholly outside the surface: nothing painted, still drawn.
    EXPECT_EQ(p.DrawToDC(target.Dc(), 50, 50, -1, -1, nullptr, false), 1);
    // A clip rectangle of one pixel.
    const win::RECT clip = {1, 1, 2, 2};
    // At 4x4 the picture is enlarged, but only device pixel (1, 1) lies inside the clip.
    EXPECT_EQ(p.DrawToDC(target.Dc(), 0, 0, 4, 4, &clip, false), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(
                sameRgb(target.Pixel(x, y), x == 1 && y == 1 ? PictureColour{0, 0, 0, 0} : kGrey))
                << x << "," << y;
    // The clip does not outlive the call.
    EXPECT_EQ(p.DrawToDC(target.Dc(), 2, 2, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(target.Pixel(3, 3), {0, 0, 0, 0}));
}

TEST(PictureDraw, ScaledAndPalettePictures) {
    CPicture p(2, 1, 8, IMAGE_BMP);
    // The three colour arguments are red, green and blue in that order. Entry 1 shows up with
    // rgbRed 255.
    p.SetPaletteEntry(1, 255, 0, 0, 0);
    p.SetPaletteEntry(2, 0, 0, 255, 0);
    p.SetIndexAt(0, 0, 1);
    p.SetIndexAt(1, 0, 2);
    Target own(2, 1, kGrey);
    ASSERT_EQ(p.DrawToDC(own.Dc(), 0, 0, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(own.Pixel(0, 0), {0, 0, 255, 0}));
    EXPECT_TRUE(sameRgb(own.Pixel(1, 0), {255, 0, 0, 0}));

    Target wide(4, 2, kGrey);
    // Doubling a width of 2 to 4 maps each source column onto two device columns and the one row
    // onto both rows.
    ASSERT_EQ(p.DrawToDC(wide.Dc(), 0, 0, 4, 2, nullptr, false), 1);
    const PictureColour expected[4] = {
        {0, 0, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(sameRgb(wide.Pixel(x, y), expected[x])) << x << "," << y;

    // A thousandfold enlargement still reads inside the picture at the far edge.
    CPicture dot(3, 3, 24, IMAGE_BMP);
    dot.Clear(9);
    Target big(3000, 2, kGrey);
    // The target is only two rows high, so most of the 3000-row enlargement is off the surface.
    // The last column must sample source column 2 and never go past it. Clear(9) sets every
    // channel to 9.
    ASSERT_EQ(dot.DrawToDC(big.Dc(), 0, 0, 3000, 3000, nullptr, true), 1);
    EXPECT_TRUE(sameRgb(big.Pixel(2999, 1), {9, 9, 9, 0}));
}

TEST(PictureDraw, TransparentColourIsKeyedOut) {
    CPicture p(2, 1, 24, IMAGE_BMP);
    p.SetColourAt(0, 0, kMagenta, false);
    p.SetColourAt(1, 0, kGreen, false);
    // Keying needs both the colour and an index of 0 or more. Setting the index back to -1 further
    // down turns keying off, and magenta is then drawn.
    p.SetTransparentColour(kMagenta);
    p.SetTransparentIndex(0);
    ASSERT_TRUE(p.IsTransparent());

    Target drawn(2, 1, kGrey);
    ASSERT_EQ(p.DrawToDC(drawn.Dc(), 0, 0, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(drawn.Pixel(0, 0), kGrey));
    EXPECT_TRUE(sameRgb(drawn.Pixel(1, 0), kGreen));

    // The target's own text and background colours must not colour the mask.
    Target stretched(4, 2, kGrey);
    // A monochrome mask blit takes the DC's text and background colours. Non-default values here
    // would tint the result unless the draw sets its own. The check below shows the text colour is
    // put back afterwards.
    win::SetTextColor(stretched.Dc(), win::RGB(255, 0, 0));
    win::SetBkColor(stretched.Dc(), win::RGB(0, 0, 255));
    ASSERT_EQ(p.StretchToDC(stretched.Dc(), 0, 0, 4, 2), 1);
    for (int y = 0; y < 2; ++y) {
        EXPECT_TRUE(sameRgb(stretched.Pixel(0, y), kGrey));
        EXPECT_TRUE(sameRgb(stretched.Pixel(1, y), kGrey));
        EXPECT_TRUE(sameRgb(stretched.Pixel(2, y), kGreen));
        EXPECT_TRUE(sameRgb(stretched.Pixel(3, y), kGreen));
    }
    EXPECT_EQ(win::GetTextColor(stretched.Dc()), win::RGB(255, 0, 0));

    p.SetTransparentIndex(-1);
    Target opaque(2, 1, kGrey);
    ASSERT_EQ(p.DrawToDC(opaque.Dc(), 0, 0, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(opaque.Pixel(0, 0), kMagenta));
    Target opaqueStretch(2, 1, kGrey);
    ASSERT_EQ(p.StretchToDC(opaqueStretch.Dc(), 0, 0, -1, -1), 1);
    EXPECT_TRUE(sameRgb(opaqueStretch.Pixel(0, 0), kMagenta));
}

TEST(PictureDraw, CreateFromBitmapKeepsTheRowOrder) {
    Target source(300, 200, kGrey);
    // Device row 199 of the source is its bottom row, and (299, 0) is its top-right corner.
    std::memcpy(source.At(0, 199), &kGreen, 3);   // bottom-left
    std::memcpy(source.At(299, 0), &kMagenta, 3); // top-right
    CPicture p;
    ASSERT_TRUE(p.CreateFromBitmap(source.Bitmap(), nullptr)) << p.LastError();
    EXPECT_EQ(p.GetWidth(), 300);
    EXPECT_EQ(p.GetHeight(), 200);
    EXPECT_EQ(p.BitCount(), 24);
    // Picture rows count from the bottom, so the source's bottom-left pixel becomes picture (0,
    // 0).
    EXPECT_TRUE(sameRgb(p.ColourAt(0, 0, false), kGreen));
    EXPECT_TRUE(sameRgb(p.ColourAt(299, 199, false), kMagenta));
    EXPECT_TRUE(sameRgb(p.ColourAt(5, 5, false), kGrey));

    CPicture none;
    // A null bitmap handle is refused.
    EXPECT_FALSE(none.CreateFromBitmap(nullptr, nullptr));
}

TEST(PictureDraw, PaletteOpacityAndPartialClipping) {
    // Palette entries carry an opacity when the flag is set: 255 replaces, 128 mixes, 0 keeps.
    CPicture p(3, 1, 8, IMAGE_BMP);
    p.SetPaletteEntry(0, 200, 0, 0, 255);
    p.SetPaletteEntry(1, 200, 0, 0, 128);
    p.SetPaletteEntry(2, 200, 0, 0, 0);
    for (int x = 0; x < 3; ++x)
        p.SetIndexAt(x, 0, static_cast<uint8_t>(x));
    // Without this flag the opacity stored in the palette entries is not used.
    p.SetPaletteAlpha(true);
    Target target(3, 1, kGrey);
    ASSERT_EQ(p.DrawToDC(target.Dc(), 0, 0, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(target.Pixel(0, 0), {0, 0, 200, 0}));
    // Opacity 128 blends like the alpha plane: red (100*127 + 200*128) >> 8 = 149, and grey
    // channels 100*127 >> 8 = 49.
    EXPECT_TRUE(sameRgb(target.Pixel(1, 0),
                        {(100 * 127) >> 8, (100 * 127) >> 8, (100 * 127 + 200 * 128) >> 8, 0}));
    EXPECT_TRUE(sameRgb(target.Pixel(2, 0), kGrey));

    // A picture hanging over the top-left corner of the surface, at its own size and enlarged:
    // the visible part still shows the pixels that belong there.
    CPicture q(2, 2, 24, IMAGE_BMP);
    const PictureColour corners[2][2] = {{kGreen, kMagenta}, {{1, 2, 3, 0}, {4, 5, 6, 0}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            q.SetColourAt(x, 1 - y, corners[y][x], false); // rows counted from the top here
    // The alpha plane sends drawing through the blending path. That path must cut the off-surface
    // part correctly.
    q.CreateAlphaPlane();
    Target own(2, 2, kGrey);
    // At offset (-1, -1) only the picture's bottom-right pixel, corners[1][1], lands on the
    // surface at device (0, 0).
    ASSERT_EQ(q.DrawToDC(own.Dc(), -1, -1, -1, -1, nullptr, false), 1);
    EXPECT_TRUE(sameRgb(own.Pixel(0, 0), corners[1][1]));
    EXPECT_TRUE(sameRgb(own.Pixel(1, 0), kGrey));
    EXPECT_TRUE(sameRgb(own.Pixel(0, 1), kGrey));
    Target enlarged(4, 4, kGrey);
    // Doubled to 4x4 at (-2, -2), the visible 2x2 block is the enlarged bottom-right source pixel.
    // The rest of the surface stays grey.
    ASSERT_EQ(q.DrawToDC(enlarged.Dc(), -2, -2, 4, 4, nullptr, false), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(sameRgb(enlarged.Pixel(x, y), corners[1][1])) << x << "," << y;
    EXPECT_TRUE(sameRgb(enlarged.Pixel(2, 2), kGrey));
}

TEST(PictureDraw, PalettePicturesKeyTheirTransparentEntry) {
    // The key is the transparent index's palette entry, whatever the transparent colour holds.
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        CPicture p(2, 1, bits, IMAGE_BMP);
        // Green is index 0 and magenta is index 1. Pixel 0 uses index 1 and pixel 1 uses index 0.
        p.SetPaletteEntry(0, kGreen);
        p.SetPaletteEntry(1, kMagenta);
        p.SetIndexAt(0, 0, 1);
        p.SetIndexAt(1, 0, 0);
        p.SetTransparentColour(kGreen);
        // The key is index 1's palette entry, magenta, so pixel 0 drops out. Pixel 1 stays green
        // even though green is the transparent colour.
        p.SetTransparentIndex(1);
        Target drawn(2, 1, kGrey);
        ASSERT_EQ(p.DrawToDC(drawn.Dc(), 0, 0, -1, -1, nullptr, false), 1);
        EXPECT_TRUE(sameRgb(drawn.Pixel(0, 0), kGrey));
        EXPECT_TRUE(sameRgb(drawn.Pixel(1, 0), kGreen));
        Target stretched(4, 1, kGrey);
        ASSERT_EQ(p.StretchToDC(stretched.Dc(), 0, 0, 4, 1), 1);
        // Stretching to width 4 doubles each column: the keyed pixel leaves two grey columns, then
        // two green ones.
        const PictureColour expected[4] = {kGrey, kGrey, kGreen, kGreen};
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(sameRgb(stretched.Pixel(x, 0), expected[x])) << x;
    }
}
