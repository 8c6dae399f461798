// The language header record that the program allocates and the language library fills. Both
// sides include this header; the texts are fixed, NUL-terminated buffers so that no string
// object of either side crosses the library boundary.
#pragma once

#include <cstddef>

struct TLangHeader {
    char Symbol[16];     // [HEAD] Symbol, UTF-8
    char16_t Name[128];  // [HEAD] Name
    char FileName[4096]; // the file the language came from; empty for a resource
};

static_assert(offsetof(TLangHeader, Symbol) == 0);
static_assert(offsetof(TLangHeader, Name) == 16);
static_assert(offsetof(TLangHeader, FileName) == 272);
static_assert(sizeof(TLangHeader) == 4368);
