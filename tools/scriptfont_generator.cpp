// Writes a script-font file (one face: sizes, letters in millimetres, drill points) from a
// TrueType face. The output depends only on the face file and the arguments, so the shipped
// files can be regenerated and compared byte for byte.
//
// usage: scriptfont_generator FACE.ttf OUT.xml --type N --alias TEXT --sizes 20,30,40
//                             [--capitals-only]

#include "tools/letter_shape.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The letters masons are sold, in the order they are listed in the file: letters, digits,
// the punctuation they cut (the dagger and the star mark dates of death and birth), then the
// accented letters of Polish, German, Italian and Finnish inscriptions.
const char32_t* const kCapitals = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char32_t* const kSmall = U"abcdefghijklmnopqrstuvwxyz";
const char32_t* const kDigits = U"0123456789";
const char32_t* const kPunctuation = U" .,-'\"()/&+*:;!?\u2020";
const char32_t* const kAccentedCapitals = U"ĄĆĘŁŃÓŚŹŻÄÖÜÀÈÉÌÒÙÅ";
const char32_t* const kAccentedSmall = U"ąćęłńóśźżäöüßàèéìòùå";

// A letter whose ink reaches further below the base line than this share of the capital
// height hangs from the line (g, j, p, q, y, Ą ...): it is placed by its base line.
constexpr double kDescenderShare = 0.08;
// Room at a letter's right of less than this share of its width is left to the spacing.
constexpr double kPullBackShare = 0.25;
// How much of that room the next letter takes.
constexpr double kPullBack = 0.3;
// The template marks each drill point with a red circle 4.5 mm across in a 5 mm box; two points
// of one piece at least this far apart keep their marks clear of each other.
constexpr double kMarkMm = 5.0;

struct Options {
    std::string facePath, outPath, alias;
    int type = 0;
    std::vector<int> sizes;
    bool capitalsOnly = false;
};

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Millimetres with two decimals, "." whatever the locale, no trailing zeros.
std::string mm(double value) {
    long hundredths = std::lround(value * 100.0);
    if (hundredths == 0) return "0";
    std::string sign = hundredths < 0 ? "-" : "";
    hundredths = std::labs(hundredths);
    std::string text = sign + std::to_string(hundredths / 100);
    const long fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

bool parseArguments(int argc, char** argv, Options& o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--capitals-only") {
            o.capitalsOnly = true;
        } else if ((arg == "--type" || arg == "--alias" || arg == "--sizes") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--type") o.type = std::atoi(value.c_str());
            if (arg == "--alias") o.alias = value;
            if (arg == "--sizes") {
                std::stringstream list(value);
                for (std::string item; std::getline(list, item, ',');)
                    if (std::atoi(item.c_str()) > 0) o.sizes.push_back(std::atoi(item.c_str()));
            }
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || o.type <= 0 || o.alias.empty() || o.sizes.empty()) return false;
    o.facePath = positional[0];
    o.outPath = positional[1];
    return true;
}

std::u32string repertoire(bool capitalsOnly) {
    std::u32string letters = kCapitals;
    if (!capitalsOnly) letters += kSmall;
    letters += kDigits;
    letters += kPunctuation;
    letters += kAccentedCapitals;
    if (!capitalsOnly) letters += kAccentedSmall;
    return letters;
}

void writeLetter(std::ostream& out, char32_t code, const fontgen::LetterShape& shape, double scale,
                 double capHeight) {
    out << "    <letter char=\"" << escaped(utf8(code)) << "\"";
    if (!shape.hasInk) {
        // A blank has no strokes: only the room it takes in the line.
        out << " height=\"0\" width=\"" << mm(shape.advance * scale) << "\" />\r\n";
        return;
    }
    out << " height=\"" << mm(shape.height() * scale) << "\" width=\"" << mm(shape.width() * scale)
        << "\" dimttf=\"" << std::lround(shape.height()) << "\"";
    const double spacing = (shape.advance - shape.width()) * scale;
    if (mm(spacing) != "0") out << " spacing=\"" << mm(spacing) << "\"";
    if (shape.yMin < -kDescenderShare * capHeight) {
        out << " baseline=\"" << mm(shape.yMax * scale) << "\"";
    } else if (mm(shape.yMin * scale) != "0") {
        out << " dislb=\"" << mm(shape.yMin * scale) << "\"";
    }
    if (shape.roomLowerRight > kPullBackShare * shape.width())
        out << " disback=\"" << mm(kPullBack * shape.roomLowerRight * scale) << "\"";
    if (shape.roomUpperRight > kPullBackShare * shape.width())
        out << " disnext=\"" << mm(kPullBack * shape.roomUpperRight * scale) << "\"";
    out << ">\r\n";
    for (const auto& p : shape.drillPoints(kMarkMm / scale)) {
        std::string x = mm(p.up * scale), y = mm(p.right * scale);
        // (0, 0) means "no mark" to the template writer; a real drill point never sits there.
        if (x == "0" && y == "0") y = "0.01";
        out << "      <point x=\"" << x << "\" y=\"" << y << "\" />\r\n";
    }
    out << "    </letter>\r\n";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::cerr << "usage: scriptfont_generator FACE.ttf OUT.xml --type N --alias TEXT "
                     "--sizes 20,30 [--capitals-only]\n";
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, options.facePath.c_str(), 0, &face) != 0 ||
        face->family_name == nullptr) {
        std::cerr << "cannot read the TrueType face " << options.facePath << "\n";
        return 1;
    }
    const double capHeight = fontgen::capitalHeight(face);
    const std::string fileName = options.facePath.substr(options.facePath.rfind('/') + 1);

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    out << "<font name=\"" << escaped(fontgen::familyName(face)) << "\" alias=\""
        << escaped(options.alias) << "\" type=\"" << options.type << "\" file=\""
        << escaped(fileName) << "\">\r\n";
    // Letters are measured once in font units; every size is a scale of the same shapes.
    std::vector<std::pair<char32_t, fontgen::LetterShape>> letters;
    for (char32_t code : repertoire(options.capitalsOnly))
        if (const auto shape = fontgen::measureLetter(face, code))
            if (shape->hasInk || code == U' ') letters.emplace_back(code, *shape);
    for (int size : options.sizes) {
        // A letter size names the height of the capitals in millimetres.
        const double scale = size / capHeight;
        out << "  <size value=\"" << size << "\">\r\n";
        for (const auto& [code, shape] : letters)
            writeLetter(out, code, shape, scale, capHeight);
        out << "  </size>\r\n";
    }
    out << "</font>\r\n";
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::ofstream file(options.outPath, std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "cannot write " << options.outPath << "\n";
        return 1;
    }
    return 0;
}
