// The process-wide cache of converted characters: each character of a face is turned into
// strokes once per process and handed out shared afterwards, never to be changed.
#pragma once

#include "renderer/outline_strokes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TGlyphsBuffer {
public:
    struct TGlyphInfo {
        std::string FontName;
        uint32_t Character = 0;
        std::shared_ptr<const TStrokeCollection> Strokes;
    };

    // The cached strokes of the face and character, which stay valid for as long as the caller
    // holds them; null when the pair is not cached. Names are compared exactly.
    std::shared_ptr<const TStrokeCollection> FindGlyph(const std::string& fontName,
                                                       uint32_t character) const;
    // Caches a copy of the strokes unless the pair is cached already; the caller keeps its own.
    void AddGlyph(const std::string& fontName, uint32_t character,
                  const TStrokeCollection& strokes);
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<TGlyphInfo> entries_;
};

// The one cache of the process; it lives until the library is unloaded.
TGlyphsBuffer& GlyphsBuffer();
