#include "platform/printing.h"

#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/printing_qt.h"
#include "platform/replace_file.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

constexpr int pdfResolution = 600;

// The PDF printer's page: A4 with an unprintable margin of 5 mm on each side, as real printers
// have, so that a template printed from the file at actual size loses nothing at its edges.
QPageLayout pdfPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                       QPageLayout::Millimeter);
}

// System printers are only reachable through a GUI application's print support.
bool systemPrintersReachable() {
    return QGuiApplication::instance() != nullptr;
}

// Why the PDF file `file` gets no print, in the saving helper's words.
vcl::EPrinter PrintNotWritten(const std::string& file, const FileReplaceResult& result) {
    return vcl::EPrinter("The print could not be written to " + file + ": " +
                         FileReplaceReason(result));
}

} // namespace

struct TPrinter::Impl {
    std::vector<std::string> printers;
    int index = 0;
    std::unique_ptr<QPrinter> printer;
    std::shared_ptr<gdi::PageDevice> page = std::make_shared<gdi::PageDevice>();
    win::HDC dc = nullptr;
    std::unique_ptr<QPainter> painter;
    // The PDF printer's job is made in memory by a writer of its own, so that no state of an
    // earlier job reaches it, and goes to its file whole when it ends: a job that fails or is
    // aborted leaves the file as it was.
    QByteArray pdfBytes;
    std::unique_ptr<QBuffer> pdfDevice;
    std::unique_ptr<QPdfWriter> pdfWriter;
    bool printing = false;
    bool aborted = false;
    int pageNumber = 0;
    std::string outputFile;
    // The output file a print dialog was given, which the user may have left as it was.
    std::string offeredFile;

    bool isPdf() const { return index == static_cast<int>(printers.size()) - 1; }

    void listPrinters() {
        printers.clear();
        if (systemPrintersReachable())
            for (const QString& name : QPrinterInfo::availablePrinterNames())
                printers.push_back(name.toStdString());
        printers.push_back(pdfPrinterName);
    }

    int defaultIndex() const {
        if (!systemPrintersReachable()) return static_cast<int>(printers.size()) - 1;
        const std::string name = QPrinterInfo::defaultPrinterName().toStdString();
        for (size_t i = 0; i + 1 < printers.size(); ++i)
            if (printers[i] == name) return static_cast<int>(i);
        return printers.size() > 1 ? 0 : static_cast<int>(printers.size()) - 1;
    }

    // The Qt printer needs the GUI application object; without one the current printer is the
    // PDF printer's page (metrics only) and printing is refused.
    QPrinter* qt() {
        if (!printer && systemPrintersReachable()) makePrinter();
        return printer.get();
    }

    void makePrinter() {
        printer.reset();
        if (!systemPrintersReachable()) {
            readMetrics(pdfPageLayout(), pdfResolution);
            return;
        }
        if (isPdf()) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(pdfResolution);
            printer->setPageLayout(pdfPageLayout());
        } else {
            const QPrinterInfo info = QPrinterInfo::printerInfo(
                QString::fromStdString(printers[static_cast<size_t>(index)]));
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            // GDI's origin is the printable area's corner: use the printer's own margins.
            printer->setPageMargins(printer->pageLayout().minimumMargins(),
                                    printer->pageLayout().units());
        }
        printer->setFullPage(false);
        readMetrics(printer->pageLayout(), printer->resolution());
    }

    void readMetrics() {
        if (printer) readMetrics(printer->pageLayout(), printer->resolution());
    }

    // What a print dialog chose on the Qt printer: printing to a PDF file makes the PDF printer
    // current, with the file chosen and the margins it always has; otherwise the system printer
    // named. The proposal offered while no file was chosen becomes the file only when the user
    // changed it. Returns the chosen printer's name.
    std::string adoptDialogChoice(std::string& fileName) {
        if (printer->outputFormat() == QPrinter::PdfFormat) {
            const std::string chosen = printer->outputFileName().toStdString();
            if (!fileName.empty() || chosen != offeredFile) fileName = chosen;
            printer->setResolution(pdfResolution);
            printer->setPageMargins(pdfPageLayout().margins(), QPageLayout::Millimeter);
            return pdfPrinterName;
        }
        printer->setPageMargins(printer->pageLayout().minimumMargins(),
                                printer->pageLayout().units());
        return printer->printerName().toStdString();
    }

    // What a job draws on: its PDF writer, or the Qt printer.
    QPagedPaintDevice* device() {
        return pdfWriter ? static_cast<QPagedPaintDevice*>(pdfWriter.get()) : printer.get();
    }

    // A PDF writer for one job with the paper, resolution and title of the Qt printer.
    void startPdf(const QPrinter& settings, const std::string& title) {
        pdfDevice = std::make_unique<QBuffer>(&pdfBytes);
        pdfDevice->open(QIODevice::WriteOnly);
        pdfWriter = std::make_unique<QPdfWriter>(pdfDevice.get());
        pdfWriter->setResolution(settings.resolution());
        pdfWriter->setPageLayout(settings.pageLayout());
        pdfWriter->setTitle(QString::fromStdString(title));
        pdfWriter->setCreator(settings.creator());
    }

    void dropPdf() {
        pdfWriter.reset();
        pdfDevice.reset();
        pdfBytes = QByteArray();
    }

    // Puts the finished PDF in its file, as a project is saved.
    void writePdf() {
        const FileReplaceResult result =
            ReplaceFile(outputFile, std::string_view(pdfBytes.constData(),
                                                     static_cast<std::size_t>(pdfBytes.size())));
        dropPdf();
        // A folder sync that failed after the rename leaves the whole print in place.
        if (!result.written()) throw PrintNotWritten(outputFile, result);
    }

    void readMetrics(const QPageLayout& layout, int dpi) {
        const QRect full = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        page->dpiX = dpi;
        page->dpiY = dpi;
        page->physicalWidth = full.width();
        page->physicalHeight = full.height();
        page->offsetX = paint.x();
        page->offsetY = paint.y();
        page->width = paint.width();
        page->height = paint.height();
    }
};

namespace {

std::unique_ptr<TPrinter>& globalPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

// The Qt printer must go before the application object does.
void dropGlobalPrinter() {
    globalPrinter().reset();
}

} // namespace

TPrinter::TPrinter()
    : ProposedFileName((QDir::homePath() + "/print.pdf").toStdString()),
      impl_(std::make_unique<Impl>()) {
    impl_->listPrinters();
    impl_->index = impl_->defaultIndex();
    impl_->makePrinter();
    impl_->dc = gdi::createPageDc(impl_->page);
}

TPrinter::~TPrinter() {
    if (impl_->printing) Abort();
    win::DeleteDC(impl_->dc);
}

const std::vector<std::string>& TPrinter::Printers() const {
    return impl_->printers;
}

int TPrinter::PrinterIndex() const {
    return impl_->index;
}

void TPrinter::SetPrinterIndex(int index) {
    if (impl_->printing) throw vcl::EPrinter("Printing in progress");
    if (index == -1) index = impl_->defaultIndex();
    if (index < 0 || index >= static_cast<int>(impl_->printers.size()))
        throw vcl::EPrinter("Printer index out of range");
    impl_->index = index;
    impl_->makePrinter();
}

bool TPrinter::PrintsToFile() const {
    return impl_->isPdf();
}

void TPrinter::Refresh() {
    if (impl_->printing) return;
    const std::string current = impl_->printer ? impl_->adoptDialogChoice(FileName)
                                               : impl_->printers[static_cast<size_t>(impl_->index)];
    impl_->listPrinters();
    impl_->index = impl_->defaultIndex();
    for (size_t i = 0; i < impl_->printers.size(); ++i)
        if (impl_->printers[i] == current) impl_->index = static_cast<int>(i);
    impl_->readMetrics();
}

win::HDC TPrinter::Handle() const {
    return impl_->dc;
}
int TPrinter::PageWidth() const {
    return impl_->page->width;
}
int TPrinter::PageHeight() const {
    return impl_->page->height;
}
int TPrinter::PageNumber() const {
    return impl_->pageNumber;
}
bool TPrinter::Printing() const {
    return impl_->printing;
}
bool TPrinter::Aborted() const {
    return impl_->aborted;
}

void TPrinter::BeginDoc() {
    if (impl_->printing) throw vcl::EPrinter("Printing in progress");
    if (impl_->qt() == nullptr) throw vcl::EPrinter("Printing needs the application's windows");
    QPrinter& p = *impl_->qt();
    p.setDocName(QString::fromStdString(Title));
    impl_->readMetrics();
    if (impl_->isPdf()) {
        if (FileName.empty()) throw vcl::EPrinter("No file was chosen for the PDF printer");
        // Refused before anything is drawn where the file could not be made at the end.
        if (const FileReplaceResult result = CheckFolderTakesFile(FileName); !result.ok())
            throw PrintNotWritten(FileName, result);
        impl_->outputFile = FileName;
        impl_->startPdf(p, Title);
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(impl_->device())) {
        impl_->dropPdf();
        throw vcl::EPrinter("The printer cannot start a print job");
    }
    impl_->painter = std::move(painter);
    impl_->page->painter = impl_->painter.get();
    impl_->printing = true;
    impl_->aborted = false;
    impl_->pageNumber = 1;
}

void TPrinter::NewPage() {
    if (!impl_->printing) throw vcl::EPrinter("Printer is not currently printing");
    if (!impl_->device()->newPage()) throw vcl::EPrinter("The printer cannot start a new page");
    ++impl_->pageNumber;
}

void TPrinter::EndDoc() {
    if (!impl_->printing) throw vcl::EPrinter("Printer is not currently printing");
    impl_->page->painter = nullptr;
    const bool ended = impl_->painter->end();
    impl_->painter.reset();
    impl_->printing = false;
    impl_->pageNumber = 0;
    if (!ended) {
        impl_->dropPdf();
        throw vcl::EPrinter("The print job could not be finished");
    }
    if (impl_->pdfWriter) impl_->writePdf();
}

void TPrinter::Abort() {
    if (!impl_->printing) return;
    impl_->page->painter = nullptr;
    if (!impl_->pdfWriter) impl_->printer->abort();
    impl_->painter->end();
    impl_->painter.reset();
    impl_->dropPdf();
    impl_->printing = false;
    impl_->aborted = true;
    impl_->pageNumber = 0;
}

TPrinter& Printer() {
    auto& printer = globalPrinter();
    if (!printer) {
        printer = std::make_unique<TPrinter>();
        if (QCoreApplication::instance() != nullptr) qAddPostRoutine(dropGlobalPrinter);
    }
    return *printer;
}

QPrinter* qtPrinter(TPrinter& printer) {
    QPrinter* qt = printer.impl_->qt();
    if (!qt) return nullptr;
    // A dialog shows the file the PDF printer writes, or the proposal while there is none.
    std::string& offered = printer.impl_->offeredFile;
    offered.clear();
    if (printer.impl_->isPdf()) {
        offered = printer.FileName.empty() ? printer.ProposedFileName : printer.FileName;
        qt->setOutputFileName(QString::fromStdString(offered));
    }
    return qt;
}

} // namespace platform
