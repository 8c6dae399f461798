/*
 * Writes a renderer document that holds a single img element showing the picture at FPath. Make
 * clears the output, keeps a pointer to it, sets the metrics, and then writes the header, body and
 * footer in that order. The alignment codes are mapped to words.
 */
#include "model/markup/print_image_script.h"

#include "Kembrel/Commons/utf8_seam.h"

namespace {

std::string attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

// Other values name no alignment at all.
std::string horizontalWord(std::uint32_t align) {
    switch (align) {
    case 0:
        return "left";
    case 1:
        return "center";
    case 2:
        return "right";
    default:
        return "";
    }
}

std::string verticalWord(std::uint32_t align) {
    switch (align) {
    case 0:
        return "top";
    case 4:
        return "middle";
    case 8:
        return "bottom";
    default:
        return "";
    }
}

} // namespace

TPrintImageScript::TPrintImageScript() {
    FMarginLeft = 10;
    FMarginTop = 10;
    FMarginBottom = 10;
    FMarginRight = 10;
    FFontName = "Arial";
}

void TPrintImageScript::Make(vcl::TStringList& output) {
    output.Clear();
    FOutput = &output;
    SetMetrics();
    GenerateHeader();
    GenerateBody();
    GenerateFooter();
}

void TPrintImageScript::GenerateBody() {
    // An alignment code with no mapping still writes its attribute, empty: a HorzAlign of 3 gives
    // align="". The UTF-8 path is converted before StrForRenderW is applied.
    AddLine("<img" + attribute("scaling", "quality") + attribute("proportions", "fittoparent") +
            attribute("align", horizontalWord(FHorzAlign)) +
            attribute("valign", verticalWord(FVertAlign)) +
            attribute("src", StrForRenderW(kembrel::UTF8ToUnicode(FPath))) + " />");
}
