// Simple figures drawn inside their box: rectangles, ellipses and lines. The print template's
// mounting marks are absolutely positioned ellipses and lines.
#pragma once

#include "renderer/contents.h"

class TShape : public TDocContent {
public:
    TShape(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass);

    bool Draw(TRenderPass* pass, int32_t& out, bool measureOnly) override;
    virtual void SelectPen();
    virtual void ReleasePen();

    TScalarProperty* x1;
    TScalarProperty* y1;
    TScalarProperty* x2;
    TScalarProperty* y2;

protected:
    // Draws the figure between the two corner (or end) points.
    virtual void DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) = 0;

private:
    win::HGDIOBJ previousPen_ = 0;
    win::HPEN pen_ = 0;
    win::HDC penCanvas_ = 0;
};

// A shape with an optional fill.
class TFilledShape : public TShape {
public:
    TFilledShape(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass);

    TConstantProperty* filled;
    TColorProperty* fillcolor;
};

class TRect : public TFilledShape {
public:
    explicit TRect(TDocItem* parent);

protected:
    void DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) override;
};

class TEllipse : public TFilledShape {
public:
    explicit TEllipse(TDocItem* parent);

protected:
    void DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) override;
};

class TLine : public TShape {
public:
    explicit TLine(TDocItem* parent);

protected:
    void DrawFigure(win::HDC canvas, const win::POINT& p1, const win::POINT& p2) override;
};
