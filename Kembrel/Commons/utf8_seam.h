// The one road by which the framework turns UTF-8 into UTF-16 and back. By default it calls the
// text conversion core; the program may route it elsewhere (for example through the text
// conversion library it loads) by setting other converters.
#pragma once

#include <string>
#include <string_view>

namespace kembrel {

using Utf8ToUtf16Converter = std::u16string (*)(std::string_view);
using Utf16ToUtf8Converter = std::string (*)(std::u16string_view);

// A null converter restores the default of its direction.
void SetUtf8Converters(Utf8ToUtf16Converter toUtf16, Utf16ToUtf8Converter toUtf8);

std::u16string UTF8ToUnicode(std::string_view utf8);
std::string UnicodeToUTF8(std::u16string_view utf16);

} // namespace kembrel
