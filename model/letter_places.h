// Where the template puts the letters of a line: the one rule that the markup generator draws
// them by and that the view measures a drag by.
#pragma once

#include "model/data.h"

// Calls `visit(index, character, glyph, left)` for each letter of `line` that has a glyph, left to
// right, `left` being its left edge in mm from the line's start: its spacing before and, after a
// letter, the glyph's spacing less that letter's pull-back (and less its pull towards the next
// when this glyph has none); after the glyph come its width, its spacing after and the fixed
// spacing.
template <typename Visit>
void ForEachPlacedLetter(TTextLine& line, bool fixedSpacingOn, double fixedSpacing, Visit&& visit) {
    TCharactersList* characters = line.Characters;
    const int count = characters ? characters->GetCount() : 0;
    double v = 0.0;
    // Each letter's glyph is looked up once: the distances between two letters come from both
    // glyphs, and a look-up first finds the letter's project.
    TGlyph* glyph = nullptr;
    for (int i = 0; i < count; ++i) {
        TGlyph* const previousGlyph = glyph;
        TCharacter* character = characters->ItemT(i);
        glyph = character ? character->GetGlyph() : nullptr;
        if (!glyph) continue;
        v += character->SpaceBefore.GetValue();
        if (i > 0 && characters->ItemT(i - 1)) {
            const double disback = previousGlyph ? previousGlyph->Disback.GetValue() : 0.0;
            const double disnext = previousGlyph ? previousGlyph->Disnext.GetValue() : 0.0;
            v -= disback;
            if (disnext > 0 && glyph->Disnext.GetValue() == 0) v -= disnext;
            v += glyph->Spacing.GetValue();
        }
        visit(i, *character, *glyph, v);
        v += glyph->Width.GetValue() + character->SpaceAfter.GetValue();
        if (fixedSpacingOn) v += fixedSpacing;
    }
}
