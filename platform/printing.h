// The printer object: the system's printers and always a "PDF file" printer, the current
// printer's page metrics, and a print job whose pages are drawn through a page device context.
// With no system printer (or no GUI application object) the PDF printer, A4 at 600 dpi with an
// unprintable margin of 5 mm on each side, is current, so everything that asks for page metrics
// works on any machine.
#pragma once

#include "platform/gdi_types.h"
#include "platform/vcl_exception.h"

#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace vcl {

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

} // namespace vcl

namespace platform {

// The name of the printer that writes PDF files.
inline constexpr const char* pdfPrinterName = "PDF file";

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The system's printers in the order the system lists them, then "PDF file".
    const std::vector<std::string>& Printers() const;
    int PrinterIndex() const;
    // Selects a printer by index; -1 selects the default one. Throws EPrinter for an index out
    // of range or while printing.
    void SetPrinterIndex(int index);
    // Takes the printer, paper and output file a print dialog chose on the Qt printer, and reads
    // the printers and the current printer's page again.
    void Refresh();

    // The document name the job gets.
    std::string Title;
    // Where the PDF printer writes: the file chosen in a print dialog; empty until one was
    // chosen, and then a job on the PDF printer cannot start.
    std::string FileName;
    // The file a print dialog shows for the PDF printer while none was chosen (a file named
    // print.pdf in the home folder until the program proposes another). The program filled it
    // in, so a dialog confirmed without changing it leaves FileName empty.
    std::string ProposedFileName;
    // Whether the current printer is the PDF printer, which writes FileName.
    bool PrintsToFile() const;

    // A device context of the current printer: its metrics always (GetDeviceCaps), drawing only
    // between BeginDoc and EndDoc.
    win::HDC Handle() const;
    // Printable area in device pixels.
    int PageWidth() const;
    int PageHeight() const;
    int PageNumber() const;
    bool Printing() const;
    bool Aborted() const;

    // Throw EPrinter when the job cannot start (for the PDF printer also when the file's folder
    // is missing or refuses new files), or when not printing (NewPage, EndDoc). The PDF printer
    // writes its file only at EndDoc, whole or not at all: EndDoc throws, naming the file and the
    // system's reason, when it cannot, and the file is then as it was before the job.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Ends the job and discards what it printed; a PDF file is left as it was.
    void Abort();

    struct Impl;

private:
    friend QPrinter* qtPrinter(TPrinter& printer);
    std::unique_ptr<Impl> impl_;
};

// The process-wide printer. Made on first use; with a GUI application object it is dropped when
// that object goes, and made again on the next use.
TPrinter& Printer();

} // namespace platform
