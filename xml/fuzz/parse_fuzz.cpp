// Any byte string must parse to a tree or a failure status without crashing, hanging or reading
// past the text; the tree must pass the integrity check and survive reading and writing. The
// single pass must build what the end-tag index builds.
#include "xml/tests/tree_text.h"
#include "xml/utf.h"
#include "xml/xml.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readAll(XMLElement& e) {
    e.GetElementName(nullptr, false);
    for (int i = 0; i < e.GetVariableCount(); ++i) {
        std::string value(e.GetVariables()[i]->GetValue(nullptr, false), '\0');
        e.GetVariables()[i]->GetValue(value.data(), false);
    }
    for (int i = 0; i < e.GetContentCount(); ++i)
        e.GetContents()[i]->GetValue(nullptr, false);
    for (int i = 0; i < e.GetChildElementCount(); ++i)
        readAll(*e.GetChildElements()[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    XML doc(text.c_str(), 1);
    if (doc.ParseStatus() < 0 || doc.ParseStatus() > 2 || !doc.CheckIntegrity()) __builtin_trap();
    readAll(*doc.GetRoot());
    std::string written;
    doc.Save(&written, true, 1, nullptr, false);
    XMLDecodeEntities(text.c_str(), nullptr);
    const std::string upToZero = text.c_str();
    if (parseText(upToZero, xml::EndTagSearch::SinglePass) !=
        parseText(upToZero, xml::EndTagSearch::Index))
        __builtin_trap();
    // The UTF-16 file path: a file's bytes turned into UTF-8 text, and back for writing.
    const std::string utf8 = xml::utf16leToUtf8(text);
    XML fromUtf16(utf8.c_str(), 1);
    xml::utf8ToUtf16le(utf8);
    xml::utf8ToUtf16le(text);
    return 0;
}
