// Arbitrary bytes as native outline records: the walk must stay inside the buffer and end.
#include "renderer/outline_strokes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int32_t precision = 1 + data[0] % 100;
    auto strokes = OutlineToStrokes(data + 1, size - 1, precision);
    if (!strokes) return 0;
    strokes->GetBounds();
    for (int32_t g = 0; g < strokes->NumGlyphs(); ++g)
        strokes->GlyphNumStrokes(g);
    return 0;
}
