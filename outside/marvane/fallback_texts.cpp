/*
 * Holds a fixed table of English texts keyed by section and key, and returns the first entry whose
 * section and key both match the arguments, ignoring case, or nothing when none does.
 */
#include "outside/marvane/fallback_texts.h"

#include <iterator>

namespace {

struct Fallback {
    const char* section;
    const char* key;
    const char* text;
};

// Each section and key pair appears once here, so the order of rows does not change any result;
// the INIT text keeps a %s for the caller to fill.
constexpr Fallback kFallbacks[] = {
    {"INIT", "ErrorCantLoadLibrary", "Cannot load %s. The application will terminate."},
    {"Errors", "ErrorPrinterSetup", "The printer could not be set up."},
    {"NUMBERS", "DecimalSeparator", "."},
    {"NUMBERS", "ThousandSeparator", ","},
    {"PREVIEWPROGRESSWND", "PrintCaption", "Printing"},
    {"PREVIEWPROGRESSWND", "PrintMessage", "Printing, please wait..."},
    {"PREVIEWPROGRESSWND", "PreviewCaption", "Print preview"},
    {"PREVIEWPROGRESSWND", "PreviewMessage", "Preparing the print preview, please wait..."},
    {"PREVIEWPROGRESSWND", "PDFCaption", "PDF export"},
    {"PREVIEWPROGRESSWND", "PDFMessage", "Saving the PDF file, please wait..."},
    {"PREVIEWPROGRESSWND", "BCancel", "Cancel"},
};

} // namespace

// Section and key are compared as Latin-1 while the text is decoded as UTF-8, so new keys must
// stay Latin-1.
std::optional<QString> fallbackText(const QString& section, const QString& key) {
    for (const Fallback& f : kFallbacks)
        if (section.compare(QLatin1String(f.section), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(f.key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(f.text);
    // An empty optional, not an empty string, marks an unknown pair.
    return std::nullopt;
}
