// Font objects as the device-context code needs them.
#pragma once

#include "platform/gdi/objects.h"

#include <memory>

namespace platform::gdi {

// The font selected into new device contexts.
std::shared_ptr<FontObject> makeDefaultFont();
// GetObject on a font: LOGFONTA or LOGFONTW.
int fontInfo(const FontObject& font, int size, void* buffer, bool wide);
// The face of the font, resolved on first use.
const fonts::Font& resolvedFont(FontObject& font);

} // namespace platform::gdi
