// The printer set-up dialog of the main window and the print preview: the system's printers and
// the PDF-file printer with its output file, confirmed with OK.
#pragma once

class QWidget;

// Shows the dialog over `owner` for the current printer; true when it was confirmed, and then
// the printer object has taken the printer, paper and output file chosen.
bool RunPrinterSetupDialog(QWidget* owner);
