// A small script-font catalogue for the editor's tests, put into the global catalogue in place of
// the shipped faces: a face with capitals and small letters in sizes 30 and 20 (the default), a
// capitals-only face without size 30 and a face of small letters only.
#pragma once

#include "model/data.h"

#include <initializer_list>

namespace test_catalogue {

constexpr unsigned MixedFaceId = 7;
constexpr unsigned CapitalsFaceId = 8;
constexpr unsigned SmallFaceId = 9;

inline void AddSize(TFontFace* face, int value, const char* letters) {
    TFontSize* size = face->Sizes->NewItemT();
    size->Value.SetValue(value);
    for (const char* c = letters; *c; ++c) {
        TGlyph* glyph = size->Glyphs->NewItemT();
        glyph->Char.SetValue(static_cast<unsigned char>(*c));
        glyph->Width.SetValue(value * 0.5);
        glyph->Height.SetValue(value);
        glyph->Spacing.SetValue(1.0);
    }
}

inline TFontFace* AddFace(unsigned id, const char* alias, std::initializer_list<int> sizes,
                          const char* letters) {
    TFontFace* face = GetFontCatalogue()->Faces->NewItemT();
    face->Id.SetValue(id);
    face->Alias.SetAsUTF8(alias);
    face->Name.SetAsUTF8(alias);
    for (int value : sizes)
        AddSize(face, value, letters);
    return face;
}

// Replaces the global catalogue's faces; idempotent.
inline void Install() {
    TFontFacesList* faces = GetFontCatalogue()->Faces;
    if (faces->GetCount() == 3 && faces->ItemT(0)->Id.GetValue() == MixedFaceId) return;
    faces->Clear();
    AddFace(MixedFaceId, "Mixed", {30, 20}, "ABLVabl?");
    AddFace(CapitalsFaceId, "Capitals", {40, 25}, "ABLV");
    AddFace(SmallFaceId, "Small", {30}, "abl");
    faces->ItemT(0)->Default.SetValue(true);
}

} // namespace test_catalogue
