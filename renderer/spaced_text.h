// Word-wrapping of a UTF-16 text into lines that fit a rectangle's width, and drawing a range of
// those lines with extra space between them. The text items use it to wrap and count; the
// library also exports the three entry points and IsWinNT under these names.
#pragma once

#include "platform/export.h"
#include "platform/gdi_types.h"
#include "platform/vcl_string_list.h"

// Alignment bits of the format, as DrawText takes them.
constexpr win::UINT kSpacedCenter = 0x1;
constexpr win::UINT kSpacedRight = 0x2;
constexpr win::UINT kSpacedVCenter = 0x4;
constexpr win::UINT kSpacedBottom = 0x8;
// Measure only: Rect.bottom is set, nothing is drawn.
constexpr win::UINT kSpacedCalcRect = 0x400;
// Answer the number of lines only; draw nothing and leave Rect alone.
constexpr win::UINT kSpacedCountLines = 0x400000;

// True when the wide text interface is to be used; it always is here.
LETTORA_EXPORT bool IsWinNT;

// Wraps Text (zero-terminated; Count is ignored) to the width of *Rect, then draws lines
// FirstLine..LastLine (clamped to the lines there are) one below the other, each line's height
// being the font's text height plus Floor(height x Spacing). Answers the line count with
// kSpacedCountLines, else the height of the line range, which also sets Rect->bottom. Lines,
// when given, receives the wrapped lines. Measures and draws with the wide API when IsWinNT.
LETTORA_EXPORT int STDCALL DrawVSpacedText(win::HDC DC, const char16_t* Text, int Count,
                                           win::RECT* Rect, win::UINT Format, double Spacing,
                                           int FirstLine, int LastLine,
                                           vcl::TWideStringList* Lines);
// The same, always measuring and drawing through the wide API.
LETTORA_EXPORT int STDCALL DrawVSpacedTextW(win::HDC DC, const char16_t* Text, int Count,
                                            win::RECT* Rect, win::UINT Format, double Spacing,
                                            int FirstLine, int LastLine,
                                            vcl::TWideStringList* Lines);
// The same, always measuring and drawing the lines converted to the system code page.
LETTORA_EXPORT int STDCALL DrawVSpacedTextA(win::HDC DC, const char16_t* Text, int Count,
                                            win::RECT* Rect, win::UINT Format, double Spacing,
                                            int FirstLine, int LastLine,
                                            vcl::TWideStringList* Lines);
