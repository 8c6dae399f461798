/*
 * Keeps a process-wide table of registered font files, keyed by canonical path, each holding the
 * faces FreeType could open along with their folded GDI family names, weight and slant.
 * Registering a path that is already present only adds a reference, so a file registered twice
 * needs two removals before it leaves. Lookups walk files in the order they were first registered
 * and pick the face closest in weight, preferring a matching slant. Every entry point takes
 * fontLock(). Each addition or removal of a file bumps a generation counter that caches compare
 * against.
 */
#include "platform/font_registry.h"

#include "platform/font_face.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

namespace platform::fonts {

namespace {

struct RegisteredFace {
    long index;
    std::vector<std::string> foldedFamilies;
    int weight;
    bool italic;
};

struct RegisteredFile {
    int references = 0;
    std::vector<RegisteredFace> faces;
};

// Files by canonical path; `order` keeps the order they were first registered in.
struct Registry {
    std::map<std::string, RegisteredFile> files;
    std::vector<std::string> order;
    // Bumped only when a file enters or leaves; another reference to a known file leaves it
    // unchanged, since the faces found stay the same.
    unsigned generation = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// realpath makes different spellings of one file share an entry; a path that no longer exists
// fails here, so unregistering a deleted file answers false.
std::optional<std::string> canonicalPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

RegisteredFace describe(FT_Face face, long index) {
    RegisteredFace described{index, {}, 400, (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
    for (const std::string& name : gdiFamilyNames(face))
        described.foldedFamilies.push_back(foldCase(name));
    // OS/2 version 0xFFFF marks an absent table; then, or with a zero usWeightClass, the bold
    // style flag gives 700 and anything else keeps 400.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWeightClass != 0)
        described.weight = os2->usWeightClass;
    else if (face->style_flags & FT_STYLE_FLAG_BOLD)
        described.weight = 700;
    return described;
}

} // namespace

int registerFontFile(const std::string& path) {
    std::lock_guard lock(fontLock());
    auto canonical = canonicalPath(path);
    if (!canonical) return 0;
    Registry& reg = registry();
    if (auto found = reg.files.find(*canonical); found != reg.files.end()) {
        ++found->second.references;
        return int(found->second.faces.size());
    }
    RegisteredFile file;
    const long count = countFaces(*canonical);
    // Faces that fail to open are skipped, so the count returned can be below the file's face
    // count; the INT_MAX bound keeps that count within the int result.
    for (long index = 0; index < count && index < INT_MAX; ++index)
        if (FacePtr face = openFace(*canonical, index))
            file.faces.push_back(describe(face.get(), index));
    if (file.faces.empty()) return 0;
    file.references = 1;
    const int added = int(file.faces.size());
    reg.files.emplace(*canonical, std::move(file));
    reg.order.push_back(*canonical);
    ++reg.generation;
    return added;
}

bool unregisterFontFile(const std::string& path) {
    std::lock_guard lock(fontLock());
    auto canonical = canonicalPath(path);
    if (!canonical) return false;
    Registry& reg = registry();
    auto found = reg.files.find(*canonical);
    if (found == reg.files.end()) return false;
    if (--found->second.references == 0) {
        reg.files.erase(found);
        std::erase(reg.order, *canonical);
        ++reg.generation;
    }
    return true;
}

std::optional<FaceLocation> findRegisteredFace(const std::string& family, int weight, bool italic) {
    std::lock_guard lock(fontLock());
    const std::string wanted = foldCase(family);
    std::optional<FaceLocation> best;
    int bestScore = INT_MAX;
    // The first file registered wins between equally close faces.
    for (const std::string& path : registry().order) {
        for (const RegisteredFace& face : registry().files.at(path).faces) {
            if (std::find(face.foldedFamilies.begin(), face.foldedFamilies.end(), wanted) ==
                face.foldedFamilies.end())
                continue;
            // Slant outweighs weight: asking for 700 italic, a bold roman face scores 10000 while
            // a regular italic face scores 300, so the italic face wins.
            const int score = std::abs(face.weight - weight) + (face.italic != italic ? 10000 : 0);
            // Strict less-than keeps the earlier face on a tie.
            if (score < bestScore) {
                bestScore = score;
                best = FaceLocation{path, face.index};
            }
        }
    }
    return best;
}

unsigned registrationGeneration() {
    std::lock_guard lock(fontLock());
    return registry().generation;
}

} // namespace platform::fonts
