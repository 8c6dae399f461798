// Converting a character is far dearer than a linear search over the characters a document
// uses, so the cache is a plain list that only grows.
#include "renderer/glyph_cache.h"

std::shared_ptr<const TStrokeCollection> TGlyphsBuffer::FindGlyph(const std::string& fontName,
                                                                  uint32_t character) const {
    for (const TGlyphInfo& entry : entries_)
        if (entry.Character == character && entry.FontName == fontName) return entry.Strokes;
    return nullptr;
}

void TGlyphsBuffer::AddGlyph(const std::string& fontName, uint32_t character,
                             const TStrokeCollection& strokes) {
    for (const TGlyphInfo& entry : entries_)
        if (entry.Character == character && entry.FontName == fontName) return;
    entries_.push_back({fontName, character, std::make_shared<const TStrokeCollection>(strokes)});
}

TGlyphsBuffer& GlyphsBuffer() {
    static TGlyphsBuffer buffer;
    return buffer;
}
