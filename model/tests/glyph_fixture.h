// Letters of a test face: a size of a face filled with glyphs of given measures and mounting
// points. Shared by the tests of the model and of its markup.
#pragma once

#include "model/data.h"

#include <utility>
#include <vector>

struct LetterSpec {
    unsigned char code;
    double width, height, spacing;
    double dislb = 0, disback = 0, disnext = 0, baseline = 0;
    // Mounting points as (X up from the bottom, Y right from the left), mm.
    std::vector<std::pair<double, double>> points = {};
};

// Adds a size of `value` holding the given letters to the face; answers its glyphs.
inline TGlyphsList* addFontSize(TFontFace* face, int value,
                                const std::vector<LetterSpec>& letters) {
    TFontSize* size = face->Sizes->NewItemT();
    size->Value.SetValue(value);
    for (const LetterSpec& l : letters) {
        TGlyph* glyph = size->Glyphs->NewItemT();
        glyph->Char.SetValue(l.code);
        glyph->Width.SetValue(l.width);
        glyph->Height.SetValue(l.height);
        glyph->Spacing.SetValue(l.spacing);
        glyph->Dislb.SetValue(l.dislb);
        glyph->Disback.SetValue(l.disback);
        glyph->Disnext.SetValue(l.disnext);
        glyph->Baseline.SetValue(l.baseline);
        for (const auto& [x, y] : l.points) {
            TMountingPoint* point = glyph->MountingPoints->NewItemT();
            point->X.SetValue(x);
            point->Y.SetValue(y);
        }
    }
    return size->Glyphs;
}
