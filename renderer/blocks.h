// Blocks: items with a margin, border, padding and background around their children, laid out
// over as many physical pages as they need. `p` and `div` are plain blocks.
#pragma once

#include "renderer/items.h"

#include <memory>

class CPicture;

class TDocBlock : public TRenderableItem {
public:
    TDocBlock(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass);
    ~TDocBlock() override;

    std::string GetTagName() const override;
    win::RECT GetOuterRect() const override { return GetMarginRect(); }
    win::RECT GetContentRect() const override { return GetBlockContentRect(); }
    int32_t GetOuterHeight() const override;
    int32_t GetContentHeight() const override;
    int32_t GetContentWidth() const override;
    int32_t GetPaddingHeight() const override;
    int32_t Measure() override;
    bool Render(TRenderPass* pass) override;
    int32_t FitHeight(int32_t top, int32_t limit) override;

    virtual void LoadBackgroundImage(int32_t w, int32_t h);
    virtual void DrawBorderSide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n,
                                bool inwardNegative, uint32_t style);
    virtual void DrawFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void PaintDecoration(int32_t a, const win::RECT& r);
    win::RECT GetMarginRect() const;
    win::RECT GetBorderInnerRect() const;
    win::RECT GetBlockContentRect() const;
    TDocBlock* GetParentBlock() const;
    void PlaceChildrenVertically();
    // The child item of a block or content type code; null for a code this block cannot hold,
    // and then the markup element is skipped with everything below it.
    virtual TRenderableItem* AddBlock(int32_t type);
    virtual TRenderableItem* AddContent(int32_t type);

    TScalarProperty* margin;
    TScalarProperty* marginTop;
    TScalarProperty* marginLeft;
    TScalarProperty* marginBottom;
    TScalarProperty* marginRight;
    TColorProperty* margincolor;
    TScalarProperty* padding;
    TScalarProperty* paddingTop;
    TScalarProperty* paddingLeft;
    TScalarProperty* paddingBottom;
    TScalarProperty* paddingRight;
    TColorProperty* bordercolor;
    TScalarProperty* border;
    TScalarProperty* borderTop;
    TScalarProperty* borderLeft;
    TScalarProperty* borderBottom;
    TScalarProperty* borderRight;
    TConstantProperty* borderstyle;
    TConstantProperty* borderstyleLeft;
    TConstantProperty* borderstyleTop;
    TConstantProperty* borderstyleRight;
    TConstantProperty* borderstyleBottom;
    TColorProperty* bcgcolor;
    TTextProperty* bcgimage;
    TConstantProperty* bcgimagescaling;
    TConstantProperty* transparent;

    std::unique_ptr<CPicture> background;
    bool decorate = true;

protected:
    // A slice of the rest of a block: its height, and what the block lays out below it.
    struct TSlice {
        int32_t height;
        int32_t after;
    };
    // How much of the rest fits between top and limit; the result of FitHeight.
    TSlice FitSlice(int32_t top, int32_t limit);

    // Renders the absolute children drawn below (`below` true) or above the flow, clipped to r.
    void RenderAbsoluteChildren(TRenderPass* pass, const win::RECT& r, bool below);
};

class TPara : public TDocBlock {
public:
    explicit TPara(TDocItem* parent);
};

class TDiv : public TDocBlock {
public:
    explicit TDiv(TDocItem* parent);
};
