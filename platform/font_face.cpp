#include "platform/font_face.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <sys/stat.h>

namespace platform::fonts {

namespace {

FT_Library library() {
    static FT_Library instance = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) return FT_Library(nullptr);
        return lib;
    }();
    return instance;
}

// FreeType opens whatever it is given and waits on a pipe for a writer that may never come, so
// only regular files (or links to them) reach it.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Name strings of the Windows and Unicode platforms are UTF-16 big-endian.
std::string utf16beToUtf8(const FT_Byte* bytes, FT_UInt length) {
    std::string out;
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        char32_t unit = char32_t(bytes[i] << 8 | bytes[i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < length) {
            char32_t low = char32_t(bytes[i + 2] << 8 | bytes[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
        appendUtf8(out, unit);
    }
    return out;
}

// Mac Roman names are read as Latin text; bytes above ASCII are rare in family names.
std::string macRomanToUtf8(const FT_Byte* bytes, FT_UInt length) {
    std::string out;
    for (FT_UInt i = 0; i < length; ++i)
        appendUtf8(out, bytes[i] < 0x80 ? bytes[i] : 0xFFFD);
    return out;
}

} // namespace

std::recursive_mutex& fontLock() {
    static std::recursive_mutex lock;
    return lock;
}

FacePtr openFace(const std::string& path, long index) {
    FT_Library lib = library();
    FT_Face face = nullptr;
    if (!lib || index < 0 || !isRegularFile(path) ||
        FT_New_Face(lib, path.c_str(), index, &face) != 0)
        return nullptr;
    FacePtr owned(face);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    return owned;
}

long countFaces(const std::string& path) {
    FT_Library lib = library();
    FT_Face face = nullptr;
    if (!lib || !isRegularFile(path) || FT_New_Face(lib, path.c_str(), -1, &face) != 0) return 0;
    long count = face->num_faces;
    FT_Done_Face(face);
    return count;
}

std::vector<std::string> gdiFamilyNames(FT_Face face) {
    std::vector<std::string> names;
    auto add = [&](std::string name, bool first) {
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
        names.insert(first ? names.begin() : names.end(), std::move(name));
    };
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName entry;
        if (FT_Get_Sfnt_Name(face, i, &entry) != 0 || entry.name_id != TT_NAME_ID_FONT_FAMILY)
            continue;
        if (entry.platform_id == TT_PLATFORM_MICROSOFT ||
            entry.platform_id == TT_PLATFORM_APPLE_UNICODE)
            add(utf16beToUtf8(entry.string, entry.string_len),
                entry.platform_id == TT_PLATFORM_MICROSOFT &&
                    entry.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES);
        else if (entry.platform_id == TT_PLATFORM_MACINTOSH && entry.encoding_id == TT_MAC_ID_ROMAN)
            add(macRomanToUtf8(entry.string, entry.string_len), false);
    }
    // FreeType's own family name may be the typographic family shared by several legacy
    // families (a condensed face's, say), so it serves only a face whose name table has none.
    if (names.empty() && face->family_name) add(face->family_name, false);
    if (names.empty()) add("Unnamed", false);
    return names;
}

std::string foldCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

} // namespace platform::fonts
