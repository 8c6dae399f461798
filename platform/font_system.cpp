#include "platform/font_system.h"

#include "platform/font_face.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <tuple>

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
constexpr size_t maxAnswers = 1024;

// The system's fonts do not change while the program runs, so each question is asked once.
std::map<std::tuple<std::string, int, bool>, std::vector<FaceLocation>>& answers() {
    static std::map<std::tuple<std::string, int, bool>, std::vector<FaceLocation>> cache;
    return cache;
}

std::vector<FaceLocation> askFontconfig(const std::string& family, int weight, bool italic) {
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

} // namespace

std::vector<FaceLocation> findSystemFaces(const std::string& family, int weight, bool italic) {
    std::lock_guard lock(fontLock());
    auto key = std::make_tuple(foldCase(family), weight, italic);
    if (auto known = answers().find(key); known != answers().end()) return known->second;
    // Markup may name any number of families; the cache must not grow with them.
    if (answers().size() >= maxAnswers) answers().clear();
    return answers().emplace(std::move(key), askFontconfig(family, weight, italic)).first->second;
}

} // namespace platform::fonts
