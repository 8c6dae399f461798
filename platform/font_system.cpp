#include "platform/font_system.h"

#include "platform/font_face.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform::fonts {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetFree {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// Candidates past the first few are fallbacks for other scripts and never better.
constexpr int maxCandidates = 4;

} // namespace

std::vector<FaceLocation> findSystemFaces(const std::string& family, int weight, bool italic) {
    std::lock_guard lock(fontLock());
    std::vector<FaceLocation> found;
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    if (!pattern) return found;
    // The family goes in as a value, never through FcNameParse, so no character of it can
    // change what is asked.
    const std::string name = family.empty() ? "sans-serif" : family;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? 400 : weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return found;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetFree> set(
        FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
    if (!set) return found;
    for (int i = 0; i < set->nfont && int(found.size()) < maxCandidates; ++i) {
        FcBool outline = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline) != FcResultMatch || !outline)
            continue;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        // Named instances of variable fonts carry the instance in the high bits of the index,
        // which FreeType reads the same way.
        found.push_back(FaceLocation{reinterpret_cast<const char*>(file), long(index)});
    }
    return found;
}

} // namespace platform::fonts
