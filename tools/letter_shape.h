// Measures one letter of a TrueType face the way a mason's script-font file describes it: the
// ink box, the spacing around it, the pull-back for the next letter and where to drill.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fontgen {

// A drill point in font units, measured from the ink box's bottom-left corner.
struct DrillPoint {
    double up = 0;    // above the ink box's bottom edge
    double right = 0; // right of the ink box's left edge
};

using PointPair = std::pair<DrillPoint, DrillPoint>;

// Where to drill one piece of a letter's metal.
struct PieceDrill {
    // One in each half of the piece's ink box along its longer side; nothing when a half holds
    // no ink deep enough to drill.
    std::optional<PointPair> two;
    // The same, each aimed at its half's far end: for a piece whose deep ink gathers at its
    // middle (the thick spine of a serif S), where the first two come too close together.
    std::optional<PointPair> spread;
    // The deepest spot nearest the piece's centre, for a piece too small for two.
    DrillPoint one;
};

struct LetterShape {
    bool hasInk = false;
    // Exact ink bounds of the outline, font units, y up.
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double advance = 0;
    // Empty room at the ink box's right edge in the lower and the upper half of the box: the
    // next letter can move back into it (T, P, 7 below; L, r above).
    double roomLowerRight = 0;
    double roomUpperRight = 0;
    // Where each separate piece of ink (the body, a dot, an accent) may be drilled, the largest
    // piece first, then from top to bottom.
    std::vector<PieceDrill> pieces;

    // The drill points of the letter when two points of one piece must lie at least minApart
    // apart (font units) for their marks to stay clear of each other. A piece held by one pin
    // can turn on it, so each piece gets two where they fit and one where they do not. A letter
    // of one piece always gets its two: it has nothing else to hold it.
    std::vector<DrillPoint> drillPoints(double minApart) const;

    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
};

// Measures the glyph of a Unicode code point; nothing when the face has no glyph for it.
std::optional<LetterShape> measureLetter(FT_Face face, char32_t code);

// Height of the capital H in font units (the face's letter size reference).
double capitalHeight(FT_Face face);

// The family name that font lookup by name matches (the face's own family, e.g. "DejaVu Sans
// Condensed", not the typographic family it shares with its siblings).
std::string familyName(FT_Face face);

} // namespace fontgen
