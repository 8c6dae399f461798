/*
 * Tests the script-font generator as a whole and the letter measurements it is built on. The first
 * test runs the generator binary once per listed face and requires its output to equal the shipped
 * file byte for byte; the second requires a non-zero exit on bad arguments. The rest load system
 * DejaVu and FreeSerif faces through Face and check measureLetter's ink box, right-hand room,
 * drill points and family names. Flattener rebuilds each outline as polygons so every drill point
 * can be tested against the glyph's real ink.
 */
#include "testsupport/scratch_folder.h"
#include "tools/letter_shape.h"

#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kFreeSerif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a FreeType library and one face for a single test; when the face cannot be loaded get()
// returns null, which each test checks before going on.
class Face {
public:
    explicit Face(const char* path) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path, 0, &face_);
    }
    ~Face() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FT_Face get() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Flattens an outline into polygons, independently of the raster the generator uses.
struct Flattener {
    std::vector<std::vector<std::pair<double, double>>> contours;
    // The pen position, where the next segment starts; conicTo needs it because FreeType passes
    // only the control and end points.
    double x = 0, y = 0;

    static int moveTo(const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        f->contours.emplace_back();
        f->x = to->x, f->y = to->y;
        f->contours.back().push_back({f->x, f->y});
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        f->x = to->x, f->y = to->y;
        f->contours.back().push_back({f->x, f->y});
        return 0;
    }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        const double x0 = f->x, y0 = f->y;
        // Samples the quadratic curve at t = 1/16 … 1, skipping t = 0 since that point is already
        // in the contour; at t = 0.5 the point is 0.25·start + 0.5·control + 0.25·end.
        for (int i = 1; i <= 16; ++i) {
            const double t = i / 16.0, u = 1 - t;
            f->contours.back().push_back({u * u * x0 + 2 * u * t * c->x + t * t * to->x,
                                          u * u * y0 + 2 * u * t * c->y + t * t * to->y});
        }
        f->x = to->x, f->y = to->y;
        return 0;
    }
    // A cubic segment is joined by a straight line from the current point to its end point.
    static int cubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* self) {
        return lineTo(to, self);
    }

    // Non-zero winding number: the point is inside the letter's ink.
    bool inside(double px, double py) const {
        int winding = 0;
        for (const auto& c : contours)
            for (size_t i = 0; i < c.size(); ++i) {
                const auto [x0, y0] = c[i];
                // The modulo adds the edge from the last point back to the first, so each contour
                // counts as closed.
                const auto [x1, y1] = c[(i + 1) % c.size()];
                const double cross = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0);
                // Upward edges that cross the point's height with the point on their left add one,
                // downward ones with it on their right take one away; the half-open test y0 <= py
                // < y1 keeps a vertex lying exactly at py from being counted twice.
                if (y0 <= py && y1 > py && cross > 0) ++winding;
                if (y0 > py && y1 <= py && cross < 0) --winding;
            }
        return winding != 0;
    }
};

Flattener flatten(FT_Face face, char32_t code) {
    Flattener f;
    // FT_LOAD_NO_SCALE keeps coordinates in font units, the units LetterShape reports, so xMin +
    // right and yMin + up land a drill point on this outline.
    FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    FT_Outline_Funcs funcs{
        &Flattener::moveTo, &Flattener::lineTo, &Flattener::conicTo, &Flattener::cubicTo, 0, 0};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &f);
    return f;
}

} // namespace

TEST(ScriptFontGenerator, ShippedFilesAreWhatTheGeneratorWrites) {
    std::ifstream faces(FACES_LIST);
    const ScratchFolder scratch;
    int checked = 0;
    for (std::string line; std::getline(faces, line);) {
        // Every other line holds six tab-separated fields: output file name, face path, type,
        // alias, size list, and "capitals" for a capitals-only file.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            f.push_back(field);
        ASSERT_EQ(f.size(), 6u) << line;
        const std::string out = (scratch / f[0]).string();
        // Each field is quoted so a path or alias with spaces reaches the generator as one
        // argument.
        const std::string command = std::string(GENERATOR_PATH) + " '" + f[1] + "' '" + out +
                                    "' --type " + f[2] + " --alias '" + f[3] + "' --sizes " + f[4] +
                                    (f[5] == "capitals" ? " --capitals-only" : "");
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string shipped = readFile(std::string(SHIPPED_FONTS_DIR) + f[0]);
        EXPECT_FALSE(shipped.empty()) << f[0];
        // Comparing inside EXPECT_TRUE keeps a failure from printing both whole files.
        EXPECT_TRUE(readFile(out) == shipped) << f[0] << " differs from the generator's output";
        ++checked;
    }
    // The count makes an unreadable or shortened list fail rather than pass with nothing checked.
    EXPECT_EQ(checked, 11);
}

TEST(ScriptFontGenerator, RefusesBadArguments) {
    const std::string g = GENERATOR_PATH;
    EXPECT_NE(std::system((g + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(
        std::system(
            (g + " /no/such.ttf /dev/null --type 1 --alias A --sizes 30 2>/dev/null").c_str()),
        0);
    // The --sizes option is left out, so parseArguments refuses the arguments even though the face
    // can be read.
    EXPECT_NE(
        std::system((g + " " + kDejaVuSans + " /dev/null --type 1 --alias A 2>/dev/null").c_str()),
        0);
}

TEST(LetterShape, BoxesSpacingAndPullBack) {
    Face face(kDejaVuSans);
    ASSERT_NE(face.get(), nullptr);
    const auto h = fontgen::measureLetter(face.get(), U'H');
    ASSERT_TRUE(h && h->hasInk);
    // H stands on the base line, so its ink starts at 0 and its top is the capital height.
    EXPECT_EQ(h->yMin, 0);
    EXPECT_DOUBLE_EQ(fontgen::capitalHeight(face.get()), h->yMax);
    EXPECT_GT(h->advance, h->width());
    EXPECT_LT(h->roomLowerRight, 0.05 * h->width());
    EXPECT_LT(h->roomUpperRight, 0.05 * h->width());

    const auto t = fontgen::measureLetter(face.get(), U'T');
    EXPECT_GT(t->roomLowerRight, 0.3 * t->width());
    const auto l = fontgen::measureLetter(face.get(), U'L');
    EXPECT_GT(l->roomUpperRight, 0.5 * l->width());
    EXPECT_LT(l->roomLowerRight, 0.05 * l->width());

    const auto g = fontgen::measureLetter(face.get(), U'g');
    EXPECT_LT(g->yMin, -0.15 * h->yMax);

    const auto space = fontgen::measureLetter(face.get(), U' ');
    ASSERT_TRUE(space);
    EXPECT_FALSE(space->hasInk);
    EXPECT_GT(space->advance, 0);
    // The face has no glyph for this private-use code point, so nothing is returned.
    EXPECT_FALSE(fontgen::measureLetter(face.get(), U'\U0010FFFD'));
}

// Whether a piece takes one point or two, each lies inside the ink.
TEST(LetterShape, DrillPointsLieInsideTheStrokes) {
    for (const char* path : {kDejaVuSans, kFreeSerif}) {
        Face face(path);
        ASSERT_NE(face.get(), nullptr) << path;
        for (char32_t code : std::u32string(U"AHIOilg.,-&*\u2020ŁąÖjÜÉŚ\"?")) {
            const auto shape = fontgen::measureLetter(face.get(), code);
            ASSERT_TRUE(shape && shape->hasInk) << path << " " << static_cast<int>(code);
            const Flattener outline = flatten(face.get(), code);
            // With minApart 0 every piece can take two points; with 1e9 each piece takes one,
            // unless the letter has a single piece.
            for (double minApart : {0.0, 1e9})
                for (const auto& p : shape->drillPoints(minApart)) {
                    EXPECT_TRUE(outline.inside(shape->xMin + p.right, shape->yMin + p.up))
                        << path << " letter " << static_cast<int>(code) << " point " << p.up << ","
                        << p.right;
                    // The point (0, 0) means "no mark" to the template writer, so no drill point
                    // may come out there.
                    EXPECT_FALSE(p.up == 0 && p.right == 0);
                }
            EXPECT_GE(shape->drillPoints(1e9).size(), 2u) << static_cast<int>(code);
        }
    }
}

// A piece held by one pin can turn on it: each piece of a letter in several pieces takes two
// points when they lie far enough apart, else one; a letter of one piece always takes two.
TEST(LetterShape, EachPieceTakesTwoPointsWhereTheyFitApart) {
    Face face(kDejaVuSans);
    ASSERT_NE(face.get(), nullptr);
    const auto u = fontgen::measureLetter(face.get(), U'Ü');
    ASSERT_TRUE(u && u->hasInk);
    ASSERT_EQ(u->pieces.size(), 3u);
    // At size 20 a capital is 20 mm high, so the 5 mm mark spans 5 · capHeight / 20 font units; a
    // capital height of 1400 gives 350.
    const double markAtSize20 = 5.0 * fontgen::capitalHeight(face.get()) / 20;
    const std::vector<fontgen::DrillPoint> points = u->drillPoints(markAtSize20);
    ASSERT_EQ(points.size(), 4u); // the U, the largest piece first, then one per dot
    EXPECT_GE(std::hypot(points[0].up - points[1].up, points[0].right - points[1].right),
              markAtSize20);
    // The dots lie in the top fifth of Ü's ink box, the U's two points below it.
    const double dotsFrom = u->height() * 0.8;
    EXPECT_TRUE(points[0].up < dotsFrom && points[1].up < dotsFrom);
    EXPECT_TRUE(points[2].up > dotsFrom && points[3].up > dotsFrom);
    // Three pieces: two points each when nothing is too close, one each when every pair is.
    EXPECT_EQ(u->drillPoints(0).size(), 6u);
    EXPECT_EQ(u->drillPoints(1e9).size(), 3u);

    const auto dot = fontgen::measureLetter(face.get(), U'.');
    ASSERT_TRUE(dot && dot->hasInk);
    ASSERT_EQ(dot->pieces.size(), 1u);
    // The dot is its own only piece, so it keeps two points however far apart they must be.
    EXPECT_EQ(dot->drillPoints(1e9).size(), 2u);
}

TEST(LetterShape, FamilyNameIsTheFacesOwnNotTheSharedTypographicOne) {
    Face condensed("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
    ASSERT_NE(condensed.get(), nullptr);
    EXPECT_EQ(fontgen::familyName(condensed.get()), "DejaVu Sans Condensed");
    Face regular(kDejaVuSans);
    EXPECT_EQ(fontgen::familyName(regular.get()), "DejaVu Sans");
}
