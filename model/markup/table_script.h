// A table of texts written as an HTML page, an XML spreadsheet or renderer markup.
#pragma once

#include "platform/gdi_types.h"
#include "platform/vcl_string_list.h"

#include <cstdint>
#include <string>
#include <vector>

enum TTableScriptType : std::uint8_t {
    tsHTML = 0,
    tsFolvane = 1,
    tsXLS = 2,
    tsPDF = 3, // written as renderer markup
};

// Relative widths.
using TTableScriptColWidths = std::vector<double>;
// 0 left, 1 centre, 2 right.
using TTableScriptColAligns = std::vector<std::int32_t>;
// Spreadsheet cell types: 1 Boolean, 2 to 5 Number, 7 date and time, 8 date, 9 time, else text.
using TTableScriptColTypes = std::vector<std::int32_t>;

struct TTableScriptParams {
    // Every cell text, row by row, ColCount per row.
    vcl::TStringList Fields;
    std::uint32_t ColCount = 0;
    TTableScriptColWidths ColWidths;
    TTableScriptColAligns ColAligns;
    TTableScriptColTypes ColTypes;
    bool HasHeadingRow = false;
    bool HasSummary = false;
    std::string Title;
    std::string FontName;
    std::int32_t FontSize = 0;  // points
    double BorderWidth = 0.0;   // mm
    std::int32_t PageWidth = 0; // mm
    std::int32_t PageHeight = 0;
    // A text, or one of "#pagenum#", "#pagecount#", "#date#", "#time#", "#datetime#".
    std::u16string Footer;
    std::int32_t FooterLeft = 0; // mm
    std::int32_t FooterTop = 0;
    std::uint32_t FooterAlign = 0; // 0 left, 1 centre, 2 right
    std::u16string Header;
    std::int32_t HeaderLeft = 0;
    std::int32_t HeaderTop = 0;
    std::uint32_t HeaderAlign = 0;
    win::RECT PageMargins{}; // mm
    // Receives the lines after what it holds already; not owned.
    vcl::TStringList* Output = nullptr;
    TTableScriptType OutputForm = tsHTML;
};

// The usual settings: heading row, Arial 10, the printer paper, 20 mm margins, thin borders, a
// centred header 10 mm from the top and a centred footer 10 mm from the bottom.
void InitTableScriptParams(TTableScriptParams& params);

// Writes the table into params.Output. False, writing nothing, when there are no columns, when
// the fields do not fill whole rows, or when there is no output list. The caller's record is
// left as it was.
bool MakeTableScript(const TTableScriptParams& params);
