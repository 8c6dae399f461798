// The printer figures the markup generators need, as GetDeviceCaps gives them for the current
// printer. The source can be replaced, so that a caller (a test, a preview of another printer)
// gets results that do not depend on the machine.
#pragma once

#include "platform/printing.h" // vcl::EPrinter

#include <functional>

struct TPrinterMetrics {
    int PhysicalWidth = 0;  // PHYSICALWIDTH: the whole paper, device pixels
    int PhysicalHeight = 0; // PHYSICALHEIGHT
    int HorzRes = 0;        // HORZRES: the printable area, device pixels
    int VertRes = 0;        // VERTRES
    int LogPixelsX = 0;     // LOGPIXELSX: device pixels per inch
    int LogPixelsY = 0;     // LOGPIXELSY
};

using TPrinterMetricsSource = std::function<TPrinterMetrics()>;

// The metrics of the current printer from the installed source; by default the platform's
// current printer. Throws vcl::EPrinter when there is no printer to ask or its resolution is 0.
TPrinterMetrics CurrentPrinterMetrics();

// Installs another source; an empty one restores the platform's current printer.
void SetPrinterMetricsSource(TPrinterMetricsSource source);
