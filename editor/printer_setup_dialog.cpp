#include "editor/printer_setup_dialog.h"

#include "platform/printing.h"
#include "platform/printing_qt.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

bool RunPrinterSetupDialog(QWidget* owner) {
    platform::TPrinter& printer = platform::Printer();
    QPrinter* qt = platform::qtPrinter(printer);
    if (!qt) return false;
    QPrintDialog dialog(qt, owner);
    dialog.setObjectName("PrinterSetupDialog");
    // Choosing the printer, its paper and the PDF file; copies and page ranges belong to no job
    // here. Printing to a file keeps the PDF-file printer in the list.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // The dialog sets up the printer, it does not print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QObject::tr("OK"));
    if (dialog.exec() != QDialog::Accepted) return false;
    printer.Refresh();
    return true;
}
