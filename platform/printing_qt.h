// The Qt printer behind the printer object, for the windows that show Qt's print dialogs; null
// without a GUI application object. Call Refresh() on the printer object after changing it.
#pragma once

#include "platform/printing.h"

class QPrinter;

namespace platform {

QPrinter* qtPrinter(TPrinter& printer);

} // namespace platform
