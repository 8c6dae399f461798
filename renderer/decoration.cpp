// Painting around an item's drawing: the decoration of a block slice, background pictures,
// clipping of absolute children and rotated drawing through an off-screen bitmap.
#include "picture/context_bitmap.h"
#include "picture/picture.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "renderer/blocks.h"
#include "renderer/pages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace folvane;

namespace {

// Makes a new brush for each call and deletes it right after the fill. FillRect leaves out the
// right and bottom edges, so callers pass rectangles already widened by one to cover their
// inclusive corners.
void FillSolid(win::HDC canvas, const win::RECT& rect, uint32_t color) {
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(canvas, &rect, brush);
    win::DeleteObject(brush);
}

// Only a raster display counts here, so printers and metafiles are excluded. BeginClip uses this
// to decide whether to map its corners through the world transform.
bool IsRasterDisplay(win::HDC canvas) {
    return win::GetDeviceCaps(canvas, win::TECHNOLOGY) == win::DT_RASDISPLAY;
}

// The logical coordinates in which anything drawn can show on the canvas, widened by what a line
// one device pixel wide may reach: [low, high] across x when `acrossX`, else across y. False when
// the canvas cannot tell.
bool VisibleSpan(win::HDC canvas, bool acrossX, int64_t& low, int64_t& high) {
    win::RECT area{};
    // The clip box comes back in logical coordinates, the same space the border lines are drawn
    // in.
    if (win::GetClipBox(canvas, &area) == win::ERROR) return false;
    // Three device points two pixels apart are mapped into logical units, which shows how far two
    // device pixels reach at the current mapping. For example, at 10 logical units per pixel,
    // probe[1].x - probe[0].x is 20, so reach becomes 22.
    win::POINT probe[3] = {{0, 0}, {2, 0}, {0, 2}};
    if (!win::DPtoLP(canvas, probe, 3)) return false;
    int64_t reach = 2;
    for (int i = 1; i < 3; ++i) {
        reach = std::max<int64_t>(reach, 2 + std::llabs(int64_t(probe[i].x) - probe[0].x));
        reach = std::max<int64_t>(reach, 2 + std::llabs(int64_t(probe[i].y) - probe[0].y));
    }
    // The 64-bit arithmetic lets the clip edge minus reach go below the int32 range without
    // overflowing.
    low = int64_t(acrossX ? area.left : area.top) - reach;
    high = int64_t(acrossX ? area.right : area.bottom) + reach;
    return true;
}

} // namespace

// `a` is the height of the margin strip, taken down from the top of the margin rect. `r` is the
// box that receives the background and the borders. parentPlain is true when the parent decorates,
// shows no background image and has the same colour, so the parent's pixels already look the same.
void TDocBlock::PaintDecoration(int32_t a, const win::RECT& r) {
    win::HDC canvas = TDocument::GetCanvas();
    TDocBlock* parent = GetParentBlock();
    bool relative = IsRelative();
    auto parentPlain = [&](const TColorProperty& color) {
        return parent && parent->bcgcolor->SameColor(color) && parent->bcgimage->Text().empty() &&
               parent->decorate;
    };
    // Only a block that is both opaque (transparent off) and decorated fills its margin strip and
    // background.
    if (transparent->Code() == kOff && decorate) {
        bool noMargins = marginTop->GetValue() == 0 && marginLeft->GetValue() == 0 &&
                         marginBottom->GetValue() == 0 && marginRight->GetValue() == 0;
        // A relative block skips the margin strip when all four margins are zero or when its
        // parent already shows that margin colour.
        if (!(relative && (parentPlain(*margincolor) || noMargins))) {
            win::RECT m = GetMarginRect();
            win::RECT fill{m.left, m.top, m.right + 1, m.top + a};
            FillSolid(canvas, fill, margincolor->ColorRef());
        }
        // A background image is always drawn. A plain colour is skipped only for a relative block
        // whose parent already shows the same colour.
        if (!(relative && !background && parentPlain(*bcgcolor))) {
            if (background) {
                background->DrawToDC(canvas, r.left, r.top, -1, -1, nullptr, false);
            } else {
                win::RECT fill{r.left, r.top, r.right + 1, r.bottom + 1};
                FillSolid(canvas, fill, bcgcolor->ColorRef());
            }
        }
    }
    if (!decorate) return;
    // Every slice of a block cut by page breaks is framed by all four sides.
    DrawBorderSide(r.left, r.top, r.right, r.top, TruncToInt(borderTop->GetValue()), false,
                   borderstyleTop->Code());
    DrawBorderSide(r.left, r.bottom, r.right, r.bottom, TruncToInt(borderBottom->GetValue()), true,
                   borderstyleBottom->Code());
    DrawBorderSide(r.left, r.top, r.left, r.bottom, TruncToInt(borderLeft->GetValue()), false,
                   borderstyleLeft->Code());
    DrawBorderSide(r.right, r.top, r.right, r.bottom, TruncToInt(borderRight->GetValue()), true,
                   borderstyleRight->Code());
}

// The trimmed copy only tests for a blank name; the untrimmed name is the one checked and loaded.
// A blank name returns before the reset, so the current picture stays. Any later failure leaves no
// background at all.
void TDocBlock::LoadBackgroundImage(int32_t w, int32_t h) {
    std::string name = bcgimage->ToText();
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    if (trimmed.empty()) return;
    background.reset();
    // Only regular files: a device or a pipe could block the job.
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return;
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return;
    auto picture = std::make_unique<CPicture>(name.c_str(), IMAGE_ANY);
    if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    // A scaling code of kFast passes 1, and any other code passes 0. If scaling fails, the picture
    // is dropped.
    if (!picture->ScaleTo(w, h, bcgimagescaling->Code() == kFast ? 1 : 0, nullptr)) return;
    background = std::move(picture);
}

// Draws the side as `n` parallel lines, each one pixel wide. Top and left step +1 while bottom and
// right step -1, so every side grows inward into the box. A one-pixel side keeps its own pen
// style, while a wider side is drawn solid.
void TDocBlock::DrawBorderSide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n,
                               bool inwardNegative, uint32_t style) {
    if (n <= 0) return;
    win::HDC canvas = TDocument::GetCanvas();
    win::HPEN pen =
        win::CreatePen(n > 1 ? win::PS_SOLID : PenStyleOf(style), 1, bordercolor->ColorRef());
    win::HGDIOBJ previous = win::SelectObject(canvas, pen);
    bool vertical = x1 == x2;
    // The end is extended by one because LineTo does not paint its final point.
    if (vertical)
        ++y2;
    else
        ++x2;
    // Line k lies at start + step * k across the side. Only the lines that can show on the canvas
    // are drawn, so that a border far wider than the page costs no more than the page.
    int64_t step = inwardNegative ? -1 : 1;
    int64_t start = vertical ? x1 : y1;
    int64_t first = 0, last = n - 1;
    int64_t low = 0, high = 0;
    // Example: a vertical side starts at x=100 with step +1 and n=1,000,000, and the visible span
    // is [-22, 622]. Then first = max(0, -122) = 0 and last = min(999999, 522) = 522, so only 523
    // lines are drawn. If the span cannot be had, all n lines are drawn.
    if (VisibleSpan(canvas, vertical, low, high)) {
        first = std::max<int64_t>(first, step > 0 ? low - start : start - high);
        last = std::min<int64_t>(last, step > 0 ? high - start : start - low);
    }
    for (int64_t k = first; k <= last; ++k) {
        int32_t at = static_cast<int32_t>(start + step * k);
        if (vertical) {
            win::MoveToEx(canvas, at, y1, nullptr);
            win::LineTo(canvas, at, y2);
        } else {
            win::MoveToEx(canvas, x1, at, nullptr);
            win::LineTo(canvas, x2, at);
        }
    }
    win::SelectObject(canvas, previous);
    win::DeleteObject(pen);
}

// Draws border->GetValue() nested rectangles, each one pixel further in on every side, with a pen
// of width pensize. The border style applies only when there is exactly one rectangle. The +1 on
// the right and bottom corners makes r and b inclusive.
void TDocBlock::DrawFrame(int32_t l, int32_t t, int32_t r, int32_t b) {
    win::HDC canvas = TDocument::GetCanvas();
    int style = border->GetValue() == 1 ? PenStyleOf(borderstyle->Code()) : win::PS_SOLID;
    win::HPEN pen = win::CreatePen(style, TruncToInt(pensize->GetValue()), pencolor->ColorRef());
    win::HGDIOBJ previous = win::SelectObject(canvas, pen);
    for (int32_t k = 0; k < border->GetValue(); ++k) {
        win::POINT points[5] = {{l, t}, {r + 1, t}, {r + 1, b + 1}, {l, b + 1}, {l, t}};
        win::Polyline(canvas, points, 5);
        ++l;
        ++t;
        --r;
        --b;
    }
    win::SelectObject(canvas, previous);
    win::DeleteObject(pen);
}

void TRenderableItem::BeginClip(const win::RECT& rect) {
    win::HDC canvas = TDocument::GetCanvas();
    // Any earlier clip is ended first, so savedClip always holds the canvas's region from before
    // any item clipped it.
    if (clipped) EndClip();
    savedClip = win::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 only when the canvas has a clip region. For no region or an error,
    // savedClip becomes 0, and EndClip then selects no region, which removes clipping.
    if (win::GetClipRgn(canvas, savedClip) != 1) {
        win::DeleteObject(savedClip);
        savedClip = 0;
    }
    TPage* page = GetPage();
    // The item rect is shifted by its page's origin; an item outside any page is not shifted.
    double ox = page ? page->OriginX() : 0, oy = page ? page->OriginY() : 0;
    double x1 = rect.left + ox, y1 = rect.top + oy, x2 = rect.right + ox, y2 = rect.bottom + oy;
    win::XFORM xf{};
    // Clip regions are in device coordinates. On a raster display with a world transform, the two
    // corners are therefore pushed through the transform by hand.
    if (IsRasterDisplay(canvas) && win::GetWorldTransform(canvas, &xf)) {
        double tx1 = x1 * xf.eM11 + y1 * xf.eM21 + xf.eDx,
               ty1 = x1 * xf.eM12 + y1 * xf.eM22 + xf.eDy;
        double tx2 = x2 * xf.eM11 + y2 * xf.eM21 + xf.eDx,
               ty2 = x2 * xf.eM12 + y2 * xf.eM22 + xf.eDy;
        x1 = tx1;
        y1 = ty1;
        x2 = tx2;
        y2 = ty2;
    }
    win::HRGN region =
        win::CreateRectRgn(TruncToInt(x1), TruncToInt(y1), TruncToInt(x2), TruncToInt(y2));
    win::SelectClipRgn(canvas, region);
    // SelectClipRgn keeps its own copy of the region, so this one can be deleted at once.
    win::DeleteObject(region);
    clipped = true;
}

void TRenderableItem::EndClip() {
    if (!clipped) return;
    win::SelectClipRgn(TDocument::GetCanvas(), savedClip);
    if (savedClip) win::DeleteObject(savedClip);
    savedClip = 0;
    clipped = false;
}

void TRenderableItem::BeginRotation() {
    // Rotation applies only to an absolute item with no children and a nonzero angle. The old
    // bitmap is released only after that check.
    if (rotation->GetDegrees() == 0 || !absolute || GetItemCount() != 0) return;
    rotationBitmap.reset();
    win::RECT o = GetOuterRect();
    win::RECT r = GetBoxRect();
    int32_t w = InclusiveWidth(o), h = InclusiveHeight(o);
    // If the size is out of range or the bitmap has no DC, the method returns with no bitmap. The
    // item then draws unrotated on the normal canvas, and EndRotation does nothing.
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return;
    win::HDC reference = TDocument::Settings().device;
    auto bitmap = std::make_unique<CContextBitmap>(reference, w, h, 24);
    if (!bitmap->GetMemDC()) return;
    // The corners the item leaves uncovered show as paper, not as a fill colour.
    bitmap->Fill(0xFFFFFF);
    savedLeft = TruncToInt(left->GetValue());
    savedTop = TruncToInt(top->GetValue());
    // Left and top are moved to the box's offset inside the outer rect, so the item lands in the
    // bitmap as it would inside its outer rect. The real values are saved for EndRotation.
    left->SetValue(r.left - o.left);
    top->SetValue(r.top - o.top);
    savedCanvas = TDocument::Settings().canvas;
    // Every item drawing through TDocument::GetCanvas now paints into the bitmap until EndRotation
    // puts the saved canvas back.
    TDocument::Settings().canvas = bitmap->GetMemDC();
    rotationBitmap = std::move(bitmap);
}

void TRenderableItem::EndRotation() {
    if (rotation->GetDegrees() == 0 || !absolute || GetItemCount() != 0 || !rotationBitmap) return;
    // Position and canvas are restored first, so the rects below are read in the item's real
    // coordinates.
    left->SetValue(savedLeft);
    top->SetValue(savedTop);
    win::HDC canvas = savedCanvas;
    TDocument::Settings().canvas = canvas;
    win::RECT r = GetBoxRect();
    win::RECT o = GetOuterRect();
    int32_t x = TruncToInt(left->GetValue() - (r.left - o.left));
    int32_t y = TruncToInt(top->GetValue() - (r.top - o.top));
    CPicture picture;
    if (picture.CreateFromBitmap(rotationBitmap->GetBitmap(), 0) &&
        picture.RotateByAngle(static_cast<float>(rotation->GetDegrees()), nullptr, 2, 3, nullptr,
                              true, false)) {
        int32_t ow = InclusiveWidth(o), oh = InclusiveHeight(o);
        // A rotated picture is bigger than its source, so it is shifted back by half the growth to
        // stay centred. Example: a 100x50 outer rect turned 90 degrees becomes 50x100, so x moves
        // right by 25 and y moves up by 25.
        x -= (picture.GetWidth() - ow) / 2;
        y -= (picture.GetHeight() - oh) / 2;
        picture.DrawToDC(canvas, x, y, -1, -1, nullptr, false);
    }
    rotationBitmap.reset();
}
