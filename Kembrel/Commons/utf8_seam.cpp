/*
 * Holds the two converter pointers that UTF8ToUnicode and UnicodeToUTF8 call, starting at the
 * textconv functions; SetUtf8Converters replaces them, and a null argument restores that
 * direction's default.
 */
#include "Kembrel/Commons/utf8_seam.h"

#include "textconv/utf8.h"

namespace kembrel {

namespace {

Utf8ToUtf16Converter toUtf16Slot = &textconv::utf8ToUtf16;
Utf16ToUtf8Converter toUtf8Slot = &textconv::utf16ToUtf8;

} // namespace

void SetUtf8Converters(Utf8ToUtf16Converter toUtf16, Utf16ToUtf8Converter toUtf8) {
    toUtf16Slot = toUtf16 ? toUtf16 : &textconv::utf8ToUtf16;
    toUtf8Slot = toUtf8 ? toUtf8 : &textconv::utf16ToUtf8;
}

std::u16string UTF8ToUnicode(std::string_view utf8) {
    return toUtf16Slot(utf8);
}

std::string UnicodeToUTF8(std::u16string_view utf16) {
    return toUtf8Slot(utf16);
}

} // namespace kembrel
