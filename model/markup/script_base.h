// The common base of the generators that write renderer markup: the page settings, the head,
// the page element and the closing line, with the body left to each generator. Also the free
// helpers the generators and the print engine share: the printer's page size, text made safe
// for the markup, colours as markup colours.
#pragma once

#include "platform/vcl_string_list.h"

#include <cstdint>
#include <string>

// A colour value: red in the lowest byte, then green, then blue (0x00BBGGRR).
using TColor = std::int32_t;

// A set of font styles, one bit each.
using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

class TFolvaneerScriptBase {
public:
    TFolvaneerScriptBase();
    virtual ~TFolvaneerScriptBase();
    TFolvaneerScriptBase(const TFolvaneerScriptBase&) = delete;
    TFolvaneerScriptBase& operator=(const TFolvaneerScriptBase&) = delete;

    // Derives the font sizes, the line figures and the page size (the printer's paper).
    virtual void SetMetrics();
    virtual void GenerateHeader();
    virtual void GenerateFooter();
    // The fontcolor, fontbold, fontitalic and fontunderline attributes.
    virtual std::string MakeFontStr(TColor color, TFontStyles styles);
    // Clears `output`, keeps it for the run, and writes the whole document into it.
    virtual void Make(vcl::TStringList& output) = 0;

    std::uint32_t PageWidth() const { return FPageWidth; }
    void SetPageWidth(std::uint32_t value) { FPageWidth = value; }
    std::uint32_t PageHeight() const { return FPageHeight; }
    void SetPageHeight(std::uint32_t value) { FPageHeight = value; }
    std::uint32_t MarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(std::uint32_t value) { FMarginLeft = value; }
    std::uint32_t MarginTop() const { return FMarginTop; }
    void SetMarginTop(std::uint32_t value) { FMarginTop = value; }
    std::uint32_t MarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(std::uint32_t value) { FMarginBottom = value; }
    std::uint32_t MarginRight() const { return FMarginRight; }
    void SetMarginRight(std::uint32_t value) { FMarginRight = value; }
    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& value) { FFontName = value; }
    std::uint32_t BaseFontSize() const { return FBaseFontSize; }
    void SetBaseFontSize(std::uint32_t value) { FBaseFontSize = value; }
    std::uint32_t Interline() const { return FInterline; }
    void SetInterline(std::uint32_t value) { FInterline = value; }
    const std::u16string& Title() const { return FTitle; }
    void SetTitle(const std::u16string& value) { FTitle = value; }
    bool PageAutoDimensions() const { return FPageAutoDimensions; }
    void SetPageAutoDimensions(bool value) { FPageAutoDimensions = value; }
    bool PageAdjustPadding() const { return FPageAdjustPadding; }
    void SetPageAdjustPadding(bool value) { FPageAdjustPadding = value; }
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles value) { FFontStyles = value; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value) { FFontColor = value; }
    // Lines written unchanged into the head's style block.
    vcl::TStringList& Styles() { return FStyles; }

protected:
    // Appends one markup line. The lines keep their UTF-8 bytes as written: a detour through the
    // system code page would turn bytes the code page does not assign (the second byte of "Ł"
    // in 1250, for one) into '?'.
    void AddLine(const std::string& line);

    std::uint32_t FPageWidth = 210;
    std::uint32_t FPageHeight = 297;
    std::uint32_t FMarginLeft = 25;
    std::uint32_t FMarginTop = 25;
    std::uint32_t FMarginBottom = 25;
    std::uint32_t FMarginRight = 25;
    std::string FFontName = "Times New Roman";
    std::uint32_t FBaseFontSize = 12;
    std::uint32_t FBigFontSize = 0;
    std::uint32_t FSmallFontSize = 0;
    TFontStyles FFontStyles = 0;
    TColor FFontColor = 0;
    std::uint32_t FInterline = 100;
    double FLineOverflow = 0.0;
    double FCellPadding = 0.0;
    double FFullLineHeight = 1.0;
    std::u16string FTitle;
    vcl::TStringList* FOutput = nullptr; // the caller's list
    bool FPageAutoDimensions = false;
    bool FPageAdjustPadding = false;
    vcl::TStringList FStyles;
};

// The current printer's whole paper in whole millimetres (floored), held in doubles.
void GetPrintablePageDimensionsMm(double& width, double& height);
// The whole paper in device pixels.
void GetPrintablePageDimensionsPx(std::uint32_t& width, std::uint32_t& height);
// The whole paper in whole inches and whole centimetres (floored).
void GetPrintablePageDimensionsIn(double& width, double& height);
void GetPrintablePageDimensionsCm(double& width, double& height);

// A text made safe for the markup (the five XML characters as entities), as UTF-8 bytes. The
// 8-bit forms take text of the system code page and keep only what that code page can hold.
std::string StrForRender(const std::u16string& text);
std::string StrForRender(const std::string& text);
std::string StrForRenderW(const std::u16string& text);
std::string StrForRenderA(const std::string& text);

// "#rrggbb" in lower case from the colour's three low bytes, whatever the high byte says.
std::string VCLColorToHTMLColorStr(TColor color);

// `text` with every `token` replaced by `value`, searching again from the start after each
// replacement; when the value holds the token, the search goes on behind each inserted value
// instead, so that it ends. An empty token changes nothing.
std::string FilterInserts(const std::string& text, const std::string& token,
                          const std::string& value);

// Whether the printer paper is square or at least A4 (A5) in both directions.
bool IsPaperA4();
bool IsPaperA5();
