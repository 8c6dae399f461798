// Measures one letter of a TrueType face the way a mason's script-font file describes it: the
// ink box, the spacing around it, the pull-back for the next letter and where to drill.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>
#include <vector>

namespace fontgen {

// A drill point in font units, measured from the ink box's bottom-left corner.
struct DrillPoint {
    double up = 0;    // above the ink box's bottom edge
    double right = 0; // right of the ink box's left edge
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
    // Two, one in each half of the ink box, and one more for each separate piece of ink (a dot,
    // an accent) that those two miss.
    std::vector<DrillPoint> drillPoints;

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
