// The glyph element: one character of a TrueType face drawn as its outline scaled into the
// element's box, either as contour lines with the item's pen or filled in the font colour.
#pragma once

#include "renderer/contents.h"

#include <memory>

class TStrokeCollection;

class TGlyph : public TDocContent {
public:
    explicit TGlyph(TDocItem* parent);
    ~TGlyph() override;

    void PlaceHorizontally() override;
    bool Draw(TRenderPass* pass, int32_t& out, bool measureOnly) override;

    const TStrokeCollection* Strokes() const { return strokes_.get(); }

    TTextProperty* character;
    TConstantProperty* outline;
    TConstantProperty* proportions;

private:
    void LoadStrokes();
    void DrawStrokes(const win::RECT& box);

    // Shared with the glyph cache: a letter's strokes are the same in every item that shows it.
    std::shared_ptr<const TStrokeCollection> strokes_;
};
