// The drawing objects behind pen, brush, region, palette and font handles.
#pragma once

#include "platform/gdi/handles.h"
#include "platform/gdi_types.h"

#include <QRegion>

#include <memory>
#include <string>
#include <vector>

namespace platform::fonts {
class Font;
}

namespace platform::gdi {

struct Pen : Object {
    win::DWORD style = win::PS_SOLID; // the whole style word: kind, end cap, join, type
    int width = 0;
    win::COLORREF color = 0;
    std::vector<win::DWORD> userStyle;
    int kind() const { return static_cast<int>(style & win::PS_STYLE_MASK); }
};

struct Brush : Object {
    win::UINT style = win::BS_SOLID;
    win::COLORREF color = 0;
};

// A set of device rectangles.
struct Region : Object {
    QRegion area;
};

struct Palette : Object {
    std::vector<win::PALETTEENTRY> entries;
};

// A logical font with the face it resolved to.
struct FontObject : Object {
    win::LONG height = 0;
    win::LONG width = 0;
    win::LONG escapement = 0;
    win::LONG orientation = 0;
    win::LONG weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    win::BYTE charSet = 0;
    win::BYTE outPrecision = 0;
    win::BYTE clipPrecision = 0;
    win::BYTE quality = 0;
    win::BYTE pitchAndFamily = 0;
    std::u16string face;
    std::shared_ptr<const fonts::Font> resolved;
};

// A region's kind by its rectangle count.
inline int regionKind(const QRegion& r) {
    if (r.isEmpty()) return win::NULLREGION;
    return r.rectCount() == 1 ? win::SIMPLEREGION : win::COMPLEXREGION;
}

} // namespace platform::gdi
