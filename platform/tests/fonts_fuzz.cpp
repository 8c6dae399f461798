// Font files are outside input: any bytes registered as a font must neither crash nor hang the
// lookup, the metrics or the outline records.
#include "platform/fonts.h"
#include "platform/kernel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gets the face's family name directly from FreeType so that resolve below can ask for this face
// by name. It returns an empty string when FreeType rejects the bytes or the face has no family
// name. The library is created on the first call and kept for every later run in the process.
std::string familyOf(const uint8_t* data, size_t size) {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        FT_Init_FreeType(&lib);
        return lib;
    }();
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data, FT_Long(size), 0, &face) != 0) return {};
    std::string family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    return family;
}

} // namespace

// Each run writes the input to a file, registers it as a private font and, for both heights,
// drives resolve, textMetrics, advance, glyphPath and glyphOutline over the codes below 0x80. It
// then removes both the registration and the file, so no run leaves a font behind for the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fonts are registered from a file: one per process, as parallel fuzz jobs share the
    // temporary directory.
    const std::string path =
        platform::tempDirectory() + "lettora_fonts_fuzz_" + std::to_string(getpid()) + ".ttf";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    const std::string family = familyOf(data, size);
    // Fonts are only exercised when registration counts at least one face and FreeType found a
    // family name to ask for.
    if (win::AddFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr) > 0 && !family.empty()) {
        namespace fonts = platform::fonts;
        const win::MAT2 matrix{{1, 1}, {1, 0}, {1, 0}, {1, 1}};
        // The negative height asks for an em of 1024 and the positive one for a cell 13 high, so
        // both branches of the height handling run.
        for (int32_t height : {-1024, 13}) {
            fonts::FontSpec spec;
            spec.family = family;
            spec.height = height;
            const auto font = fonts::resolve(spec);
            fonts::textMetrics(*font);
            std::vector<fonts::PathCommand> path;
            for (win::UINT code = 0; code < 0x80; ++code) {
                fonts::advance(*font, code);
                fonts::glyphPath(*font, code, path);
                // The same number is tried both as a character code and as a glyph index.
                for (win::UINT format : {win::GGO_NATIVE, win::GGO_NATIVE | win::GGO_GLYPH_INDEX}) {
                    win::GLYPHMETRICS gm{};
                    const win::DWORD needed =
                        fonts::glyphOutline(*font, code, format, &gm, 0, nullptr, &matrix);
                    // An error or an empty outline leaves nothing to fetch. Otherwise the second
                    // call fills a buffer of exactly the size the first call reported.
                    if (needed == win::GDI_ERROR || needed == 0) continue;
                    std::vector<uint8_t> buffer(needed);
                    fonts::glyphOutline(*font, code, format, &gm, needed, buffer.data(), &matrix);
                }
            }
        }
        win::RemoveFontResourceExA(path.c_str(), win::FR_PRIVATE, nullptr);
    }
    // Runs whether or not registration succeeded, so the per-process file never outlives the run.
    std::remove(path.c_str());
    return 0;
}
