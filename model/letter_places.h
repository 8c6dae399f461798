// Where the template puts the letters of a line and how much room the line takes: the one rule
// that the markup generator draws them by, that the line's width is measured by and that the view
// measures a drag by. A measure of its own could only disagree with where the letters are drawn.
#pragma once

#include "model/data.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace letter_places {

// Calls `visit(index, character, glyph, left)` for each letter of `line` that has a glyph, left to
// right, `left` being its left edge in mm from where the pen starts: its spacing before and, after
// a drawn letter, the glyph's spacing less that letter's pull-back (and less its pull towards the
// next when this glyph has none); after the glyph come its width, its spacing after and the fixed
// spacing. A letter the face lacks is not drawn, so it neither moves the pen nor stands between
// two drawn letters. Stored spacings may put a letter left of where the pen starts.
template <typename Visit>
void ForEachLetterFromPen(TTextLine& line, bool fixedSpacingOn, double fixedSpacing,
                          Visit&& visit) {
    TCharactersList* characters = line.Characters;
    const int count = characters ? characters->GetCount() : 0;
    double v = 0.0;
    // Each letter's glyph is looked up once: the distances between two letters come from both
    // glyphs, and a look-up first finds the letter's project.
    TGlyph* previousDrawn = nullptr;
    for (int i = 0; i < count; ++i) {
        TCharacter* character = characters->ItemT(i);
        TGlyph* glyph = character ? character->GetGlyph() : nullptr;
        if (!glyph) continue;
        v += character->SpaceBefore.GetValue();
        if (previousDrawn) {
            const double disnext = previousDrawn->Disnext.GetValue();
            v -= previousDrawn->Disback.GetValue();
            if (disnext > 0 && glyph->Disnext.GetValue() == 0) v -= disnext;
            v += glyph->Spacing.GetValue();
        }
        visit(i, *character, *glyph, v);
        v += glyph->Width.GetValue() + character->SpaceAfter.GetValue();
        if (fixedSpacingOn) v += fixedSpacing;
        previousDrawn = glyph;
    }
}

// The fixed spacing between letters as the line's project sets it: off without a project.
struct TFixedSpacing {
    bool On = false;
    double Value = 0.0;
};
inline TFixedSpacing FixedSpacingOf(TTextLine& line) {
    TScriptProject* project = line.GetProject();
    if (!project) return {};
    return {project->FixedSpacingOn.GetValue(), double(project->FixedSpacing.GetValue())};
}

// Where a placed letter's ink ends, and where the pen stands after it: past its spacing after,
// which a line ending in it keeps as room (the fixed spacing belongs between letters, not here).
inline double InkEnd(TGlyph& glyph, double left) {
    return left + glyph.Width.GetValue();
}
inline double PenEnd(TCharacter& character, TGlyph& glyph, double left) {
    return InkEnd(glyph, left) + character.SpaceAfter.GetValue();
}

// The room a line takes, in mm from where the pen starts: from that start, or from the leftmost
// letter when stored spacings put one left of it, to the farthest letter's ink or the pen after
// it, whichever reaches farther. Letters without a glyph are not drawn and take no room.
struct TLineRoom {
    double Start = 0.0;
    double End = 0.0;
    double Width() const { return End - Start; }
};

inline TLineRoom MeasureLine(TTextLine& line, bool fixedSpacingOn, double fixedSpacing) {
    TLineRoom room;
    double farthest = -std::numeric_limits<double>::infinity();
    ForEachLetterFromPen(
        line, fixedSpacingOn, fixedSpacing,
        [&](int, TCharacter& character, TGlyph& glyph, double left) {
            room.Start = std::min(room.Start, left);
            farthest = std::max({farthest, InkEnd(glyph, left), PenEnd(character, glyph, left)});
        });
    room.End = std::max(room.Start, farthest);
    return room;
}

// The room `line` takes with its project's fixed spacing.
inline TLineRoom MeasureLine(TTextLine& line) {
    const TFixedSpacing fixed = FixedSpacingOf(line);
    return MeasureLine(line, fixed.On, fixed.Value);
}

// Calls `visit(index, character, glyph, left)` for each letter of `line` that has a glyph, left to
// right, `left` being its left edge in mm from the start of the line's room, `room` as
// `MeasureLine` measured it with the same spacing: no letter lies left of its line, whatever the
// stored spacings, and every one lies within the line's width.
template <typename Visit>
void ForEachPlacedLetter(TTextLine& line, bool fixedSpacingOn, double fixedSpacing,
                         const TLineRoom& room, Visit&& visit) {
    ForEachLetterFromPen(line, fixedSpacingOn, fixedSpacing,
                         [&](int index, TCharacter& character, TGlyph& glyph, double left) {
                             visit(index, character, glyph, left - room.Start);
                         });
}

// The same, measuring the line's room first.
template <typename Visit>
void ForEachPlacedLetter(TTextLine& line, bool fixedSpacingOn, double fixedSpacing, Visit&& visit) {
    ForEachPlacedLetter(line, fixedSpacingOn, fixedSpacing,
                        MeasureLine(line, fixedSpacingOn, fixedSpacing),
                        std::forward<Visit>(visit));
}

} // namespace letter_places
