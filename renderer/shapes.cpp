/*
 * Draws rectangles, ellipses and lines between two end points, x1,y1 and x2,y2, taken relative to
 * the item's left and top. Each drawing pass selects a pen made from the penstyle, pensize and
 * pencolor properties, lets the shape's DrawFigure draw, then restores the canvas and deletes the
 * pen. A measuring call only grows the height. A drawing call first decides whether the shape fits
 * on the current page, and uses breakState so that it is placed once.
 */
#include "renderer/shapes.h"

#include "platform/gdi.h"
#include "renderer/pages.h"

using namespace folvane;

namespace {

const std::u16string kRectClass = u"rect";
const std::u16string kEllipseClass = u"ellipse";
const std::u16string kLineClass = u"line";

} // namespace

TShape::TShape(TDocItem* parent, ItemType type, const std::u16string& presetClass)
    : TDocContent(parent, type, presetClass) {
    x1 = NewProperty<TScalarProperty>("x1", 0.0, kUnitPx);
    y1 = NewProperty<TScalarProperty>("y1", 0.0, kUnitPx);
    x2 = NewProperty<TScalarProperty>("x2", 0.0, kUnitPx);
    y2 = NewProperty<TScalarProperty>("y2", 0.0, kUnitPx);
}

// An earlier pen still selected is released first, so a shape holds at most one pen. The canvas is
// kept so that ReleasePen restores the old pen on the same canvas.
void TShape::SelectPen() {
    if (previousPen_) ReleasePen();
    win::HDC canvas = TDocument::GetCanvas();
    pen_ = win::CreatePen(PenStyleOf(penstyle->Code()), TruncToInt(pensize->GetValue()),
                          pencolor->ColorRef());
    penCanvas_ = canvas;
    previousPen_ = win::SelectObject(canvas, pen_);
}

// Does nothing without a pen, so a second call is harmless. Otherwise it puts the replaced object
// back before deleting the pen.
void TShape::ReleasePen() {
    if (!pen_) return;
    if (previousPen_) win::SelectObject(penCanvas_, previousPen_);
    win::DeleteObject(pen_);
    pen_ = 0;
    previousPen_ = 0;
    penCanvas_ = 0;
}

bool TShape::Draw(TRenderPass* pass, int32_t& out, bool measureOnly) {
    out = 0;
    if (measureOnly) {
        // Measuring only stretches the height down to the lower end point and never shrinks it.
        // With y1 = 40, y2 = 90 and a height of 50, the height becomes 90.
        double lowest = std::max(y1->GetValue(), y2->GetValue());
        if (lowest > height->GetValue()) height->SetValue(lowest);
        out = TruncToInt(height->GetValue());
        AdvanceCursor(GetOuterHeight());
        return true;
    }
    // A breakState of 2 marks the shape as finished, either drawn or given up as too tall, so
    // later calls return at once.
    if (breakState == 2) return true;
    TPage* page = GetPage();
    bool forced = page && page->ForcingFit();
    if (IsTooTallForPage() && !forced) {
        breakState = 2;
        return false;
    }
    // A shape in the flow needs more rows than it is high, so one that would exactly fill the
    // rest of the page moves to the next. One as tall as a whole page, which no page has more
    // rows for, takes exactly its rows instead of leaving an empty page behind.
    if (page && !absolute && !forced) {
        int32_t outer = GetOuterHeight();
        // With a content height of 1000 and an outer height of 300, 301 rows are needed. A bottom
        // of 1000 and a cursor of 700 leave 301 rows, which fits; a cursor of 701 leaves 300,
        // which does not.
        int32_t needed = page->GetContentHeight() > outer ? outer + 1 : outer;
        if (page->GetContentBottom() - Cursor() + 1 < needed) return false;
    }
    breakState = 1;
    EnterParentSpace(false);
    // Without a pass the shape always draws; with a pass, only a drawing pass does. The rest of
    // the steps still settle breakState and the cursor.
    if (pass ? pass->drawing : true) {
        BeginRotation();
        SelectPen();
        double l = left->GetValue(), t = top->GetValue();
        win::POINT p1{TruncToInt(l + x1->GetValue()), TruncToInt(t + y1->GetValue())};
        win::POINT p2{TruncToInt(l + x2->GetValue()), TruncToInt(t + y2->GetValue())};
        DrawFigure(TDocument::GetCanvas(), p1, p2);
        ReleasePen();
        EndRotation();
    }
    breakState = 2;
    // A relative shape moves the cursor below its outer height; any other leaves the parent's
    // space instead.
    if (IsRelative())
        AdvanceCursor(GetOuterHeight());
    else
        LeaveParentSpace(false);
    out = TruncToInt(height->GetValue());
    return true;
}

TFilledShape::TFilledShape(TDocItem* parent, ItemType type, const std::u16string& presetClass)
    : TShape(parent, type, presetClass) {
    filled = NewProperty<TConstantProperty>("filled", uint32_t{kOff});
    fillcolor = NewProperty<TColorProperty>("fillcolor", 0, 0, 0);
}

TRect::TRect(TDocItem* parent) : TFilledShape(parent, kTypeRect, kRectClass) {}

void TRect::DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) {
    // The shape is filled only when the code is exactly kOn. The earlier brush is put back before
    // the new one is deleted.
    if (filled->Code() == kOn) {
        win::HBRUSH brush = win::CreateSolidBrush(fillcolor->ColorRef());
        win::HGDIOBJ previous = win::SelectObject(canvas, brush);
        win::Rectangle(canvas, p1.x, p1.y, p2.x, p2.y);
        win::SelectObject(canvas, previous);
        win::DeleteObject(brush);
        return;
    }
    // Unfilled, the outline is a polyline whose fifth point repeats the first to close it, leaving
    // the inside untouched.
    win::POINT points[5] = {p1, {p2.x, p1.y}, p2, {p1.x, p2.y}, p1};
    win::Polyline(canvas, points, 5);
}

TEllipse::TEllipse(TDocItem* parent) : TFilledShape(parent, kTypeEllipse, kEllipseClass) {}

void TEllipse::DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) {
    if (filled->Code() == kOn) {
        win::HBRUSH brush = win::CreateSolidBrush(fillcolor->ColorRef());
        win::HGDIOBJ previous = win::SelectObject(canvas, brush);
        win::Ellipse(canvas, p1.x, p1.y, p2.x, p2.y);
        win::SelectObject(canvas, previous);
        win::DeleteObject(brush);
        return;
    }
    // Start and end points that coincide make GDI draw the whole outline of the ellipse.
    win::Arc(canvas, p1.x, p1.y, p2.x, p2.y, 0, 0, 0, 0);
}

TLine::TLine(TDocItem* parent) : TShape(parent, kTypeLine, kLineClass) {}

void TLine::DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) {
    win::POINT points[2] = {p1, p2};
    win::Polyline(canvas, points, 2);
}
