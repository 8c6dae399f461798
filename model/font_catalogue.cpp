/*
 * Builds the script-font model as a tree of catalogue, faces, sizes, glyphs and mounting points,
 * where each level creates its child list only when constructed with children. Glyph lists measure
 * and cache their tallest and deepest glyph. The catalogue looks up faces, picks a default and
 * registers each face's font file privately with the system. FindFontSize and FindGlyph return the
 * first match or null.
 */
#include "model/font_catalogue.h"

#include "model/font_file.h"
#include "platform/font_types.h"
#include "platform/fonts.h"
#include "platform/kernel.h"

#include <algorithm>

using kembrel::TBasicDataObject;

TMountingPoint::TMountingPoint(TBasicDataObject* owner)
    : TBasicDataObject(TypeIdMountingPoint, owner) {}

TGlyph::TGlyph(TBasicDataObject* owner, bool withoutChildren)
    : TBasicDataObject(TypeIdGlyph, owner) {
    if (!withoutChildren) MountingPoints = new TMountingPointsList(this);
}

TFontSize* TGlyph::GetFontSize() {
    // Goes two levels up, past the owning glyph list, to the font size that built it. A
    // grandparent of another type gives null.
    return Parent ? dynamic_cast<TFontSize*>(Parent->Parent) : nullptr;
}

double TGlyph::GetBaselineOffset() {
    // With a baseline, e.g. Height 20, Dislb 3, Baseline 15, the offset is 2. Without one, a
    // negative Dislb such as -4 gives 4 and any other value gives 0.
    if (Baseline.GetValue() != 0) return Height.GetValue() - Dislb.GetValue() - Baseline.GetValue();
    return Dislb.GetValue() < 0 ? -Dislb.GetValue() : 0.0;
}

TGlyphsList::TGlyphsList(TBasicDataObject* owner) : TItemsListBase(owner) {}

double TGlyphsList::GetMaxGlyphHeight() {
    // A cached 0.0 counts as not yet measured, so a list whose true maximum is 0 is walked again
    // on every call.
    if (maxGlyphHeight_ != 0.0) return maxGlyphHeight_;
    double largest = 0.0;
    for (int i = 0; i < GetCount(); ++i) {
        TGlyph* glyph = ItemT(i);
        if (!glyph) continue;
        const double baseline = glyph->Baseline.GetValue();
        const double dislb = glyph->Dislb.GetValue();
        double reach = glyph->Height.GetValue() - baseline;
        // Height 20, Baseline 15, Dislb 18 gives 5 + 3 = 8; Baseline 0, Dislb 4 gives 20 + 4 = 24.
        if (baseline != 0 && dislb != 0 && dislb - baseline > 0)
            reach += dislb - baseline;
        else if (baseline == 0 && dislb != 0)
            reach += dislb;
        largest = std::max(largest, reach);
    }
    maxGlyphHeight_ = largest;
    return largest;
}

double TGlyphsList::GetMaxGlyphDepth() {
    if (maxGlyphDepth_ != 0.0) return maxGlyphDepth_;
    double deepest = 0.0;
    for (int i = 0; i < GetCount(); ++i)
        if (TGlyph* glyph = ItemT(i)) deepest = std::max(deepest, glyph->GetBaselineOffset());
    maxGlyphDepth_ = deepest;
    return deepest;
}

TFontSize::TFontSize(TBasicDataObject* owner, bool withoutChildren)
    : TBasicDataObject(TypeIdFontSize, owner) {
    if (!withoutChildren) Glyphs = new TGlyphsList(this);
}

TFontFace::TFontFace(TBasicDataObject* owner, bool withoutChildren)
    : TBasicDataObject(TypeIdFontFace, owner) {
    if (!withoutChildren) Sizes = new TFontSizesList(this);
}

TFontFacesList::TFontFacesList(TBasicDataObject* owner) : TItemsListBase(owner) {}

TFontFace* TFontFacesList::FindById(std::int32_t id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (TFontFace* face = ItemT(i); face && face->Id.Equals(static_cast<std::uint32_t>(id)))
            return face;
    return nullptr;
}

TFontCatalogue::TFontCatalogue(bool withoutChildren) : TBasicDataObject(TypeIdFontCatalogue) {
    if (!withoutChildren) Faces = new TFontFacesList(this);
}

bool TFontCatalogue::LoadFromFile(const std::string& path) {
    return Faces && ReadFontFile(*Faces, path);
}

void TFontCatalogue::RegisterFontFiles() {
    if (!Faces) return;
    // A set ProgramDirectory replaces the platform's directory and is joined with no separator
    // added, so it must end in one.
    const std::string directory =
        (ProgramDirectory.empty() ? platform::programDirectory() : ProgramDirectory) + "Fonts/";
    for (int i = 0; i < Faces->GetCount(); ++i) {
        TFontFace* face = Faces->ItemT(i);
        if (!face) continue;
        const std::string file = face->File.GetAsUTF8();
        // A face names a file beside the script-font files, never a path elsewhere.
        if (!IsBareFileName(file)) continue;
        // FR_PRIVATE keeps each font to this process. The result is ignored, so a file that fails
        // to load is skipped silently.
        win::AddFontResourceExA((directory + file).c_str(), win::FR_PRIVATE, nullptr);
    }
}

TFontFace* TFontCatalogue::GetDefaultFace() {
    if (!Faces) return nullptr;
    for (int i = 0; i < Faces->GetCount(); ++i)
        if (TFontFace* face = Faces->ItemT(i); face && face->Default.GetValue()) return face;
    return nullptr;
}

bool TFontCatalogue::MakeLastFaceDefault() {
    TFontFace* last =
        Faces && Faces->GetCount() > 0 ? Faces->ItemT(Faces->GetCount() - 1) : nullptr;
    if (!last) return false;
    // Earlier faces keep their Default flag, so GetDefaultFace still returns the first flagged
    // face, which may not be this one.
    last->Default.SetValue(true);
    return true;
}

TFontSize* FindFontSize(TFontSizesList* sizes, std::int32_t value) {
    if (!sizes) return nullptr;
    for (int i = 0; i < sizes->GetCount(); ++i)
        if (TFontSize* size = sizes->ItemT(i); size && size->Value.Equals(value)) return size;
    return nullptr;
}

TGlyph* FindGlyph(TGlyphsList* glyphs, std::uint16_t code) {
    if (!glyphs) return nullptr;
    // Only the low byte is compared, so codes 0x0141 and 0x0041 both find the glyph whose Char is
    // 0x41.
    const auto lowByte = static_cast<std::uint8_t>(code & 0xFF);
    for (int i = 0; i < glyphs->GetCount(); ++i)
        if (TGlyph* glyph = glyphs->ItemT(i); glyph && glyph->Char.Equals(lowByte)) return glyph;
    return nullptr;
}
