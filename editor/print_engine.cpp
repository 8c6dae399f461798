#include "editor/print_engine.h"

#include "appcommons/folvaneer.h"
#include "editor/dib_canvas.h"
#include "editor/preview_progress_window.h"
#include "editor/print_preview_window.h"
#include "platform/gdi.h"
#include "platform/printing.h"
#include "platform/vcl_streams.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <exception>
#include <utility>

#include <string>
#include <vector>

namespace Printing {

FOLVANE RenderParams{};

namespace {

TPrintPreviewWnd* ProgramPreview = nullptr;
TPreviewProgressWnd* ProgressWindow = nullptr;
bool ShowProgress = false;
// The window whose page canvas the preview's page breaks hand to the renderer.
TPrintPreviewWnd* PreviewWindow = nullptr;

bool ProgressContinue() {
    if (!ShowProgress || !ProgressWindow) return true;
    QCoreApplication::processEvents();
    return ProgressWindow->Status();
}

void HideProgress() {
    if (ProgressWindow) ProgressWindow->hide();
}

uint8_t STDCALL PreviewPageBreak(PAGEBREAKPARAMS* params) {
    if (!ProgressContinue()) return 0;
    if (params && PreviewWindow) params->hCanvas = PreviewWindow->GetPageCanvas();
    return 1;
}

// An error of the printer inside a page break, kept until the renderer has returned: it must
// not unwind through the library's frames.
std::exception_ptr PageBreakError;

uint8_t STDCALL PrintPageBreak(PAGEBREAKPARAMS* params) {
    if (!ProgressContinue()) return 0;
    try {
        platform::TPrinter& printer = platform::Printer();
        printer.NewPage();
        if (params) params->hCanvas = printer.Handle();
        return 1;
    } catch (...) {
        PageBreakError = std::current_exception();
        return 0;
    }
}

// Leading and trailing blanks and control characters go, as the class library trims.
std::u16string Trimmed(const std::u16string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.substr(begin, end - begin);
}

// The page size of the printer's paper in pixels at `resolution`: width through the horizontal
// resolution, height through the vertical one, so that the paper keeps its proportions.
void PhysicalPageAt(win::HDC printer, int resolution, uint32_t& width, uint32_t& height) {
    const int ppiX = win::GetDeviceCaps(printer, win::LOGPIXELSX);
    const int ppiY = win::GetDeviceCaps(printer, win::LOGPIXELSY);
    width = ppiX > 0
                ? static_cast<uint32_t>(int64_t(win::GetDeviceCaps(printer, win::PHYSICALWIDTH)) *
                                        resolution / ppiX)
                : 0;
    height = ppiY > 0
                 ? static_cast<uint32_t>(int64_t(win::GetDeviceCaps(printer, win::PHYSICALHEIGHT)) *
                                         resolution / ppiY)
                 : 0;
}

// Frees the renderer, lets go of the markup copy and hides the progress window on every way
// out of a job.
class JobEnd {
public:
    explicit JobEnd(uint32_t handle) : handle_(handle) {}
    ~JobEnd() {
        Folvane_FreeObject(handle_);
        // The copy dies with the job; the record must not keep pointing at it.
        RenderParams.lpXMLBuffer = nullptr;
        RenderParams.nXMLBufferSize = 0;
        PreviewWindow = nullptr;
        HideProgress();
    }
    JobEnd(const JobEnd&) = delete;
    JobEnd& operator=(const JobEnd&) = delete;

private:
    uint32_t handle_;
};

bool RunPrintJob(uint32_t handle, const std::u16string& title) {
    platform::TPrinter& printer = platform::Printer();
    printer.Title = QString::fromStdU16String(title).toStdString();
    printer.BeginDoc();
    try {
        RenderParams.hDevice = printer.Handle();
        RenderParams.hCanvas = printer.Handle();
        RenderParams.bCountPages = 0;
        RenderParams.lpPageBreakProc = nullptr;
        Folvane_Paginate(handle, &RenderParams);
        if (ProgressContinue()) {
            RenderParams.lpPageBreakProc = &PrintPageBreak;
            PageBreakError = nullptr;
            Folvane_Render(handle, &RenderParams);
            if (PageBreakError) std::rethrow_exception(std::exchange(PageBreakError, nullptr));
            if (ProgressContinue()) {
                HideProgress();
                printer.EndDoc();
                return true;
            }
        }
        printer.Abort();
        return false;
    } catch (...) {
        // A template cut short by an error must not come out as if it were complete.
        if (printer.Printing()) printer.Abort();
        throw;
    }
}

void RunPreviewJob(uint32_t handle, const std::u16string& title, TPrintPreviewWnd* window,
                   bool precise, int& modalResult) {
    RenderParams.hDevice = 0;
    window->SetPrecisePreview(precise);
    win::HDC printer = platform::Printer().Handle();
    const int screenPpi = ScreenPixelsPerInch();
    uint32_t pageWidth = 0, pageHeight = 0;
    PhysicalPageAt(printer, screenPpi, pageWidth, pageHeight);
    if (precise) {
        const int resolution = std::min(win::GetDeviceCaps(printer, win::LOGPIXELSX), 600);
        RenderParams.uResolution = static_cast<uint32_t>(resolution);
        PhysicalPageAt(printer, resolution, RenderParams.uPhysicalWidth,
                       RenderParams.uPhysicalHeight);
    } else {
        RenderParams.uResolution = static_cast<uint32_t>(screenPpi);
        RenderParams.uPhysicalWidth = pageWidth;
        RenderParams.uPhysicalHeight = pageHeight;
    }
    window->SetPage(static_cast<int>(pageWidth), static_cast<int>(pageHeight));
    window->SetRenderParams(&RenderParams);
    PreviewWindow = window;
    RenderParams.hCanvas = window->GetPageCanvas();
    RenderParams.bCountPages = 1;
    RenderParams.lpPageBreakProc = &PreviewPageBreak;
    if (Folvane_Paginate(handle, &RenderParams) && ProgressContinue()) {
        HideProgress();
        window->SetRendObj(handle);
        window->SetTitle(title);
        modalResult = window->exec();
    }
}

// The engine: loads the markup into a renderer of its own and prints it or shows it in the
// preview. True only for a print job drawn to the end.
bool RenderDocumentStream(vcl::TStream& stream, bool preview, int& modalResult, bool precise,
                          TPrintPreviewWnd* window, bool showProgress) {
    const uint32_t handle = Folvane_CreateObject();
    JobEnd end(handle);
    modalResult = 2;
    if (!window) window = ProgramPreview;
    if (!platform::Printer().Handle()) return false;
    if (preview && !window) return false;

    if (ProgressWindow) ProgressWindow->SetStatus(true);
    ShowProgress = showProgress && ProgressWindow;
    if (ShowProgress) {
        if (preview)
            ProgressWindow->SetForPreview();
        else
            ProgressWindow->SetForPrinting();
        ProgressWindow->show();
    }

    vcl::TMemoryStream copy;
    copy.LoadFromStream(stream);
    RenderParams.lpXMLBuffer = reinterpret_cast<const char*>(copy.Memory());
    RenderParams.nXMLBufferSize = static_cast<uint32_t>(copy.GetSize());

    if (!Folvane_LoadXML(handle, &RenderParams) || !ProgressContinue()) return false;
    if (!Folvane_BuildTree(handle, &RenderParams) || !ProgressContinue()) return false;

    std::vector<char16_t> buffer(256, u'\0');
    Folvane_GetDocTitle(handle, buffer.data(), 256);
    buffer.back() = u'\0';
    const std::u16string title = Trimmed(buffer.data());
    RenderParams.bSavePagesToFiles = 0;

    if (preview) {
        RunPreviewJob(handle, title, window, precise, modalResult);
        return false;
    }
    return RunPrintJob(handle, title);
}

bool RenderDocumentStrings(vcl::TStringList& markup, bool preview, int& modalResult, bool precise,
                           TPrintPreviewWnd* window, bool showProgress) {
    vcl::TMemoryStream stream;
    markup.SaveToStream(stream);
    return RenderDocumentStream(stream, preview, modalResult, precise, window, showProgress);
}

} // namespace

void SetProgramWindows(TPrintPreviewWnd* preview, TPreviewProgressWnd* progress) {
    ProgramPreview = preview;
    ProgressWindow = progress;
}

TPrintPreviewWnd* ProgramPreviewWindow() {
    return ProgramPreview;
}

bool PrintDocument(vcl::TStringList& markup, bool showProgress) {
    int modalResult = 2;
    return RenderDocumentStrings(markup, false, modalResult, false, nullptr, showProgress);
}

int PreviewDocument(vcl::TStringList& markup, bool showProgress, TPrintPreviewWnd* window,
                    bool precise) {
    if (!window) window = ProgramPreview;
    if (window) window->SetScript(&markup);
    int modalResult = 2;
    RenderDocumentStrings(markup, true, modalResult, precise, window, showProgress);
    return modalResult;
}

} // namespace Printing

bool TPrintEngineJobs::PrintDocument(vcl::TStringList& markup, bool showProgress) {
    return Printing::PrintDocument(markup, showProgress);
}

int TPrintEngineJobs::PreviewDocument(
    vcl::TStringList& markup, bool showProgress,
    const std::function<void(vcl::TStringList&)>& pageSizeChange) {
    // The paper change of the program's one preview rewrites the markup it shows.
    if (TPrintPreviewWnd* window = Printing::ProgramPreviewWindow()) {
        window->SetAllowPaperSizeChange(true);
        window->SetOnPageSizeChange(
            [pageSizeChange](QObject*, vcl::TStringList& script) { pageSizeChange(script); });
    }
    return Printing::PreviewDocument(markup, showProgress);
}
