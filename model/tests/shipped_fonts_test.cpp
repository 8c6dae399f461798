// The eleven shipped script-font files: each loads, names its face as listed, and every
// letter's box is its TrueType outline's bounds at the letter size, measured here with FreeType
// on its own: size S means a capital H of S mm, so the scale is S / yMax(H) in font units; and
// every separate piece of a letter's ink holds a drill point of its own.
#include "model/data.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFonts = LETTORA_FONTS_SOURCE;
constexpr double kToleranceMm = 0.1;

struct ShippedFace {
    std::string scriptFont, trueType, alias;
    std::uint32_t type = 0;
    std::vector<int> sizes;
};

std::vector<ShippedFace> shippedFaces() {
    std::ifstream list(kFonts + "faces.tsv");
    std::vector<ShippedFace> faces;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 5) continue;
        ShippedFace face{
            fields[0], fields[1], fields[3], static_cast<std::uint32_t>(std::stoul(fields[2])), {}};
        std::stringstream sizes(fields[4]);
        for (std::string size; std::getline(sizes, size, ',');)
            face.sizes.push_back(std::stoi(size));
        faces.push_back(face);
    }
    return faces;
}

int countLetterElements(const std::string& path) {
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    int count = 0;
    for (std::size_t at = text.find("<letter "); at != std::string::npos;
         at = text.find("<letter ", at + 1))
        ++count;
    return count;
}

struct Outline {
    bool found = false, hasInk = false;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0, advance = 0;
};

Outline outlineOf(FT_Face face, char32_t code) {
    Outline o;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return o;
    o.found = true;
    o.advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
        return o;
    FT_BBox box;
    if (FT_Outline_Get_BBox(&face->glyph->outline, &box) != 0) return o;
    o.hasInk = true;
    o.xMin = static_cast<double>(box.xMin);
    o.yMin = static_cast<double>(box.yMin);
    o.xMax = static_cast<double>(box.xMax);
    o.yMax = static_cast<double>(box.yMax);
    return o;
}

char32_t unicodeOf(std::uint8_t code) {
    const char byte = static_cast<char>(code);
    char16_t wide = 0;
    win::MultiByteToWideChar(win::CP_ACP, 0, &byte, 1, &wide, 1);
    return wide;
}

// Reads a shipped file and hands over its face and then every letter of every size once: the
// Polish letters need code page 1250, the Italian ones 1252, so the file is read under both.
void forEachLetter(const ShippedFace& shipped, const std::function<void(TFontFace*)>& onFace,
                   const std::function<void(int size, TGlyph*, char32_t)>& onLetter) {
    std::set<std::pair<int, char32_t>> lettersSeen;
    for (unsigned codePage : {1250u, 1252u}) {
        platform::setCodePageForTesting(codePage);
        TFontCatalogue catalogue;
        ASSERT_TRUE(catalogue.LoadFromFile(kFonts + shipped.scriptFont));
        ASSERT_EQ(catalogue.Faces->GetCount(), 1);
        TFontFace* face = catalogue.Faces->ItemT(0);
        onFace(face);
        for (int i = 0; i < face->Sizes->GetCount(); ++i) {
            TFontSize* size = face->Sizes->ItemT(i);
            const int value = size->Value.GetValue();
            for (int g = 0; g < size->Glyphs->GetCount(); ++g) {
                TGlyph* glyph = size->Glyphs->ItemT(g);
                const char32_t code = unicodeOf(glyph->Char.GetValue());
                SCOPED_TRACE(testing::Message() << "size " << value << " U+" << std::hex
                                                << static_cast<unsigned>(code));
                if (lettersSeen.insert({value, code}).second) onLetter(value, glyph, code);
            }
        }
    }
}

// The ink of one letter cut into its separate pieces of metal, on a raster of its own. Pixels
// that touch at a corner belong to one piece, as a thin slanted stroke may be drawn as a
// staircase of corners.
class InkPieces {
public:
    InkPieces(FT_Face face, char32_t code) {
        FT_Set_Pixel_Sizes(face, kPixelsPerEm, kPixelsPerEm);
        if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        width_ = static_cast<int>(bitmap.width);
        height_ = static_cast<int>(bitmap.rows);
        left_ = face->glyph->bitmap_left;
        top_ = face->glyph->bitmap_top;
        pixelsPerUnit_ = static_cast<double>(kPixelsPerEm) / face->units_per_EM;
        label_.assign(static_cast<std::size_t>(width_) * height_, kBlank);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (bitmap.buffer[y * bitmap.pitch + x] >= 128)
                    label_[y * width_ + x] = kUnlabelled;
        for (int start = 0; start < static_cast<int>(label_.size()); ++start)
            if (label_[start] == kUnlabelled) {
                boxes_.push_back({width_, height_, 0, 0});
                fill(start, count_++);
            }
    }

    int count() const { return count_; }

    // The longer side of the piece's ink box, font units.
    double longerSide(int piece) const {
        const Box& b = boxes_[piece];
        return std::max(b.x1 - b.x0, b.y1 - b.y0) / pixelsPerUnit_;
    }

    // The piece whose ink holds the whole disc of the given radius around the point (font
    // units, y up), or -1 when the disc reaches blank.
    int pieceHolding(double x, double y, double radius) const {
        const double cx = x * pixelsPerUnit_ - left_, cy = top_ - y * pixelsPerUnit_;
        const double r = radius * pixelsPerUnit_;
        for (int py = static_cast<int>(std::floor(cy - r)); py <= static_cast<int>(cy + r); ++py)
            for (int px = static_cast<int>(std::floor(cx - r)); px <= static_cast<int>(cx + r);
                 ++px)
                if (std::hypot(px + 0.5 - cx, py + 0.5 - cy) <= r && labelAt(px, py) < 0) return -1;
        return labelAt(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)));
    }

private:
    static constexpr int kPixelsPerEm = 500;
    static constexpr int kBlank = -1, kUnlabelled = -2;

    struct Box {
        int x0, y0, x1, y1; // pixels, the far edges exclusive
    };

    int labelAt(int x, int y) const {
        return x < 0 || y < 0 || x >= width_ || y >= height_ ? kBlank : label_[y * width_ + x];
    }

    void fill(int start, int piece) {
        std::vector<int> pending{start};
        label_[start] = piece;
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            const int x = at % width_, y = at / width_;
            Box& box = boxes_[piece];
            box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1), box.y1 = std::max(box.y1, y + 1);
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    if (labelAt(nx, ny) == kUnlabelled) {
                        label_[ny * width_ + nx] = piece;
                        pending.push_back(ny * width_ + nx);
                    }
        }
    }

    int width_ = 0, height_ = 0, left_ = 0, top_ = 0, count_ = 0;
    double pixelsPerUnit_ = 0;
    std::vector<int> label_;
    std::vector<Box> boxes_;
};

class ShippedFontsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override {
        FT_Done_FreeType(library_);
        platform::setCodePageForTesting(0);
    }
    FT_Library library_ = nullptr;
};

TEST_F(ShippedFontsTest, EveryLetterIsItsOutlineAtTheLetterSize) {
    const std::vector<ShippedFace> shipped = shippedFaces();
    ASSERT_EQ(shipped.size(), 11u);
    std::set<std::uint32_t> ids;
    bool capitalsOnly = false, without30 = false, descender = false, belowLine = false,
         pullsBack = false, pullsNextBack = false;
    std::ostringstream summary;

    for (const ShippedFace& s : shipped) {
        SCOPED_TRACE(s.scriptFont);
        EXPECT_TRUE(ids.insert(s.type).second) << "type ids must be unique";
        FT_Face ft = nullptr;
        ASSERT_EQ(FT_New_Face(library_, s.trueType.c_str(), 0, &ft), 0) << s.trueType;
        const double capHeight = outlineOf(ft, U'H').yMax;
        ASSERT_GT(capHeight, 0);

        std::set<char32_t> lettersSeen;
        int letterCount = 0;
        std::string faceName;
        forEachLetter(
            s,
            [&](TFontFace* face) {
                faceName = face->Name.GetAsUTF8();
                EXPECT_EQ(face->Alias.GetAsUTF8(), s.alias);
                EXPECT_EQ(face->Id.GetValue(), s.type);
                EXPECT_EQ(face->File.GetAsUTF8(), s.trueType.substr(s.trueType.rfind('/') + 1));
                ASSERT_EQ(face->Sizes->GetCount(), static_cast<int>(s.sizes.size()));
                for (int i = 0; i < face->Sizes->GetCount(); ++i)
                    EXPECT_EQ(face->Sizes->ItemT(i)->Value.GetValue(), s.sizes[i]);
                if (!FindFontSize(face->Sizes, 30)) without30 = true;
            },
            [&](int size, TGlyph* glyph, char32_t code) {
                lettersSeen.insert(code);
                ++letterCount;
                const double scale = size / capHeight;
                const Outline o = outlineOf(ft, code);
                ASSERT_TRUE(o.found);
                const double width = glyph->Width.GetValue();
                const double height = glyph->Height.GetValue();
                if (!o.hasInk) { // the blank: only its room in the line
                    EXPECT_DOUBLE_EQ(height, 0);
                    EXPECT_NEAR(width, o.advance * scale, kToleranceMm);
                    return;
                }
                EXPECT_NEAR(width, (o.xMax - o.xMin) * scale, kToleranceMm);
                EXPECT_NEAR(height, (o.yMax - o.yMin) * scale, kToleranceMm);

                TMountingPointsList* points = glyph->MountingPoints;
                EXPECT_GE(points->GetCount(), 2);
                for (int p = 0; p < points->GetCount(); ++p) {
                    const double x = points->ItemT(p)->X.GetValue();
                    const double y = points->ItemT(p)->Y.GetValue();
                    EXPECT_FALSE(x == 0 && y == 0);
                    EXPECT_TRUE(x >= 0 && x <= height && y >= 0 && y <= width)
                        << "point " << x << "," << y;
                }
                descender = descender || glyph->Baseline.GetValue() != 0;
                belowLine = belowLine || glyph->Dislb.GetValue() < 0;
                pullsBack = pullsBack || glyph->Disback.GetValue() > 0;
                pullsNextBack = pullsNextBack || glyph->Disnext.GetValue() > 0;
            });
        EXPECT_EQ(letterCount, countLetterElements(kFonts + s.scriptFont));
        bool hasSmall = false;
        for (char32_t code : lettersSeen)
            hasSmall = hasSmall || (code >= U'a' && code <= U'z');
        capitalsOnly = capitalsOnly || !hasSmall;

        summary << "  " << s.scriptFont << ": \"" << s.alias << "\" (name \"" << faceName
                << "\", type " << s.type << "), " << letterCount / s.sizes.size()
                << " letters per size, sizes";
        for (int size : s.sizes)
            summary << ' ' << size;
        summary << (hasSmall ? "" : ", capitals only") << '\n';
        FT_Done_Face(ft);
    }
    EXPECT_TRUE(capitalsOnly);
    EXPECT_TRUE(without30);
    EXPECT_TRUE(descender);
    EXPECT_TRUE(belowLine);
    EXPECT_TRUE(pullsBack);
    EXPECT_TRUE(pullsNextBack);
    std::cout << "Shipped script faces, in load order:\n" << summary.str();
}

// A letter is fixed to the stone piece by piece (the body, the dot of i, each dot of Ü, the accent
// of É, the inner dot of a dotted zero), and a piece held by one pin can turn on it. So each piece
// of a letter in several pieces holds two drill points where two fit, far enough apart that their
// marks (red circles 4.5 mm across in a 5 mm box) stay clear of each other, and one where they do
// not. Every point lies well inside its metal: a pin needs room around it in proportion to the
// letter, and the thinnest spot the shipped faces drill at, the tail of a serif comma, is a little
// under 2 % of the letter size from the edge. A letter of one piece has its two points.
TEST_F(ShippedFontsTest, EveryPieceOfEveryLetterIsHeldByItsDrillPoints) {
    constexpr double kPinRoomShare = 0.015;
    constexpr double kMarkMm = 5.0;
    // The files give millimetres to two decimals, which may bring two points that far closer.
    constexpr double kRoundingMm = 0.015;
    // The two points of a piece sit one in each half of its ink box along its longer side, on
    // deep ink (at least 70 % as deep as the deepest there). In a compact round blob that ink
    // gathers in the middle 30 % of its length, so two points lie at least 0.3 of the length
    // apart: a piece four marks long has room for two.
    constexpr double kRoomyPieceMarks = 4.0;
    std::vector<std::string> faults;
    int multiPiece = 0, piecesHeldByTwo = 0, piecesHeldByOne = 0;
    for (const ShippedFace& s : shippedFaces()) {
        SCOPED_TRACE(s.scriptFont);
        FT_Face ft = nullptr;
        ASSERT_EQ(FT_New_Face(library_, s.trueType.c_str(), 0, &ft), 0) << s.trueType;
        const double capHeight = outlineOf(ft, U'H').yMax;
        std::map<char32_t, InkPieces> piecesOf;
        forEachLetter(
            s, [](TFontFace*) {},
            [&](int size, TGlyph* glyph, char32_t code) {
                const Outline o = outlineOf(ft, code);
                if (!o.hasInk) return;
                auto found = piecesOf.find(code);
                if (found == piecesOf.end()) {
                    found = piecesOf.emplace(code, InkPieces(ft, code)).first;
                    if (found->second.count() > 1) ++multiPiece;
                }
                const InkPieces& pieces = found->second;
                const double unitsPerMm = capHeight / size;
                std::ostringstream letter;
                letter << s.scriptFont << " size " << size << " U+" << std::hex
                       << static_cast<unsigned>(code) << std::dec << ": ";

                TMountingPointsList* points = glyph->MountingPoints;
                std::vector<std::vector<std::pair<double, double>>> pointsOf(pieces.count());
                for (int p = 0; p < points->GetCount(); ++p) {
                    const double up = points->ItemT(p)->X.GetValue();
                    const double right = points->ItemT(p)->Y.GetValue();
                    const int piece =
                        pieces.pieceHolding(o.xMin + right * unitsPerMm, o.yMin + up * unitsPerMm,
                                            kPinRoomShare * size * unitsPerMm);
                    if (piece < 0)
                        faults.push_back(letter.str() + "point " + std::to_string(up) + "," +
                                         std::to_string(right) + " is not well inside the ink");
                    else
                        pointsOf[piece].push_back({up, right});
                }
                if (pieces.count() == 1) {
                    if (points->GetCount() != 2)
                        faults.push_back(letter.str() + "one piece with " +
                                         std::to_string(points->GetCount()) + " points");
                    return;
                }
                for (int piece = 0; piece < pieces.count(); ++piece) {
                    const auto& held = pointsOf[piece];
                    const std::string which = "piece " + std::to_string(piece + 1) + " of " +
                                              std::to_string(pieces.count());
                    const double lengthMm = pieces.longerSide(piece) / unitsPerMm;
                    if (held.empty())
                        faults.push_back(letter.str() + which + " has no drill point");
                    else if (held.size() == 1 && lengthMm >= kRoomyPieceMarks * kMarkMm)
                        faults.push_back(letter.str() + which + ", " + std::to_string(lengthMm) +
                                         " mm long, is held by one point");
                    (held.size() == 1 ? piecesHeldByOne : piecesHeldByTwo) += !held.empty();
                    for (std::size_t a = 0; a < held.size(); ++a)
                        for (std::size_t b = a + 1; b < held.size(); ++b) {
                            const double apart = std::hypot(held[a].first - held[b].first,
                                                            held[a].second - held[b].second);
                            if (apart < kMarkMm - kRoundingMm)
                                faults.push_back(letter.str() + which + " has points " +
                                                 std::to_string(apart) +
                                                 " mm apart, their marks overlap");
                        }
                }
            });
        FT_Done_Face(ft);
    }
    EXPECT_GT(multiPiece, 0);
    EXPECT_GT(piecesHeldByTwo, 0);
    EXPECT_GT(piecesHeldByOne, 0);
    std::ostringstream firstFaults;
    for (std::size_t i = 0; i < faults.size() && i < 10; ++i)
        firstFaults << "\n  " << faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:" << firstFaults.str();
    std::cout << "Pieces of letters in several pieces, over all sizes: " << piecesHeldByTwo
              << " held by two points, " << piecesHeldByOne << " by one\n";
}

} // namespace
