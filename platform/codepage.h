// The system code page: which one it is (from the locale, as Windows picks its ANSI code page)
// and conversions between it, or an explicitly numbered single-byte code page, and UTF-16. The
// tables are the text conversion library's, so the whole system shares one set.
#pragma once

#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

constexpr UINT CP_ACP = 0;

// The system code page: 1250 to 1258 by the language of the locale, 1252 for any other.
UINT GetACP();

// Win32 conventions: a count of -1 means a NUL-terminated input whose terminator is converted
// too; an output count of 0 asks for the size needed. Answers the number of characters written
// (or needed), or 0 on failure: no input, a count of 0, an unknown code page, or an output
// buffer too small (nothing is then written). Flags are accepted and ignored.
// Code pages: CP_ACP, 1250-1258, 20866 (KOI8-R), 21866 (KOI8-U), 28591-28600 and 28603-28606
// (ISO-8859-1 to -10, -13 to -16), 38598 (ISO-8859-8-I).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wideChar, int wideCharCount);
// Characters without a byte in the code page become the default character (`defaultChar`'s
// first byte, or '?'); `usedDefaultChar`, when given, tells whether that happened. There is no
// best-fit mapping to similar letters.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount,
                        LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);

} // namespace win

namespace platform {

// The code page Windows would pick for a POSIX locale name such as "pl_PL.UTF-8".
win::UINT codePageForLocale(std::string_view locale);

// Makes GetACP answer `codePage` until called again; 0 returns to the locale's code page.
void setCodePageForTesting(win::UINT codePage);

// The text conversion library's charset code for a code page number (1 for ISO-8859-1, which has
// no table); 0 for a code page without one.
uint8_t charsetForCodePage(win::UINT codePage);

// Text in the system code page, one byte per character; characters it lacks become "?".
std::string toSystemCodePage(std::u16string_view text);
// Bytes of the system code page as UTF-16.
std::u16string fromSystemCodePage(std::string_view bytes);

} // namespace platform
