// The eleven shipped script-font files: each loads, names its face as listed, and every
// letter's box is its TrueType outline's bounds at the letter size, measured here with FreeType
// on its own: size S means a capital H of S mm, so the scale is S / yMax(H) in font units.
#include "model/data.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cmath>
#include <fstream>
#include <iostream>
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

        // The Polish letters need code page 1250, the Italian ones 1252: between the two, every
        // letter of the file is read once.
        std::set<std::pair<int, char32_t>> lettersSeen;
        int letterCount = 0;
        std::string faceName;
        for (unsigned codePage : {1250u, 1252u}) {
            platform::setCodePageForTesting(codePage);
            TFontCatalogue catalogue;
            ASSERT_TRUE(catalogue.LoadFromFile(kFonts + s.scriptFont));
            ASSERT_EQ(catalogue.Faces->GetCount(), 1);
            TFontFace* face = catalogue.Faces->ItemT(0);
            faceName = face->Name.GetAsUTF8();
            EXPECT_EQ(face->Alias.GetAsUTF8(), s.alias);
            EXPECT_EQ(face->Id.GetValue(), s.type);
            EXPECT_EQ(face->File.GetAsUTF8(), s.trueType.substr(s.trueType.rfind('/') + 1));
            ASSERT_EQ(face->Sizes->GetCount(), static_cast<int>(s.sizes.size()));

            for (int i = 0; i < face->Sizes->GetCount(); ++i) {
                TFontSize* size = face->Sizes->ItemT(i);
                const int value = size->Value.GetValue();
                EXPECT_EQ(value, s.sizes[i]);
                const double scale = value / capHeight;
                for (int g = 0; g < size->Glyphs->GetCount(); ++g) {
                    TGlyph* glyph = size->Glyphs->ItemT(g);
                    const char32_t code = unicodeOf(glyph->Char.GetValue());
                    SCOPED_TRACE(testing::Message() << "size " << value << " U+" << std::hex
                                                    << static_cast<unsigned>(code));
                    if (!lettersSeen.insert({value, code}).second) continue;
                    ++letterCount;
                    const Outline o = outlineOf(ft, code);
                    ASSERT_TRUE(o.found);
                    const double width = glyph->Width.GetValue();
                    const double height = glyph->Height.GetValue();
                    if (!o.hasInk) { // the blank: only its room in the line
                        EXPECT_DOUBLE_EQ(height, 0);
                        EXPECT_NEAR(width, o.advance * scale, kToleranceMm);
                        continue;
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
                }
            }
            if (!FindFontSize(face->Sizes, 30)) without30 = true;
        }
        EXPECT_EQ(letterCount, countLetterElements(kFonts + s.scriptFont));
        bool hasSmall = false;
        for (const auto& letter : lettersSeen)
            hasSmall = hasSmall || (letter.second >= U'a' && letter.second <= U'z');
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

} // namespace
