// The inscription the benchmarks lay out: lines of capitals at size 30 in a face whose letters
// have varied widths and two mounting points each, with fixed markup texts, so the figures do not
// depend on the machine's fonts, printer or language library.
#pragma once

#include "model/data.h"
#include "model/markup/markup_text.h"
#include "model/markup/quorin_script.h"
#include "platform/vcl_string_list.h"
#include "textconv/entities.h"
#include "textconv/utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

constexpr int kLetterSize = 30;

// A face with the capitals A to Z at `letterSize`, added to the catalogue under `id`. The letters
// are `narrowest` to `narrowest` + 6 wide.
inline TFontFace* AddFace(std::int32_t id, const char* name, double narrowest = 15,
                          int letterSize = kLetterSize) {
    TFontFace* face = GetFontCatalogue()->Faces->NewItemT();
    face->Id.SetValue(id);
    face->Name.SetAsUTF8(name);
    face->Alias.SetAsUTF8(name);
    TFontSize* size = face->Sizes->NewItemT();
    size->Value.SetValue(letterSize);
    for (char c = 'A'; c <= 'Z'; ++c) {
        TGlyph* glyph = size->Glyphs->NewItemT();
        glyph->Char.SetValue(static_cast<std::uint8_t>(c));
        const double width = narrowest + (c - 'A') % 7;
        glyph->Width.SetValue(width);
        glyph->Height.SetValue(letterSize);
        glyph->Spacing.SetValue(2);
        for (double x : {0.25, 0.75}) {
            TMountingPoint* point = glyph->MountingPoints->NewItemT();
            point->X.SetValue(letterSize * 0.5);
            point->Y.SetValue(width * x);
        }
    }
    return face;
}

// Lines of `letters` capitals each at `letterSize`, 5 mm apart, in the face.
inline void FillInscription(TScriptProject& project, const TFontFace* face, int lines, int letters,
                            int letterSize = kLetterSize) {
    project.FontFaceId.SetValue(face->Id.GetValue());
    for (int l = 0; l < lines; ++l) {
        TTextLine* line = project.Lines->NewItemT();
        line->LineSpacing.SetValue(l == 0 ? 0 : 5);
        for (int i = 0; i < letters; ++i) {
            TCharacter* character = line->Characters->NewItemT();
            character->Code.SetValue(static_cast<std::uint16_t>('A' + (i + l) % 26));
            character->Size.SetValue(letterSize);
        }
    }
}

inline void UseFixedMarkupTexts() {
    TMarkupTextServices services;
    services.FilterEntities = [](const std::u16string& text) {
        return textconv::filterEntitiesIn(text, textconv::kEntitiesXml);
    };
    services.ToUTF8 = [](const std::u16string& text) { return textconv::utf16ToUtf8(text); };
    services.LocalizedText = [](const std::string&, const std::string&,
                                const std::u16string& argument) { return u"Text: " + argument; };
    services.DateTimeText = [] { return std::u16string(u"12.12.2026 15:40:00"); };
    SetMarkupTextServices(services);
}

// The view's markup for the project, as the editor makes it: one sheet of the inscription's size,
// glyphs and marks only.
inline std::string ScreenMarkup(TScriptProject& project) {
    TQuorinScript script;
    script.Project = &project;
    script.PrintMode = false;
    script.SetPageWidth(static_cast<std::uint32_t>(std::max(project.Lines->GetWidth(), 0.0)));
    script.SetPageHeight(static_cast<std::uint32_t>(std::max(project.Lines->GetHeight(), 0.0)));
    vcl::TStringList markup;
    script.Make(markup);
    return markup.GetText();
}

// The FNV-1a hash of bytes, by which the dumps of two builds are compared.
inline std::uint64_t Fnv1a(const void* data, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211ull;
    return hash;
}

} // namespace bench
