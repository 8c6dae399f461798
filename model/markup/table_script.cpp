#include "model/markup/table_script.h"

#include "Kembrel/Commons/number_text.h"
#include "model/markup/script_base.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

std::string attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

std::string alignWord(std::int64_t align) {
    switch (align) {
    case 1:
        return "center";
    case 2:
        return "right";
    default:
        return "left";
    }
}

std::string percent(double width) {
    return std::to_string(static_cast<long long>(std::floor(width * 100))) + "%";
}

// A sheet name: at most 30 characters, none of those a spreadsheet refuses in one.
std::string sheetName(const std::string& title) {
    std::string name = title.substr(0, 30);
    for (char& c : name)
        if (std::string_view("/\\?*[]:").find(c) != std::string_view::npos) c = '_';
    return StrForRender(name);
}

struct FieldItem {
    const char* keyword;
    const char* fillType;
};
constexpr FieldItem kFieldItems[] = {{"#pagenum#", "pagenum"},
                                     {"#pagecount#", "pagecount"},
                                     {"#date#", "date"},
                                     {"#time#", "time"},
                                     {"#datetime#", "datetime"}};

// The work of one run on a copy of the caller's record, lines collected before any is output.
class TableWriter {
public:
    explicit TableWriter(const TTableScriptParams& params) : p_(params) {}

    void Write() {
        PrepareColumns();
        EscapeTexts();
        switch (p_.OutputForm) {
        case tsHTML:
            WriteHtml();
            break;
        case tsXLS:
            WriteSpreadsheet();
            break;
        case tsFolvane:
        case tsPDF:
            WriteMarkup();
            break;
        }
        for (const std::string& line : lines_)
            p_.Output->Add(line);
    }

private:
    void PrepareColumns() {
        const std::size_t count = p_.ColCount;
        if (p_.ColWidths.size() < count) p_.ColWidths.assign(count, 1.0);
        for (double& width : p_.ColWidths)
            if (!(width > 0)) width = 1.0;
        if (p_.OutputForm == tsHTML) {
            const double sum = std::accumulate(p_.ColWidths.begin(), p_.ColWidths.end(), 0.0);
            for (double& width : p_.ColWidths)
                width /= sum;
        }
        if (p_.ColAligns.size() < count) p_.ColAligns.assign(count, 0);
    }

    void EscapeTexts() {
        for (int i = 0; i < p_.Fields.Count(); ++i)
            p_.Fields.Put(i, StrForRender(p_.Fields.Get(i)));
        rawTitle_ = p_.Title;
        p_.Title = StrForRender(p_.Title);
        header_ = StrForRender(p_.Header);
        footer_ = StrForRender(p_.Footer);
    }

    int RowCount() const { return p_.Fields.Count() / static_cast<int>(p_.ColCount); }
    bool IsBoldRow(int row) const {
        return (row == 0 && p_.HasHeadingRow) || (row == RowCount() - 1 && p_.HasSummary);
    }
    std::string Cell(int row, int column) const {
        return p_.Fields.Get(row * static_cast<int>(p_.ColCount) + column);
    }

    void WriteHtml() {
        lines_.push_back("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        lines_.push_back("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
        lines_.push_back("<html" + attribute("xmlns", "http://www.w3.org/1999/xhtml") +
                         attribute("xml:lang", "pl") + attribute("lang", "pl") + ">");
        lines_.push_back("<head>");
        lines_.push_back("<meta" + attribute("http-equiv", "Content-type") +
                         attribute("content", "text/html; charset=utf-8") + " />");
        lines_.push_back("<title>" + p_.Title + "</title>");
        lines_.push_back("</head>");
        lines_.push_back("<body>");
        lines_.push_back("<span" +
                         attribute("style", "font-face:" + p_.FontName + ";font-size:" +
                                                std::to_string(p_.FontSize) + "pt") +
                         ">");
        if (!p_.Title.empty())
            lines_.push_back("<p" + attribute("style", "font-weight:bold;text-align:center") + ">" +
                             p_.Title + "</p>");
        lines_.push_back("<table" + attribute("width", "100%") + attribute("border", "1") +
                         attribute("cellspacing", "1") + attribute("cellpadding", "1") + ">");
        for (int row = 0; row < RowCount(); ++row) {
            lines_.push_back("<tr" + attribute("style", "vertical-align:top") + ">");
            for (std::uint32_t c = 0; c < p_.ColCount; ++c) {
                std::string style = IsBoldRow(row) ? "font-weight:bold" : "";
                style += ";text-align:" + alignWord(p_.ColAligns[c]) + ";";
                if (row == 0) style += "width:" + percent(p_.ColWidths[c]);
                lines_.push_back("<td" + attribute("style", style) + ">" +
                                 Cell(row, static_cast<int>(c)) + "</td>");
            }
            lines_.push_back("</tr>");
        }
        lines_.push_back("</table>");
        lines_.push_back("</span></body></html>");
    }

    static std::string CellStyleAndType(std::int32_t type, std::string& dataType) {
        switch (type) {
        case 1:
            dataType = "Boolean";
            return {};
        case 2:
        case 3:
        case 4:
        case 5:
            dataType = "Number";
            return {};
        case 7:
            dataType = "DateTime";
            return "GeneralDateStr";
        case 8:
            dataType = "DateTime";
            return "LongDateStr";
        case 9:
            dataType = "DateTime";
            return "LongTimeStr";
        default:
            dataType = "String";
            return {};
        }
    }

    void WriteSpreadsheet() {
        lines_.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        lines_.push_back("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"");
        lines_.push_back(" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"");
        lines_.push_back(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"");
        lines_.push_back(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
        lines_.push_back("<Styles>");
        lines_.push_back("<Style ss:ID=\"hdr\" ss:Name=\"Header\"><Font ss:Bold=\"1\"/></Style>");
        for (const auto& [id, format] :
             {std::pair{"LongDateStr", "Long Date"}, std::pair{"LongTimeStr", "Long Time"},
              std::pair{"GeneralDateStr", "General Date"}})
            lines_.push_back(std::string("<Style ss:ID=\"") + id + "\"><NumberFormat ss:Format=\"" +
                             format + "\"/></Style>");
        lines_.push_back("</Styles>");
        lines_.push_back("<Worksheet" + attribute("ss:Name", sheetName(rawTitle_)) + ">");
        lines_.push_back("<Table>");
        for (std::uint32_t c = 0; c < p_.ColCount; ++c)
            lines_.push_back("<Column" + attribute("ss:Index", std::to_string(c + 2)) +
                             attribute("ss:AutoFitWidth", "0") + attribute("ss:Width", "110") +
                             "/>");
        for (int row = 0; row < RowCount(); ++row) {
            const bool heading = row == 0 && p_.HasHeadingRow;
            lines_.push_back(heading ? "<Row" + attribute("ss:StyleID", "hdr") + ">" : "<Row>");
            for (std::uint32_t c = 0; c < p_.ColCount; ++c) {
                std::string dataType = "String";
                std::string style;
                if (!heading && c < p_.ColTypes.size())
                    style = CellStyleAndType(p_.ColTypes[c], dataType);
                const std::string cell =
                    style.empty() ? "<Cell>" : "<Cell" + attribute("ss:StyleID", style) + ">";
                lines_.push_back(cell + "<Data" + attribute("ss:Type", dataType) + ">" +
                                 Cell(row, static_cast<int>(c)) + "</Data></Cell>");
            }
            lines_.push_back("</Row>");
        }
        lines_.push_back("</Table></Worksheet></Workbook>");
    }

    void WritePlacedText(const std::string& text, std::int32_t left, std::int32_t top,
                         std::uint32_t align) {
        if (text.empty()) return;
        const std::string placed =
            attribute("position", "absolute") + attribute("left", std::to_string(left) + "mm") +
            attribute("top", std::to_string(top) + "mm") + attribute("textalign", alignWord(align));
        for (const FieldItem& item : kFieldItems) {
            if (text == item.keyword) {
                lines_.push_back("<textfield" + placed + attribute("filltype", item.fillType) +
                                 " />");
                return;
            }
        }
        lines_.push_back("<text" + placed + ">" + text + "</text>");
    }

    void WriteMarkup() {
        const auto millimetres = [](std::int64_t value) { return std::to_string(value) + "mm"; };
        lines_.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        lines_.push_back("<document>");
        lines_.push_back("<head><title>" + p_.Title + "</title></head>");
        lines_.push_back("<page" + attribute("autodimensions", "off") +
                         attribute("adjustpadding", "on") + attribute("fontface", p_.FontName) +
                         attribute("fontsize", std::to_string(p_.FontSize) + "pt") +
                         attribute("width", millimetres(p_.PageWidth)) +
                         attribute("height", millimetres(p_.PageHeight)) +
                         attribute("padding-left", millimetres(p_.PageMargins.left)) +
                         attribute("padding-top", millimetres(p_.PageMargins.top)) +
                         attribute("padding-right", millimetres(p_.PageMargins.right)) +
                         attribute("padding-bottom", millimetres(p_.PageMargins.bottom)) +
                         "/><body>");
        WritePlacedText(header_, p_.HeaderLeft, p_.HeaderTop, p_.HeaderAlign);
        WritePlacedText(footer_, p_.FooterLeft, p_.FooterTop, p_.FooterAlign);
        if (!p_.Title.empty())
            lines_.push_back("<p" + attribute("fontbold", "on") + attribute("textalign", "center") +
                             ">" + p_.Title + "</p>");
        const std::string border = kembrel::FloatToDotStr(p_.BorderWidth, 2) + "mm";
        lines_.push_back("<table" + attribute("transparent", "on") +
                         attribute("cellpadding", "2pt") + attribute("border-right", border) +
                         attribute("border-top", border) + attribute("cellborder-bottom", border) +
                         attribute("cellborder-left", border) + ">");
        lines_.push_back("<columns>");
        for (std::uint32_t c = 0; c < p_.ColCount; ++c)
            lines_.push_back("<col" + attribute("width", percent(p_.ColWidths[c])) +
                             attribute("textalign", alignWord(p_.ColAligns[c])) + " />");
        lines_.push_back("</columns>");
        for (int row = 0; row < RowCount(); ++row) {
            lines_.push_back("<trow>");
            const std::string cell =
                IsBoldRow(row) ? "<tcell" + attribute("fontbold", "on") + ">" : "<tcell>";
            for (std::uint32_t c = 0; c < p_.ColCount; ++c)
                lines_.push_back(cell + Cell(row, static_cast<int>(c)) + "</tcell>");
            lines_.push_back("</trow>");
        }
        lines_.push_back("</table>");
        lines_.push_back("</body></document>");
    }

    TTableScriptParams p_;
    std::string rawTitle_;
    std::string header_;
    std::string footer_;
    std::vector<std::string> lines_;
};

} // namespace

void InitTableScriptParams(TTableScriptParams& params) {
    params.HasHeadingRow = true;
    params.HasSummary = false;
    params.FontName = "Arial";
    params.FontSize = 10;
    double width = 0.0;
    double height = 0.0;
    GetPrintablePageDimensionsMm(width, height);
    params.PageWidth = static_cast<std::int32_t>(std::floor(width + 0.5));
    params.PageHeight = static_cast<std::int32_t>(std::floor(height + 0.5));
    params.BorderWidth = 0.1;
    params.PageMargins = {20, 20, 20, 20};
    params.HeaderLeft = 0;
    params.HeaderTop = 10;
    params.HeaderAlign = 1;
    params.FooterLeft = 0;
    params.FooterTop = -10;
    params.FooterAlign = 1;
}

bool MakeTableScript(const TTableScriptParams& params) {
    if (params.ColCount == 0 || params.Output == nullptr) return false;
    if (static_cast<std::uint32_t>(params.Fields.Count()) % params.ColCount != 0) return false;
    TableWriter(params).Write();
    return true;
}
