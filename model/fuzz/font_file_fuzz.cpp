// Feeds arbitrary bytes to the script-font reader as the text of one file.
#include "model/font_catalogue.h"
#include "model/font_file.h"
#include "platform/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static initialisation sets the code page once per process, so ReadLetterCode maps every
    // input's letters through the same code page.
    static const bool codePageSet = (platform::setCodePageForTesting(1250), true);
    (void)codePageSet;
    TFontFacesList faces;
    ReadFontText(faces, std::string_view(reinterpret_cast<const char*>(data), size));
    // Every face the reader accepted has each size's glyph-list maxima computed, so the fuzzed
    // numbers also reach those cached computations.
    for (int i = 0; i < faces.GetCount(); ++i) {
        TFontFace* face = faces.ItemT(i);
        for (int s = 0; face && s < face->Sizes->GetCount(); ++s) {
            TGlyphsList* glyphs = face->Sizes->ItemT(s)->Glyphs;
            glyphs->GetMaxGlyphHeight();
            glyphs->GetMaxGlyphDepth();
        }
    }
    return 0;
}
