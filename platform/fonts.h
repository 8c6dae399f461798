// Fonts for the drawing layer: faces found by family name (privately registered files first,
// then the system's fonts, then a default sans face), metrics as GDI reports them, glyph
// outlines for filling, and outline records in GetGlyphOutlineW's native format.
#pragma once

#include "platform/font_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win {

// Registers every face of a font file for this process, to be found by its family name.
// Answers the number of faces added, 0 when the file is missing or not a font. Registering the
// same file again counts a reference and answers its faces again.
int AddFontResourceExA(LPCSTR path, DWORD flags, void* reserved);
// Drops one registration of the file; its faces go when the last one is dropped. FALSE when the
// file is not registered.
BOOL RemoveFontResourceExA(LPCSTR path, DWORD flags, void* reserved);

} // namespace win

namespace platform::fonts {

// What a caller asks for, with LOGFONT's meaning.
struct FontSpec {
    std::string family;     // UTF-8 family name, compared case-insensitively
    int32_t height = 0;     // < 0: em height in pixels; > 0: cell height; 0: default
    int32_t width = 0;      // average character width in pixels; 0: natural
    int32_t escapement = 0; // tenths of a degree
    int32_t orientation = 0;
    int32_t weight = 400;
    bool italic = false, underline = false, strikeOut = false;
};

// A face at a pixel size; immutable and safe to share between threads.
class Font;

// Never null: GDI always gives a font, so a missing family falls back to a default face.
std::shared_ptr<const Font> resolve(const FontSpec& spec);

// The family name of the face actually used.
std::string familyName(const Font& font);

// GDI metrics at the font's pixel size: tmHeight = winAscent + winDescent scaled to the em.
win::TEXTMETRICW textMetrics(const Font& font);

// The rounded pixel advance of a character (hinted, no kerning). A character the font lacks
// measures as the font's missing-glyph shape, as GDI measures it.
int32_t advance(const Font& font, char32_t code);

// A line drawn with the text: its top edge below the baseline (negative: above) and its
// thickness, both in pixels, y down.
struct LineDecoration {
    int32_t offset;
    int32_t thickness;
};
LineDecoration underlineLine(const Font& font);
LineDecoration strikeOutLine(const Font& font);

// The glyph of `code` as drawing commands in pixels, y down, with the pen position on the
// baseline as origin: the unhinted outline at the font's pixel size. A QuadTo has its control
// point in (x1, y1) and its end point in (x2, y2); MoveTo and LineTo use (x1, y1). Every contour
// ends with Close. Answers false when the font has no glyph for the code; a blank glyph answers
// true with no commands.
struct PathCommand {
    enum Kind { MoveTo, LineTo, QuadTo, Close } kind;
    double x1, y1, x2, y2;
};
bool glyphPath(const Font& font, char32_t code, std::vector<PathCommand>& out);

// GetGlyphOutlineW on this font with GGO_METRICS or GGO_NATIVE (GGO_GLYPH_INDEX takes `code` as
// a glyph index; GGO_UNHINTED is accepted). GGO_NATIVE with a null buffer or size 0 answers the
// size needed, else the bytes written; 0 for a blank glyph. GGO_METRICS answers 1. GDI_ERROR when
// the metrics or matrix is null, the format is not supported, the buffer is too small or the font
// lacks the glyph. Codes are looked up in the Unicode cmap first, then in a symbol cmap at 0xF000 +
// code.
win::DWORD glyphOutline(const Font& font, win::UINT code, win::UINT format,
                        win::GLYPHMETRICS* metrics, win::DWORD size, void* buffer,
                        const win::MAT2* matrix);

} // namespace platform::fonts
