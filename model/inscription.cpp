/*
 * Implements the inscription model: a TScriptProject owns its TTextLinesList, each TTextLine owns
 * its TCharactersList, and each TCharacter measures itself by the glyph it finds in the global
 * font catalogue. The lookup uses the project's FontFaceId with the letter's Size and Code, and
 * the last successful lookup is cached. A line's width comes from letter_places, so the measured
 * width matches where the letters are drawn. Lines are stacked top down in GetBottom, and the
 * list's height and width are its last line's bottom and its widest line, also given in inches.
 */
#include "model/inscription.h"

#include "model/data.h"
#include "model/letter_places.h"

#include <algorithm>

using kembrel::TBasicDataObject;

namespace {

// This is 1 / 25.4, the number of inches in one millimetre.
constexpr double kInchesPerMillimetre = 0.039370078740157482516;

// The glyph list a character's glyph belongs to, or none.
TGlyphsList* sizeGlyphs(TCharacter& character) {
    TGlyph* glyph = character.GetGlyph();
    // Relies on a glyph's Parent being the TGlyphsList that holds it; any other parent gives none.
    return glyph ? dynamic_cast<TGlyphsList*>(glyph->Parent) : nullptr;
}

} // namespace

TScriptProject::TScriptProject(bool withoutChildren) : TKembrelProject(TypeIdScriptProject) {
    // With withoutChildren, Lines stays null, which every TTextLine method that reaches the
    // project checks for.
    if (!withoutChildren) Lines = new TTextLinesList(this);
}

TCharacter::TCharacter(TBasicDataObject* owner) : TBasicDataObject(TypeIdCharacter, owner) {}

TScriptProject* TCharacter::GetProject() {
    return dynamic_cast<TScriptProject*>(TBasicDataObject::GetProject());
}

TGlyph* TCharacter::GetGlyph() {
    TScriptProject* project = GetProject();
    if (!project) return nullptr;
    const std::uint16_t code = Code.GetValue();
    const auto size = static_cast<std::int32_t>(Size.GetValue());
    const auto faceId = static_cast<std::int32_t>(project->FontFaceId.GetValue());
    // The key is read afresh on each call, so a changed code, size or face forces a new lookup. A
    // null cached glyph never matches, so a letter the face lacks is looked up again every call.
    if (cachedGlyph_ && cachedCode_ == code && cachedSize_ == size && cachedFaceId_ == faceId)
        return cachedGlyph_;

    TFontFace* face = GetFontCatalogue()->Faces->FindById(faceId);
    // An early return leaves the old cache in place, but its key no longer matches the current
    // one.
    if (!face) return nullptr;
    TFontSize* fontSize = FindFontSize(face->Sizes, size);
    if (!fontSize) return nullptr;
    // FindGlyph compares only the low byte of the code.
    cachedGlyph_ = FindGlyph(fontSize->Glyphs, code);
    cachedCode_ = code;
    cachedSize_ = size;
    cachedFaceId_ = faceId;
    return cachedGlyph_;
}

double TCharacter::GetWidth() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Width.GetValue() : 0.0;
}

double TCharacter::GetHeight() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Height.GetValue() : 0.0;
}

double TCharacter::GetSpacing() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Spacing.GetValue() : 0.0;
}

double TCharacter::GetDislb() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Dislb.GetValue() : 0.0;
}

double TCharacter::GetDisback() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Disback.GetValue() : 0.0;
}

double TCharacter::GetDisnext() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Disnext.GetValue() : 0.0;
}

double TCharacter::GetBaseline() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->Baseline.GetValue() : 0.0;
}

double TCharacter::GetBaselineOffset() {
    TGlyph* glyph = GetGlyph();
    return glyph ? glyph->GetBaselineOffset() : 0.0;
}

TCharacter* TCharacter::GetPrevious() {
    auto* list = dynamic_cast<TCharactersList*>(Parent);
    if (!list) return nullptr;
    // When this letter is not in the list, IndexOf gives -1 and both neighbours are none.
    const int index = list->IndexOf(this);
    return index > 0 ? list->ItemT(index - 1) : nullptr;
}

TCharacter* TCharacter::GetNext() {
    auto* list = dynamic_cast<TCharactersList*>(Parent);
    if (!list) return nullptr;
    const int index = list->IndexOf(this);
    return index >= 0 ? list->ItemT(index + 1) : nullptr;
}

TTextLine::TTextLine(TBasicDataObject* owner, bool withoutChildren)
    : TBasicDataObject(TypeIdTextLine, owner) {
    if (!withoutChildren) Characters = new TCharactersList(this);
}

TScriptProject* TTextLine::GetProject() {
    return dynamic_cast<TScriptProject*>(TBasicDataObject::GetProject());
}

double TTextLine::GetWidth() {
    // Uses the project's fixed spacing; without a project, fixed spacing is off.
    return letter_places::MeasureLine(*this).Width();
}

double TTextLine::GetGlyphsHeight() {
    // Starting at 0 makes an empty line, or one whose letters all reach at most their depth,
    // answer 0. For example, height 30 and offset 5 give 25.
    double largest = 0.0;
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i))
            largest = std::max(largest, character->GetHeight() - character->GetBaselineOffset());
    return largest;
}

double TTextLine::GetSizeMaxHeight() {
    double largest = 0.0;
    // The letters of a line mostly share one size: each size's glyphs are measured once.
    TGlyphsList* measured = nullptr;
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i))
            if (TGlyphsList* glyphs = sizeGlyphs(*character); glyphs && glyphs != measured) {
                largest = std::max(largest, glyphs->GetMaxGlyphHeight());
                measured = glyphs;
            }
    return largest;
}

double TTextLine::GetMaxBaselineOffset() {
    // Starting at 0 means a letter above the reference line never lowers the result.
    double deepest = 0.0;
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i))
            deepest = std::max(deepest, character->GetBaselineOffset());
    return deepest;
}

double TTextLine::GetSizeMaxDepth() {
    double deepest = 0.0;
    TGlyphsList* measured = nullptr;
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i))
            if (TGlyphsList* glyphs = sizeGlyphs(*character); glyphs && glyphs != measured) {
                deepest = std::max(deepest, glyphs->GetMaxGlyphDepth());
                measured = glyphs;
            }
    return deepest;
}

double TTextLine::GetBottom() {
    TScriptProject* project = GetProject();
    if (!project || !project->Lines) return 0.0;
    const int index = project->Lines->IndexOf(this);
    if (index < 0) return 0.0;
    // The sum runs from the first line through this one, adding line spacing only from the second
    // line on. For example, a first line of height 40 and depth 8 gives 48. A last non-empty line
    // of height 30, letter offset 5 and spacing 10 then adds 45, for a bottom of 93. An empty line
    // adds only its spacing.
    double y = 0.0;
    for (int i = 0; i <= index; ++i) {
        TTextLine* line = project->Lines->ItemT(i);
        if (!line) continue;
        // The last line with letters ends at its own deepest letter, the others leave room for
        // the deepest letter their sizes could hold.
        y += line->GetSizeMaxHeight() +
             (line->IsLastNonEmpty() ? line->GetMaxBaselineOffset() : line->GetSizeMaxDepth());
        if (i > 0) y += line->LineSpacing.GetValue();
    }
    return y;
}

std::string TTextLine::GetText() {
    // Null entries are skipped, so the text can be shorter than the character count.
    std::string text;
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i))
            text.push_back(static_cast<char>(character->Code.GetValue() & 0xFF));
    return text;
}

bool TTextLine::HasExtraSpacing() {
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i))
            if (character->SpaceBefore.NotEquals(0) || character->SpaceAfter.NotEquals(0))
                return true;
    return false;
}

void TTextLine::ClearExtraSpacing() {
    for (int i = 0; Characters && i < Characters->GetCount(); ++i)
        if (TCharacter* character = Characters->ItemT(i)) {
            character->SpaceBefore.SetValue(0);
            character->SpaceAfter.SetValue(0);
        }
}

bool TTextLine::IsLastNonEmpty() {
    // A line that is itself empty still answers true when all later lines are empty. A null
    // Characters list counts as empty.
    TScriptProject* project = GetProject();
    if (!project || !project->Lines) return false;
    const int index = project->Lines->IndexOf(this);
    if (index < 0) return false;
    for (int i = index + 1; i < project->Lines->GetCount(); ++i)
        if (TTextLine* line = project->Lines->ItemT(i);
            line && line->Characters && line->Characters->GetCount() > 0)
            return false;
    return true;
}

TTextLinesList::TTextLinesList(TBasicDataObject* owner) : TItemsListBase(owner) {}

double TTextLinesList::GetHeight() {
    // The last line is used even when it is empty, because its bottom already sums every line
    // above it.
    TTextLine* last = GetCount() > 0 ? ItemT(GetCount() - 1) : nullptr;
    return last ? last->GetBottom() : 0.0;
}

double TTextLinesList::GetWidth() {
    // An empty list answers 0.
    double widest = 0.0;
    for (int i = 0; i < GetCount(); ++i)
        if (TTextLine* line = ItemT(i)) widest = std::max(widest, line->GetWidth());
    return widest;
}

double TTextLinesList::GetHeightInches() {
    // Both conversions multiply the millimetre measures by the same constant.
    return GetHeight() * kInchesPerMillimetre;
}

double TTextLinesList::GetWidthInches() {
    return GetWidth() * kInchesPerMillimetre;
}

bool TTextLinesList::HasExtraSpacing() {
    for (int i = 0; i < GetCount(); ++i)
        if (TTextLine* line = ItemT(i); line && line->HasExtraSpacing()) return true;
    return false;
}

void TTextLinesList::ClearExtraSpacing() {
    for (int i = 0; i < GetCount(); ++i)
        if (TTextLine* line = ItemT(i)) line->ClearExtraSpacing();
}
