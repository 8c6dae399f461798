// Renderable items: the base of every block and content of a page template. It holds the
// properties every element accepts, reads attributes through style classes, inherits its parent's
// font and text settings, measures its text line height and declares the layout protocol that
// blocks, pages and contents implement.
#pragma once

#include "platform/gdi_types.h"
#include "renderer/document.h"
#include "renderer/item_types.h"

#include <memory>
#include <string>
#include <vector>

class CContextBitmap;

namespace folvane {
// Every item from the page template down renders; the document and style classes do not.
inline bool IsRenderableType(int32_t type) {
    return type >= kTypePage;
}
inline bool IsBlockType(int32_t type) {
    return type == kTypePage || type == kTypePara || type == kTypeDiv || type == kTypeTable ||
           (type >= kTypeRow && type <= kTypePageBreak);
}
inline bool IsDelimiterType(int32_t type) {
    return type == kTypePageBegin || type == kTypePageEnd;
}

// The size of a rectangle whose right and bottom edges lie inside it, as the layout's do.
inline int32_t InclusiveWidth(const win::RECT& r) {
    return r.right - r.left + 1;
}
inline int32_t InclusiveHeight(const win::RECT& r) {
    return r.bottom - r.top + 1;
}
} // namespace folvane

class TRenderableItem : public TDocItem {
public:
    // The state of an item at the start of one physical page, recorded while counting.
    struct TBreakPointParams {
        int32_t page = 0;
        int32_t state = 0;
        int32_t consumed = 0;
        int32_t nextChild = 0;
        int32_t lastLine = -1; // texts only
    };

    // `presetClass`, the style class every item of the kind names unless its markup names
    // another, is a text of the code that lasts as long as the program; empty for none.
    TRenderableItem(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass);
    ~TRenderableItem() override;

    void ReadXML(const XMLElement* element) override;
    void ApplyClass(const TClass& style);
    TBreakPointParams* FindBreakPoint(int32_t page);

    void SelectFont();
    void ReleaseFont();
    int32_t GetTextHeight();
    int32_t GetInterlineExtra();
    int32_t GetLineHeight();

    TRenderableItem* GetParentItem() const;
    int GetItemCount() const { return GetChildCount(); }
    TRenderableItem* GetItem(int index) const;
    virtual std::string GetTagName() const = 0;
    win::RECT GetBoxRect() const;
    virtual win::RECT GetOuterRect() const = 0;
    virtual win::RECT GetContentRect() const = 0;
    virtual void PlaceHorizontally();
    TPage* GetPage();
    TDocument* GetDocument();

    virtual bool IsBreakable() const;
    virtual int32_t GetOuterHeight() const = 0;
    virtual int32_t GetContentHeight() const = 0;
    virtual int32_t GetContentWidth() const = 0;
    virtual int32_t GetPaddingHeight() const = 0;
    int32_t GetRemainingHeight() const;
    virtual bool IsTooTallForPage();
    bool IsAbsolute() const;
    virtual bool RepeatsOnEveryPage() const;
    virtual void BeginRotation();
    virtual void EndRotation();
    virtual void BeginClip(const win::RECT& rect);
    virtual void EndClip();
    virtual void Prepare();
    virtual int32_t Measure() = 0;
    virtual void ResetBreakState();
    virtual bool Render(TRenderPass* pass) = 0;
    virtual int32_t FitHeight(int32_t top, int32_t limit) = 0;
    virtual void SaveBreakPoint(int32_t page);
    virtual bool RestoreBreakPoint(int32_t page);

    // Pixels per inch of lengths: the device's, else the resolution setting, times the scale.
    static double GetUnitResolution();

    // Resolves every length except the line spacing to pixels.
    void ResolveLengths();
    bool IsRelative() const { return position->Code() != folvane::kAbsolute; }
    // The indexes of the absolutely positioned children, in order; found when measuring.
    const std::vector<int>& AbsoluteChildren() const { return absoluteChildren_; }

    TTextProperty* className;
    TTextProperty* name;
    TConstantProperty* textalign;
    TConstantProperty* textvalign;
    TTextProperty* fontface;
    TColorProperty* fontcolor;
    TScalarProperty* fontsize;
    TConstantProperty* fontbold;
    TConstantProperty* fontitalic;
    TConstantProperty* fontunderline;
    TScalarProperty* height;
    TScalarProperty* width;
    TConstantProperty* valign;
    TConstantProperty* align;
    TConstantProperty* breakable;
    TScalarProperty* left;
    TScalarProperty* top;
    TConstantProperty* negativecoordinatesmode;
    TScalarProperty* interln;
    TAngleProperty* rotation;
    TConstantProperty* position;
    TConstantProperty* verticalorder;
    TColorProperty* pencolor;
    TScalarProperty* pensize;
    TConstantProperty* penstyle;

    // Layout state.
    int32_t breakState = 0;
    int32_t consumedHeight = 0;
    bool hasAbsoluteChildren = false;
    bool absolute = false;
    int32_t nextChild = 0;
    int32_t savedLeft = 0;
    int32_t savedTop = 0;
    win::HDC savedCanvas = 0;
    std::unique_ptr<CContextBitmap> rotationBitmap;
    int32_t valignOffset = 0;
    win::HRGN savedClip = 0;
    bool clipped = false;

protected:
    void CollectAbsoluteChildren();

    std::vector<TBreakPointParams> breakPoints_;
    int32_t textHeight_ = 0;
    std::vector<int> absoluteChildren_;

private:
    // The box as the markup gave it, in pixels: every pagination places the item from it again,
    // so that paginating twice gives the same layout.
    bool boxKept_ = false;
    double givenLeft_ = 0, givenTop_ = 0, givenWidth_ = 0, givenHeight_ = 0;

    win::HGDIOBJ previousObject_ = 0;
    win::HDC fontCanvas_ = 0; // the canvas the font was selected into
    win::HFONT font_ = 0;
    int32_t fontCount_ = 0;
};

namespace folvane {
// Off-screen bitmaps and scaled pictures of an item stay within this many pixels a side.
constexpr int32_t kMaxBitmapSide = 32768;
} // namespace folvane

// Pen style of a style keyword: dash, dot, dash-dot, dash-dot-dot, else solid.
int PenStyleOf(uint32_t keyword);
