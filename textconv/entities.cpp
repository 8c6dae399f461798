/*
 * Holds the fixed entity table and converts text to entity names and back. Encoding makes one
 * lookup per code unit in a 64K-entry index that is built on first use and maps each code unit to
 * its row plus one. Decoding copies text up to each '&' and takes the first ';' within the longest
 * name's length. It then compares the ASCII-lower-cased candidate with every stored name. The
 * index is the only state the functions share, and after it is built it is only read.
 */
#include "textconv/entities.h"

#include <algorithm>
#include <array>

namespace textconv {

namespace {

// Row order sets encoding priority: if a code unit sat in two rows, the first row's name would be
// written (see rowIndex). Group 0 rows are converted whatever the mask.
constexpr Entity kEntities[] = {
    {"&quot;", 0x0022, 0},    {"&amp;", 0x0026, 0},     {"&lt;", 0x003C, 0},
    {"&gt;", 0x003E, 0},      {"&apos;", 0x0027, 0},    {"&nbsp;", 0x00A0, 1},
    {"&iexcl;", 0x00A1, 1},   {"&cent;", 0x00A2, 1},    {"&pound;", 0x00A3, 1},
    {"&curren;", 0x00A4, 1},  {"&yen;", 0x00A5, 1},     {"&brvbar;", 0x00A6, 1},
    {"&sect;", 0x00A7, 1},    {"&uml;", 0x00A8, 1},     {"&copy;", 0x00A9, 1},
    {"&ordf;", 0x00AA, 1},    {"&laquo;", 0x00AB, 1},   {"&not;", 0x00AC, 1},
    {"&shy;", 0x00AD, 1},     {"&reg;", 0x00AE, 1},     {"&para;", 0x00B6, 1},
    {"&raquo;", 0x00BB, 1},   {"&euro;", 0x20AC, 1},    {"&trade;", 0x2122, 1},
    {"&dagger;", 0x2020, 1},  {"&Dagger;", 0x2021, 1},  {"&hellip;", 0x2026, 1},
    {"&alpha;", 0x03B1, 4},   {"&beta;", 0x03B2, 4},    {"&gamma;", 0x03B3, 4},
    {"&delta;", 0x03B4, 4},   {"&epsilon;", 0x03B5, 4}, {"&zeta;", 0x03B6, 4},
    {"&eta;", 0x03B7, 4},     {"&theta;", 0x03B8, 4},   {"&iota;", 0x03B9, 4},
    {"&kappa;", 0x03BA, 4},   {"&lambda;", 0x03BB, 4},  {"&mu;", 0x03BC, 4},
    {"&nu;", 0x03BD, 4},      {"&xi;", 0x03BE, 4},      {"&omicron;", 0x03BF, 4},
    {"&pi;", 0x03C0, 4},      {"&rho;", 0x03C1, 4},     {"&sigmaf;", 0x03C2, 4},
    {"&sigma;", 0x03C3, 4},   {"&tau;", 0x03C4, 4},     {"&upsilon;", 0x03C5, 4},
    {"&phi;", 0x03C6, 4},     {"&chi;", 0x03C7, 4},     {"&psi;", 0x03C8, 4},
    {"&omega;", 0x03C9, 4},   {"&Alpha;", 0x0391, 4},   {"&Beta;", 0x0392, 4},
    {"&Gamma;", 0x0393, 4},   {"&Delta;", 0x0394, 4},   {"&Epsilon;", 0x0395, 4},
    {"&Zeta;", 0x0396, 4},    {"&Eta;", 0x0397, 4},     {"&Theta;", 0x0398, 4},
    {"&Iota;", 0x0399, 4},    {"&Kappa;", 0x039A, 4},   {"&Lambda;", 0x039B, 4},
    {"&Mu;", 0x039C, 4},      {"&Nu;", 0x039D, 4},      {"&Xi;", 0x039E, 4},
    {"&Omicron;", 0x039F, 4}, {"&Pi;", 0x03A0, 4},      {"&Rho;", 0x03A1, 4},
    {"&Sigma;", 0x03A3, 4},   {"&Tau;", 0x03A4, 4},     {"&Upsilon;", 0x03A5, 4},
    {"&Phi;", 0x03A6, 4},     {"&Chi;", 0x03A7, 4},     {"&Psi;", 0x03A8, 4},
    {"&Omega;", 0x03A9, 4},   {"&macr;", 0x00AF, 8},    {"&deg;", 0x00B0, 8},
    {"&plusmn;", 0x00B1, 8},  {"&sup2;", 0x00B2, 8},    {"&sup3;", 0x00B3, 8},
    {"&acute;", 0x00B4, 8},   {"&micro;", 0x00B5, 8},   {"&middot;", 0x00B7, 8},
    {"&cedil;", 0x00B8, 8},   {"&sup1;", 0x00B9, 8},    {"&ordm;", 0x00BA, 8},
    {"&frac14;", 0x00BC, 8},  {"&frac12;", 0x00BD, 8},  {"&frac34;", 0x00BE, 8},
    {"&bull;", 0x2022, 8},    {"&permil;", 0x2030, 8},  {"&prime;", 0x2032, 8},
    {"&Prime;", 0x2033, 8},   {"&lsaquo;", 0x2039, 8},  {"&rsaquo;", 0x203A, 8},
    {"&oline;", 0x203E, 8},   {"&frasl;", 0x2044, 8},   {"&forall;", 0x2200, 8},
    {"&part;", 0x2202, 8},    {"&exist;", 0x2203, 8},   {"&empty;", 0x2205, 8},
    {"&nabla;", 0x2207, 8},   {"&isin;", 0x2208, 8},    {"&notin;", 0x2209, 8},
    {"&ni;", 0x220B, 8},      {"&prod;", 0x220F, 8},    {"&sum;", 0x2211, 8},
    {"&minus;", 0x2212, 8},   {"&lowast;", 0x2217, 8},  {"&radic;", 0x221A, 8},
    {"&prop;", 0x221D, 8},    {"&infin;", 0x221E, 8},   {"&ang;", 0x2220, 8},
    {"&and;", 0x2227, 8},     {"&or;", 0x2228, 8},      {"&cap;", 0x2229, 8},
    {"&cup;", 0x222A, 8},     {"&int;", 0x222B, 8},     {"&there4;", 0x2234, 8},
    {"&sim;", 0x223C, 8},     {"&cong;", 0x2245, 8},    {"&asymp;", 0x2248, 8},
    {"&ne;", 0x2260, 8},      {"&equiv;", 0x2261, 8},   {"&le;", 0x2264, 8},
    {"&ge;", 0x2265, 8},      {"&sub;", 0x2282, 8},     {"&sup;", 0x2283, 8},
    {"&nsub;", 0x2284, 8},    {"&supe;", 0x2287, 8},    {"&oplus;", 0x2295, 8},
    {"&otimes;", 0x2297, 8},  {"&perp;", 0x22A5, 8},    {"&sdot;", 0x22C5, 8},
    {"&iquest;", 0x00BF, 2},  {"&Agrave;", 0x00C0, 2},  {"&Aacute;", 0x00C1, 2},
    {"&Acirc;", 0x00C2, 2},   {"&Atilde;", 0x00C3, 2},  {"&Auml;", 0x00C4, 2},
    {"&Aring;", 0x00C5, 2},   {"&AElig;", 0x00C6, 2},   {"&Ccedil;", 0x00C7, 2},
    {"&Egrave;", 0x00C8, 2},  {"&Eacute;", 0x00C9, 2},  {"&Ecirc;", 0x00CA, 2},
    {"&Euml;", 0x00CB, 2},    {"&Igrave;", 0x00CC, 2},  {"&Iacute;", 0x00CD, 2},
    {"&Icirc;", 0x00CE, 2},   {"&Iuml;", 0x00CF, 2},    {"&ETH;", 0x00D0, 2},
    {"&Ntilde;", 0x00D1, 2},  {"&Ograve;", 0x00D2, 2},  {"&Oacute;", 0x00D3, 2},
    {"&Ocirc;", 0x00D4, 2},   {"&Otilde;", 0x00D5, 2},  {"&Ouml;", 0x00D6, 2},
    {"&times;", 0x00D7, 2},   {"&Oslash;", 0x00D8, 2},  {"&Ugrave;", 0x00D9, 2},
    {"&Uacute;", 0x00DA, 2},  {"&Ucirc;", 0x00DB, 2},   {"&Uuml;", 0x00DC, 2},
    {"&Yacute;", 0x00DD, 2},  {"&THORN;", 0x00DE, 2},   {"&szlig;", 0x00DF, 2},
    {"&agrave;", 0x00E0, 2},  {"&aacute;", 0x00E1, 2},  {"&acirc;", 0x00E2, 2},
    {"&atilde;", 0x00E3, 2},  {"&auml;", 0x00E4, 2},    {"&aring;", 0x00E5, 2},
    {"&aelig;", 0x00E6, 2},   {"&ccedil;", 0x00E7, 2},  {"&egrave;", 0x00E8, 2},
    {"&eacute;", 0x00E9, 2},  {"&ecirc;", 0x00EA, 2},   {"&euml;", 0x00EB, 2},
    {"&igrave;", 0x00EC, 2},  {"&iacute;", 0x00ED, 2},  {"&icirc;", 0x00EE, 2},
    {"&iuml;", 0x00EF, 2},    {"&eth;", 0x00F0, 2},     {"&ntilde;", 0x00F1, 2},
    {"&ograve;", 0x00F2, 2},  {"&oacute;", 0x00F3, 2},  {"&ocirc;", 0x00F4, 2},
    {"&otilde;", 0x00F5, 2},  {"&ouml;", 0x00F6, 2},    {"&divide;", 0x00F7, 2},
    {"&oslash;", 0x00F8, 2},  {"&ugrave;", 0x00F9, 2},  {"&uacute;", 0x00FA, 2},
    {"&ucirc;", 0x00FB, 2},   {"&uuml;", 0x00FC, 2},    {"&yacute;", 0x00FD, 2},
    {"&thorn;", 0x00FE, 2},   {"&yuml;", 0x00FF, 2},    {"&OElig;", 0x0152, 2},
    {"&oelig;", 0x0153, 2},   {"&Scaron;", 0x0160, 2},  {"&scaron;", 0x0161, 2},
    {"&Yuml;", 0x0178, 2},    {"&circ;", 0x02C6, 2},    {"&tilde;", 0x02DC, 2},
    {"&ndash;", 0x2013, 2},   {"&mdash;", 0x2014, 2},   {"&lsquo;", 0x2018, 2},
    {"&rsquo;", 0x2019, 2},   {"&sbquo;", 0x201A, 2},   {"&ldquo;", 0x201C, 2},
    {"&rdquo;", 0x201D, 2},   {"&bdquo;", 0x201E, 2},   {"&larr;", 0x2190, 16},
    {"&uarr;", 0x2191, 16},   {"&rarr;", 0x2192, 16},   {"&darr;", 0x2193, 16},
    {"&harr;", 0x2194, 16},   {"&crarr;", 0x21B5, 16},  {"&lArr;", 0x21D0, 16},
    {"&uArr;", 0x21D1, 16},   {"&rArr;", 0x21D2, 16},   {"&dArr;", 0x21D3, 16},
    {"&hArr;", 0x21D4, 16},
};

static_assert(std::size(kEntities) == 226);

// The length of the longest name with its '&' and ';', computed at compile time. It is 9 (for
// example "&epsilon;"), and it bounds the window that filterEntitiesOut searches for ';'.
constexpr size_t kLongestName =
    std::max_element(std::begin(kEntities), std::end(kEntities),
                     [](const Entity& a, const Entity& b) { return a.name.size() < b.name.size(); })
        ->name.size();

// Table row + 1 of every code unit, 0 for none: one lookup per character of the input.
using RowIndex = std::array<uint8_t, 0x10000>;
// Row plus one must fit in a uint8_t with 0 left for "no row", so the table can hold 255 rows at
// most.
static_assert(std::size(kEntities) < 256);

// Built once, on the first call, by the language's rules for function-local statics. The loop runs
// from the last row down, so for a code unit held by several rows the lowest row is written last
// and wins.
const RowIndex& rowIndex() {
    static const RowIndex index = [] {
        RowIndex built{};
        for (size_t row = std::size(kEntities); row-- > 0;) {
            built[kEntities[row].code] = static_cast<uint8_t>(row + 1);
        }
        return built;
    }();
    return index;
}

// Folds only ASCII A to Z; every other unit, accented capitals included, comes back unchanged.
char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

// The code of the row whose name equals the lower-cased candidate, or 0.
char16_t lowerCaseEntityCode(std::u16string_view candidate) {
    // A linear scan of all rows that compares lengths first; the candidate includes its '&' and
    // ';'. Stored names are compared as they are, so a row with a capital letter never matches:
    // "&DELTA;" lowers to "&delta;" and yields U+03B4.
    for (const Entity& entity : kEntities) {
        if (entity.name.size() != candidate.size()) continue;
        bool equal = true;
        for (size_t i = 0; i < candidate.size() && equal; ++i) {
            // Stored names are ASCII, so widening each char lets it be compared by value.
            equal = asciiLower(candidate[i]) == static_cast<char16_t>(entity.name[i]);
        }
        if (equal) return entity.code;
    }
    // No row has code 0, so 0 cannot be mistaken for a match.
    return 0;
}

} // namespace

// The span views the static array and stays valid for the whole program.
std::span<const Entity> entityTable() {
    return kEntities;
}

// With groups kEntitiesGreek | kEntitiesMath (12), "α<é" becomes "&alpha;&lt;é": '<' is an XML row
// and 'é' is in the Latin group 2. A mask of 0 converts only the XML rows. The reserve is only a
// lower bound, since each name is longer than its character.
std::u16string filterEntitiesIn(std::u16string_view text, uint8_t groups) {
    const RowIndex& index = rowIndex();
    std::u16string result;
    result.reserve(text.size());
    for (const char16_t c : text) {
        const uint8_t row = index[c];
        const Entity* entity = row ? &kEntities[row - 1] : nullptr;
        if (entity && (entity->group == kEntitiesXml || (entity->group & groups))) {
            result.append(entity->name.begin(), entity->name.end());
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::u16string filterEntitiesOut(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'&') {
            result.push_back(text[i++]);
            continue;
        }
        // A ';' further away than the longest name cannot end a known entity, so the search
        // stops there; that keeps long runs of '&' linear.
        const std::u16string_view window = text.substr(i, kLongestName);
        const size_t semicolon = window.find(u';');
        // semicolon > 1 requires at least one character between '&' and ';', so "&;" stays text.
        const char16_t code = semicolon != std::u16string_view::npos && semicolon > 1
                                  ? lowerCaseEntityCode(window.substr(0, semicolon + 1))
                                  : 0;
        if (code) {
            result.push_back(code);
            i += semicolon + 1;
        } else {
            // An unmatched '&' is kept, and the scan goes on at the next character. "&&lt;" first
            // fails on the candidate "&&lt;" and then decodes "&lt;" to '<'. Decoded characters
            // are not scanned again, so "&amp;lt;" gives "&lt;".
            result.push_back(u'&');
            ++i;
        }
    }
    return result;
}

} // namespace textconv
