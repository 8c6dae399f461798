#include "model/markup/script_base.h"

#include "model/markup/markup_text.h"
#include "model/markup/printer_metrics.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kCentimetresPerInch = 2.54;

std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

std::string millimetres(std::uint32_t value) {
    return std::to_string(value) + "mm";
}

} // namespace

TFolvaneerScriptBase::TFolvaneerScriptBase() = default;
TFolvaneerScriptBase::~TFolvaneerScriptBase() = default;

void TFolvaneerScriptBase::SetMetrics() {
    FBigFontSize =
        FBaseFontSize + static_cast<std::uint32_t>(std::floor(FBaseFontSize * 0.3 + 0.5));
    FSmallFontSize =
        FBaseFontSize - static_cast<std::uint32_t>(std::floor(FBaseFontSize * 0.2 + 0.5));
    FInterline = std::max<std::uint32_t>(FInterline, 100);
    FLineOverflow = std::floor(static_cast<double>(FInterline) - 100.0) / 100.0;
    FCellPadding = std::clamp(FLineOverflow, 0.1, 0.25);
    FFullLineHeight = FInterline / 100.0;
    double width = 0.0;
    double height = 0.0;
    GetPrintablePageDimensionsMm(width, height);
    FPageWidth = static_cast<std::uint32_t>(std::floor(width));
    FPageHeight = static_cast<std::uint32_t>(std::floor(height));
}

void TFolvaneerScriptBase::GenerateHeader() {
    AddLine("<document><head><title>" + StrForRenderW(FTitle) + "</title>");
    if (FStyles.Count() > 0) {
        AddLine("<style>");
        for (int i = 0; i < FStyles.Count(); ++i)
            AddLine(FStyles.Get(i));
        AddLine("</style>");
    }
    // The face name comes from a font file: escaped like every other text, so that a quote or
    // an ampersand in it cannot end the attribute or add markup.
    AddLine("</head><page" + attribute("autodimensions", onOff(FPageAutoDimensions)) +
            attribute("adjustpadding", onOff(FPageAdjustPadding)) +
            attribute("width", millimetres(FPageWidth)) +
            attribute("height", millimetres(FPageHeight)) +
            attribute("padding-left", millimetres(FMarginLeft)) +
            attribute("padding-top", millimetres(FMarginTop)) +
            attribute("padding-right", millimetres(FMarginRight)) +
            attribute("padding-bottom", millimetres(FMarginBottom)) +
            attribute("interln", std::to_string(FInterline) + "%") +
            attribute("fontface", StrForRenderA(FFontName)) +
            attribute("fontsize", std::to_string(FBaseFontSize)) + " " +
            MakeFontStr(FFontColor, FFontStyles) + "/><body>");
}

void TFolvaneerScriptBase::GenerateFooter() {
    AddLine("</body></document>");
}

std::string TFolvaneerScriptBase::MakeFontStr(TColor color, TFontStyles styles) {
    return "fontcolor=\"" + VCLColorToHTMLColorStr(color) + "\"" +
           attribute("fontbold", onOff(styles & fsBold)) +
           attribute("fontitalic", onOff(styles & fsItalic)) +
           attribute("fontunderline", onOff(styles & fsUnderline));
}

void TFolvaneerScriptBase::AddLine(const std::string& line) {
    FOutput->Add(line);
}

void GetPrintablePageDimensionsMm(double& width, double& height) {
    const TPrinterMetrics metrics = CurrentPrinterMetrics();
    width = std::floor(static_cast<double>(metrics.PhysicalWidth) / metrics.LogPixelsX *
                       kMillimetresPerInch);
    height = std::floor(static_cast<double>(metrics.PhysicalHeight) / metrics.LogPixelsY *
                        kMillimetresPerInch);
}

void GetPrintablePageDimensionsPx(std::uint32_t& width, std::uint32_t& height) {
    const TPrinterMetrics metrics = CurrentPrinterMetrics();
    width = static_cast<std::uint32_t>(metrics.PhysicalWidth);
    height = static_cast<std::uint32_t>(metrics.PhysicalHeight);
}

void GetPrintablePageDimensionsIn(double& width, double& height) {
    const TPrinterMetrics metrics = CurrentPrinterMetrics();
    width = std::floor(static_cast<double>(metrics.PhysicalWidth) / metrics.LogPixelsX);
    height = std::floor(static_cast<double>(metrics.PhysicalHeight) / metrics.LogPixelsY);
}

void GetPrintablePageDimensionsCm(double& width, double& height) {
    const TPrinterMetrics metrics = CurrentPrinterMetrics();
    width = std::floor(static_cast<double>(metrics.PhysicalWidth) / metrics.LogPixelsX *
                       kCentimetresPerInch);
    height = std::floor(static_cast<double>(metrics.PhysicalHeight) / metrics.LogPixelsY *
                        kCentimetresPerInch);
}

std::string StrForRender(const std::u16string& text) {
    const TMarkupTextServices& services = MarkupTextServices();
    return services.ToUTF8(services.FilterEntities(text));
}

std::string StrForRender(const std::string& text) {
    const TMarkupTextServices& services = MarkupTextServices();
    const std::string filtered =
        platform::toSystemCodePage(services.FilterEntities(platform::fromSystemCodePage(text)));
    return services.ToUTF8(platform::fromSystemCodePage(filtered));
}

std::string StrForRenderW(const std::u16string& text) {
    return StrForRender(text);
}

std::string StrForRenderA(const std::string& text) {
    return StrForRender(text);
}

std::string VCLColorToHTMLColorStr(TColor color) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto bits = static_cast<std::uint32_t>(color);
    std::string text = "#";
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t byte = (bits >> shift) & 0xFF;
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::string FilterInserts(const std::string& text, const std::string& token,
                          const std::string& value) {
    if (token.empty()) return text;
    // A value that holds the token would be found again for ever: then the search goes on
    // behind each inserted value instead.
    const bool valueHoldsToken = value.find(token) != std::string::npos;
    std::string result = text;
    std::size_t position = result.find(token);
    while (position != std::string::npos) {
        result.replace(position, token.size(), value);
        position =
            valueHoldsToken ? result.find(token, position + value.size()) : result.find(token);
    }
    return result;
}

namespace {

bool paperAtLeast(double longer, double shorter) {
    double width = 0.0;
    double height = 0.0;
    GetPrintablePageDimensionsMm(width, height);
    if (width == height) return true;
    return std::max(width, height) >= longer && std::min(width, height) >= shorter;
}

} // namespace

bool IsPaperA4() {
    return paperAtLeast(295, 208);
}

bool IsPaperA5() {
    return paperAtLeast(208, 146);
}
