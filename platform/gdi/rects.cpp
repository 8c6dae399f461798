// Rectangle arithmetic: right and bottom edges are outside the rectangle.
#include "platform/gdi.h"

#include <algorithm>

namespace win {

namespace {

// Zero or negative extent counts as empty: {5,5,5,9} is empty because left >= right, and an
// inverted rectangle is empty too.
bool empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dest, const RECT* src) {
    if (dest == nullptr || src == nullptr) return FALSE;
    *dest = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    // A null pointer is reported as an empty rectangle, not as a failure.
    return rect == nullptr || empty(*rect) ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (a == nullptr || b == nullptr) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) return FALSE;
    // The right and bottom edges are excluded: with right 10, x 9 is inside and x 10 is not.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// A negative dx or dy shrinks the rectangle. The result is not checked, so it may become empty or
// inverted.
BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // For a={0,0,10,10} and b={5,5,20,20} this gives {5,5,10,10}. Rectangles that only touch, such
    // as {0,0,5,5} and {5,0,9,5}, give an empty result, which is zeroed with FALSE returned.
    const RECT r = {std::max(a->left, b->left), std::max(a->top, b->top),
                    std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (empty(r)) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Empty inputs are ignored rather than stretching the union toward their corners. When both
    // are empty, the result is zeroed and FALSE is returned.
    if (empty(*a) && empty(*b)) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    if (empty(*a)) {
        *dest = *b;
        return TRUE;
    }
    if (empty(*b)) {
        *dest = *a;
        return TRUE;
    }
    *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
             std::max(a->bottom, b->bottom)};
    return TRUE;
}

} // namespace win
