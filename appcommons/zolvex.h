// Binding of the image library, and the colour conversions that go with it. An RGBQUAD read as
// a number is 0x00RRGGBB; a colour value (TColor) is 0x00BBGGRR.
#pragma once

#include "appcommons/binding.h"
#include "appcommons/zolvex_exports.h"

#include <cstdint>
#include <string>

constexpr const char* ZolvexFileName = "libzolvex.so";

ZOLVEX_EXPORTS(BINDING_DECLARE)

extern win::HMODULE ZolvexModule;

// Binds the library at `path` (program directory + ZolvexFileName); raises Exception.
void InitZolvex(const std::string& path);
void FreeZolvex();

using TColor = int32_t;

uint32_t RGBQUADToColor(uint32_t rgbQuad);
// System colours (negative values, 0x80000000 | index) resolve to their RGB value first.
uint32_t ColorToRGBQUAD(TColor color);
std::string RGBQUADToHTMLColor(uint32_t rgbQuad);
// Only "#RRGGBB" (exactly 7 characters) reads; a part that is not hexadecimal gives 0.
uint32_t HTMLColorToRGBQUAD(const std::string& html);
std::string ColorToHTMLColor(TColor color);
uint32_t HTMLColorToColor(const std::string& html);
