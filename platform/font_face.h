// FreeType access shared by the font code: one library for the process and one lock around
// every FreeType call, since neither the library nor a face may be used from two threads.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::fonts {

// Held for every FreeType call and for the font tables built on them.
std::recursive_mutex& fontLock();

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// Opens one face of a font file; null when the file is missing or not a scalable font.
// The caller holds fontLock().
FacePtr openFace(const std::string& path, long index);

// The number of faces in a font file, 0 when it is not a font. The caller holds fontLock().
long countFaces(const std::string& path);

// The family names GDI matches a face by: the legacy family names of the name table in every
// language (English first). Never empty for an open face.
std::vector<std::string> gdiFamilyNames(FT_Face face);

// ASCII case folding, as the family names are compared.
std::string foldCase(std::string text);

} // namespace platform::fonts
