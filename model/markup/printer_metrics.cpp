/*
 * Gives the printer figures from an installed source, or from the platform's current printer when
 * no source is installed. installedSource keeps one static std::function, and an empty one means
 * the platform query is used. CurrentPrinterMetrics checks the resolution from either source and
 * throws vcl::EPrinter when it is not positive.
 */
#include "model/markup/printer_metrics.h"

#include "platform/gdi.h"
#include "platform/printing.h"

#include <utility>

namespace {

TPrinterMetrics platformPrinterMetrics() {
    const win::HDC dc = platform::Printer().Handle();
    // A null device context means no printer, so the query stops before any GetDeviceCaps call.
    if (dc == nullptr) throw vcl::EPrinter("There is no default printer currently selected");
    TPrinterMetrics metrics;
    metrics.PhysicalWidth = win::GetDeviceCaps(dc, win::PHYSICALWIDTH);
    metrics.PhysicalHeight = win::GetDeviceCaps(dc, win::PHYSICALHEIGHT);
    metrics.HorzRes = win::GetDeviceCaps(dc, win::HORZRES);
    metrics.VertRes = win::GetDeviceCaps(dc, win::VERTRES);
    metrics.LogPixelsX = win::GetDeviceCaps(dc, win::LOGPIXELSX);
    metrics.LogPixelsY = win::GetDeviceCaps(dc, win::LOGPIXELSY);
    return metrics;
}

TPrinterMetricsSource& installedSource() {
    static TPrinterMetricsSource source;
    return source;
}

} // namespace

TPrinterMetrics CurrentPrinterMetrics() {
    const TPrinterMetricsSource& source = installedSource();
    // Figures from an installed source go through the same resolution check as the platform's.
    const TPrinterMetrics metrics = source ? source() : platformPrinterMetrics();
    // Every millimetre figure divides by the resolution.
    if (metrics.LogPixelsX <= 0 || metrics.LogPixelsY <= 0)
        throw vcl::EPrinter("The printer reports no resolution");
    return metrics;
}

void SetPrinterMetricsSource(TPrinterMetricsSource source) {
    // Moving an empty function here makes the next call query the platform again.
    installedSource() = std::move(source);
}
