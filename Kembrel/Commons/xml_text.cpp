#include "Kembrel/Commons/xml_text.h"

#include "xml/element.h"
#include "xml/nodes.h"

namespace kembrel {

// The XML getters answer the length first (null buffer) and then fill a buffer of length + 1.

std::string ElementNameToStr(const XMLElement* element) {
    if (!element) return {};
    std::string text(element->GetElementName(nullptr, false) + 1, '\0');
    text.resize(element->GetElementName(text.data(), false));
    return text;
}

std::string VariableValueToStr(const XMLVariable* attribute, bool raw) {
    if (!attribute) return {};
    std::string text(attribute->GetValue(nullptr, raw) + 1, '\0');
    text.resize(attribute->GetValue(text.data(), raw));
    return text;
}

} // namespace kembrel
