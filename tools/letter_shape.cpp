#include "tools/letter_shape.h"

#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace fontgen {

namespace {

// Pixels per em for the ink raster. Large enough that the deepest point of a thin stroke is
// found to a small fraction of a millimetre at every letter size.
constexpr int kRasterEm = 600;

struct InkRaster {
    int width = 0, height = 0;
    int left = 0, top = 0; // bitmap origin in pixels relative to the pen position, y up
    std::vector<unsigned char> ink;

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x] != 0;
    }
};

std::optional<InkRaster> rasterize(FT_Face face, FT_UInt index) {
    if (FT_Set_Pixel_Sizes(face, kRasterEm, kRasterEm) != 0) return std::nullopt;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    InkRaster raster;
    raster.width = static_cast<int>(bitmap.width);
    raster.height = static_cast<int>(bitmap.rows);
    raster.left = face->glyph->bitmap_left;
    raster.top = face->glyph->bitmap_top;
    raster.ink.resize(static_cast<size_t>(raster.width) * raster.height);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            raster.ink[y * raster.width + x] = bitmap.buffer[y * bitmap.pitch + x] >= 128;
    return raster;
}

// Chamfer (3-4) distance of every ink pixel to the nearest blank: the deepest pixels lie in
// the middle of the thickest strokes, where a pin holds best.
std::vector<int> inkDepth(const InkRaster& r) {
    const int big = std::numeric_limits<int>::max() / 2;
    std::vector<int> d(r.ink.size());
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
        return d[y * r.width + x];
    };
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            if (!r.at(x, y)) {
                d[y * r.width + x] = 0;
                continue;
            }
            int v = big;
            v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4,
                          at(x + 1, y - 1) + 4});
            d[y * r.width + x] = v;
        }
    for (int y = r.height - 1; y >= 0; --y)
        for (int x = r.width - 1; x >= 0; --x) {
            int& v = d[y * r.width + x];
            if (v == 0) continue;
            v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4,
                          at(x - 1, y + 1) + 4});
        }
    return d;
}

// The separate pieces of a letter's ink, each a piece of metal of its own: the dots of Ü, the
// accent of É, the inner dot of a dotted zero. Pixels that touch at a corner belong together, so
// that a thin slanted stroke, which the raster may draw as a staircase of corners, stays one
// piece.
struct InkPieces {
    std::vector<int> label; // piece of each pixel, -1 on blank
    int count = 0;
};

InkPieces inkPieces(const InkRaster& r) {
    InkPieces pieces;
    pieces.label.assign(r.ink.size(), -1);
    std::vector<std::pair<int, int>> pending;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            if (!r.at(x, y) || pieces.label[y * r.width + x] >= 0) continue;
            const int piece = pieces.count++;
            pieces.label[y * r.width + x] = piece;
            pending.push_back({x, y});
            while (!pending.empty()) {
                const auto [px, py] = pending.back();
                pending.pop_back();
                for (int ny = py - 1; ny <= py + 1; ++ny)
                    for (int nx = px - 1; nx <= px + 1; ++nx)
                        if (r.at(nx, ny) && pieces.label[ny * r.width + nx] < 0) {
                            pieces.label[ny * r.width + nx] = piece;
                            pending.push_back({nx, ny});
                        }
            }
        }
    return pieces;
}

// Pixels a drill point may be chosen from: a rectangle of the raster, and within it either all
// ink or only one piece's.
struct PinArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int piece = -1; // -1: every piece
};

// A spot of the raster to aim a pin at, pixels.
struct Aim {
    double x = 0, y = 0;
};

Aim centreOf(const PinArea& area) {
    return {(area.x0 + area.x1) / 2.0, (area.y0 + area.y1) / 2.0};
}

// Where to drill inside the area: among the pixels that lie well inside a stroke (at least 70 %
// as deep as the deepest one there), the one nearest the aim, by default the area's centre, so
// that the pins of a letter sit apart rather than side by side at a junction.
std::optional<std::pair<int, int>> pinSpot(const InkRaster& r, const std::vector<int>& depth,
                                           const InkPieces& pieces, const PinArea& area,
                                           std::optional<Aim> aim = std::nullopt) {
    const int x0 = std::max(0, area.x0), y0 = std::max(0, area.y0);
    const int x1 = std::min(r.width, area.x1), y1 = std::min(r.height, area.y1);
    auto depthAt = [&](int x, int y) {
        const int i = y * r.width + x;
        return area.piece < 0 || pieces.label[i] == area.piece ? depth[i] : 0;
    };
    int deepest = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            deepest = std::max(deepest, depthAt(x, y));
    if (deepest == 0) return std::nullopt;
    const int enough = std::max(1, deepest * 7 / 10);
    const auto [cx, cy] = aim.value_or(centreOf(area));
    double bestDistance = std::numeric_limits<double>::max();
    std::optional<std::pair<int, int>> at;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (depthAt(x, y) < enough) continue;
            const double d = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
            if (d < bestDistance) {
                bestDistance = d;
                at = {x, y};
            }
        }
    return at;
}

struct PieceBox {
    PinArea area;
    long pixels = 0;
};

// The smallest pixel rectangle around each piece, and how much ink the piece has.
std::vector<PieceBox> pieceBoxes(const InkRaster& r, const InkPieces& pieces) {
    std::vector<PieceBox> boxes(pieces.count);
    for (int piece = 0; piece < pieces.count; ++piece)
        boxes[piece].area = PinArea{r.width, r.height, 0, 0, piece};
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int piece = pieces.label[y * r.width + x];
            if (piece < 0) continue;
            PinArea& area = boxes[piece].area;
            area.x0 = std::min(area.x0, x), area.y0 = std::min(area.y0, y);
            area.x1 = std::max(area.x1, x + 1), area.y1 = std::max(area.y1, y + 1);
            ++boxes[piece].pixels;
        }
    return boxes;
}

// One half of an area along its longer side, and the middle of its edge away from the other half.
struct Half {
    PinArea area;
    Aim farEdge;
};

// The two halves of an area along its longer side: top and bottom, or left and right.
std::pair<Half, Half> halves(const PinArea& a) {
    const Aim centre = centreOf(a);
    if (a.y1 - a.y0 >= a.x1 - a.x0) {
        const int mid = a.y0 + (a.y1 - a.y0) / 2;
        return {Half{PinArea{a.x0, a.y0, a.x1, mid, a.piece}, Aim{centre.x, 1.0 * a.y0}},
                Half{PinArea{a.x0, mid, a.x1, a.y1, a.piece}, Aim{centre.x, 1.0 * a.y1}}};
    }
    const int mid = a.x0 + (a.x1 - a.x0) / 2;
    return {Half{PinArea{a.x0, a.y0, mid, a.y1, a.piece}, Aim{1.0 * a.x0, centre.y}},
            Half{PinArea{mid, a.y0, a.x1, a.y1, a.piece}, Aim{1.0 * a.x1, centre.y}}};
}

// Where each piece of the letter may be drilled, the largest piece first, then from top to
// bottom and left to right, so that the points come out in the same order on every run.
std::vector<PieceDrill> pieceDrills(const InkRaster& r, const LetterShape& s,
                                    double unitsPerPixel) {
    const std::vector<int> depth = inkDepth(r);
    const InkPieces pieces = inkPieces(r);
    const std::vector<PieceBox> boxes = pieceBoxes(r, pieces);
    auto toPoint = [&](std::pair<int, int> pixel) {
        const double fx = (r.left + pixel.first + 0.5) * unitsPerPixel;
        const double fy = (r.top - pixel.second - 0.5) * unitsPerPixel;
        return DrillPoint{std::clamp(fy - s.yMin, 0.0, s.height()),
                          std::clamp(fx - s.xMin, 0.0, s.width())};
    };
    std::vector<int> order(pieces.count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const PieceBox &pa = boxes[a], &pb = boxes[b];
        if (pa.pixels != pb.pixels) return pa.pixels > pb.pixels;
        if (pa.area.y0 != pb.area.y0) return pa.area.y0 < pb.area.y0;
        return pa.area.x0 < pb.area.x0;
    });

    std::vector<PieceDrill> drills;
    for (int piece : order) {
        // A letter of one piece is halved across the whole raster, as it always has been, so its
        // points stay where earlier files put them: the piece's own box can be a pixel smaller
        // where the outline's edge only grazes the raster.
        const PinArea area =
            pieces.count == 1 ? PinArea{0, 0, r.width, r.height, piece} : boxes[piece].area;
        const auto centre = pinSpot(r, depth, pieces, area);
        if (!centre) continue;
        PieceDrill drill;
        drill.one = toPoint(*centre);
        const auto [firstHalf, secondHalf] = halves(area);
        const auto first = pinSpot(r, depth, pieces, firstHalf.area);
        const auto second = pinSpot(r, depth, pieces, secondHalf.area);
        if (first && second) drill.two = {toPoint(*first), toPoint(*second)};
        const auto firstFar = pinSpot(r, depth, pieces, firstHalf.area, firstHalf.farEdge);
        const auto secondFar = pinSpot(r, depth, pieces, secondHalf.area, secondHalf.farEdge);
        if (firstFar && secondFar) drill.spread = {toPoint(*firstFar), toPoint(*secondFar)};
        drills.push_back(drill);
    }
    return drills;
}

// Empty room between the ink box's right edge and the rightmost ink of the rows between the
// two heights (font units, y up).
double rightRoom(const InkRaster& r, const LetterShape& s, double unitsPerPixel, double from,
                 double to) {
    double rightmost = s.xMin;
    bool any = false;
    for (int py = 0; py < r.height; ++py) {
        const double fy = (r.top - py - 0.5) * unitsPerPixel;
        if (fy < from || fy > to) continue;
        for (int px = r.width - 1; px >= 0; --px)
            if (r.at(px, py)) {
                rightmost = std::max(rightmost, (r.left + px + 1) * unitsPerPixel);
                any = true;
                break;
            }
    }
    return any ? std::max(0.0, s.xMax - rightmost) : 0.0;
}

} // namespace

std::vector<DrillPoint> LetterShape::drillPoints(double minApart) const {
    auto fits = [&](const std::optional<PointPair>& pair) {
        if (!pair) return false;
        const auto& [first, second] = *pair;
        return pieces.size() == 1 ||
               std::hypot(first.up - second.up, first.right - second.right) >= minApart;
    };
    std::vector<DrillPoint> points;
    for (const PieceDrill& piece : pieces) {
        const auto& pair = fits(piece.two) ? piece.two : piece.spread;
        if (fits(pair)) {
            points.push_back(pair->first);
            points.push_back(pair->second);
        } else {
            points.push_back(piece.one);
        }
    }
    return points;
}

std::optional<LetterShape> measureLetter(FT_Face face, char32_t code) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return std::nullopt;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::nullopt;

    LetterShape shape;
    shape.advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
        return shape;

    FT_BBox box;
    if (FT_Outline_Get_BBox(&face->glyph->outline, &box) != 0) return std::nullopt;
    shape.hasInk = true;
    shape.xMin = static_cast<double>(box.xMin);
    shape.yMin = static_cast<double>(box.yMin);
    shape.xMax = static_cast<double>(box.xMax);
    shape.yMax = static_cast<double>(box.yMax);

    const auto raster = rasterize(face, index);
    if (!raster || raster->width == 0 || raster->height == 0) return shape;
    const double unitsPerPixel = static_cast<double>(face->units_per_EM) / kRasterEm;
    const double middle = (shape.yMin + shape.yMax) / 2;
    shape.roomLowerRight = rightRoom(*raster, shape, unitsPerPixel, shape.yMin, middle);
    shape.roomUpperRight = rightRoom(*raster, shape, unitsPerPixel, middle, shape.yMax);
    shape.pieces = pieceDrills(*raster, shape, unitsPerPixel);
    return shape;
}

double capitalHeight(FT_Face face) {
    const auto h = measureLetter(face, U'H');
    return h && h->hasInk ? h->yMax : static_cast<double>(face->units_per_EM) * 0.7;
}

std::string familyName(FT_Face face) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY ||
            name.platform_id != TT_PLATFORM_MICROSOFT || name.encoding_id != TT_MS_ID_UNICODE_CS ||
            name.language_id != TT_MS_LANGID_ENGLISH_UNITED_STATES)
            continue;
        // UTF-16BE; family names of the shipped faces are plain ASCII.
        std::string text;
        for (FT_UInt j = 0; j + 1 < name.string_len; j += 2) {
            const unsigned unit = (name.string[j] << 8) | name.string[j + 1];
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        if (!text.empty()) return text;
    }
    return face->family_name != nullptr ? face->family_name : "";
}

} // namespace fontgen
