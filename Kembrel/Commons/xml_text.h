// Texts of XML nodes as strings: the name of an element and the value of an attribute.
#pragma once

#include <string>

class XMLElement;
class XMLVariable;

namespace kembrel {

// The element's name with entities decoded; "" for none.
std::string ElementNameToStr(const XMLElement* element);
// The attribute's value, with entities decoded unless `raw`; "" for none.
std::string VariableValueToStr(const XMLVariable* attribute, bool raw);

} // namespace kembrel
