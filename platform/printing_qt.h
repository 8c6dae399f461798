// The Qt printer behind the printer object, for the windows that show Qt's print dialogs, set to
// the PDF printer's file; null without a GUI application object. Call Refresh() on the printer
// object after a dialog changed it.
#pragma once

#include "platform/printing.h"

class QPrinter;

namespace platform {

QPrinter* qtPrinter(TPrinter& printer);

} // namespace platform
