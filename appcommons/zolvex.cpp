/*
 * Binds the image library's exports and converts colours between three forms: colour values laid
 * out 0x00BBGGRR, RGBQUAD numbers laid out 0x00RRGGBB, and "#RRGGBB" strings. Moving between the
 * first two swaps the red and blue bytes. System colours are first read from the application
 * palette.
 */
#include "appcommons/zolvex.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstdio>

ZOLVEX_EXPORTS(BINDING_DEFINE)

win::HMODULE ZolvexModule = nullptr;

void InitZolvex(const std::string& path) {
    BINDING_INIT(ZolvexModule, ZOLVEX_EXPORTS, BINDING_RESOLVE, BINDING_RESET, path,
                 "Cannot initialize libzolvex.so", "Cannot initialize libzolvex.so.");
}

void FreeZolvex() {
    BINDING_FREE(ZolvexModule, ZOLVEX_EXPORTS, BINDING_RESET);
}

namespace {

uint32_t swapRedBlue(uint32_t value) {
    // Swaps the low and third bytes, keeps the middle one and drops the top byte; e.g. 0x00112233
    // becomes 0x00332211.
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// The system colours that have a palette role here; the rest resolve to black.
uint32_t systemColorToColor(uint32_t index) {
    QPalette::ColorRole role = QPalette::NoRole;
    switch (index) {
    case 5:
        role = QPalette::Base;
        break; // window background
    case 8:
        role = QPalette::Text;
        break; // window text
    case 13:
        role = QPalette::Highlight;
        break; // highlight
    case 14:
        role = QPalette::HighlightedText;
        break;
    case 15:
        role = QPalette::Button;
        break; // button face
    case 18:
        role = QPalette::ButtonText;
        break;
    default:
        break;
    }
    // Also black when no application object exists, since then no palette can be read.
    if (role == QPalette::NoRole || QGuiApplication::instance() == nullptr) return 0;
    const QColor c = QGuiApplication::palette().color(role);
    // Packed as a colour value, red lowest, so the caller's swap turns it into an RGBQUAD.
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

int hexPart(const std::string& text, size_t at) {
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        const char c = text[i];
        // Any character that is not a hex digit makes the whole pair 0; e.g. "1G" gives 0 while
        // "1F" gives 31.
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return 0;
        value = value * 16 + digit;
    }
    return int(value);
}

} // namespace

uint32_t RGBQUADToColor(uint32_t rgbQuad) {
    return swapRedBlue(rgbQuad) & 0x00FFFFFF;
}

uint32_t ColorToRGBQUAD(TColor color) {
    const uint32_t value = uint32_t(color);
    // The top bit marks a system colour, and only the low byte is used as its index; e.g.
    // 0x80000005 reads the palette's Base colour.
    const uint32_t rgb = (value & 0x80000000u) ? systemColorToColor(value & 0xFF) : value;
    return swapRedBlue(rgb) & 0x00FFFFFF;
}

std::string RGBQUADToHTMLColor(uint32_t rgbQuad) {
    char text[8];
    // "#RRGGBB" plus its NUL fills all 8 bytes of text.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", (rgbQuad >> 16) & 0xFF, (rgbQuad >> 8) & 0xFF,
                  rgbQuad & 0xFF);
    return text;
}

uint32_t HTMLColorToRGBQUAD(const std::string& html) {
    if (html.size() != 7) return 0;
    return (uint32_t(hexPart(html, 1)) << 16) | (uint32_t(hexPart(html, 3)) << 8) |
           uint32_t(hexPart(html, 5));
}

std::string ColorToHTMLColor(TColor color) {
    return RGBQUADToHTMLColor(ColorToRGBQUAD(color));
}

uint32_t HTMLColorToColor(const std::string& html) {
    return RGBQUADToColor(HTMLColorToRGBQUAD(html));
}
