// The inscription: a project of text lines, each line a row of letters in one script face, and
// the millimetre arithmetic that places the letters and measures the lines.
#pragma once

#include "Kembrel/Commons/object_list.h"
#include "Kembrel/Commons/project.h"
#include "model/type_ids.h"

#include <cstdint>
#include <string>

class TGlyph;
class TTextLinesList;

class TScriptProject : public kembrel::TKembrelProject {
public:
    explicit TScriptProject(bool withoutChildren = false);

    // The face of every letter.
    kembrel::TUnsignedIntegerProperty FontFaceId{this, 0, 0};
    // 0 left, 1 right, 2 centre; any other value behaves as left.
    kembrel::TByteProperty Alignment{this, 0, 0};
    kembrel::TBooleanProperty Outline{this, false, 0};
    kembrel::TBooleanProperty FixedSpacingOn{this, false, 0};
    // Whole millimetres between neighbouring letters while FixedSpacingOn is set.
    kembrel::TIntegerProperty FixedSpacing{this, 0, 0};

    // Top to bottom.
    TTextLinesList* Lines = nullptr;
};

// One letter of a line. Its glyph comes from the project's face; the last lookup is cached and
// follows changes of the code, the size and the project's face by itself.
class TCharacter : public kembrel::TBasicDataObject {
public:
    explicit TCharacter(kembrel::TBasicDataObject* owner = nullptr);

    // 8-bit code in the system code page; only the low byte is matched against glyphs.
    kembrel::TWordProperty Code{this, 0, 0};
    // A `Value` of a size of the project's face.
    kembrel::TUnsignedIntegerProperty Size{this, 0, 0};
    // Stored and cleared with the letter spacing; nothing reads it.
    kembrel::TBooleanProperty Flag{this, false, 0};
    kembrel::TDoubleProperty SpaceBefore{this, 0.0, 0};
    kembrel::TDoubleProperty SpaceAfter{this, 0.0, 0};

    // The glyph's values; 0 without a glyph.
    virtual double GetWidth();
    virtual double GetHeight();
    virtual double GetSpacing();
    virtual double GetDislb();
    virtual double GetDisback();
    virtual double GetDisnext();
    virtual double GetBaseline();
    virtual double GetBaselineOffset();
    TScriptProject* GetProject() override;
    // None when the project, its face, the size or the letter is missing.
    virtual TGlyph* GetGlyph();
    // The neighbours in the same line; none at either end or outside a list.
    virtual TCharacter* GetPrevious();
    virtual TCharacter* GetNext();

private:
    std::uint16_t cachedCode_ = 0;
    std::int32_t cachedSize_ = -1;
    std::int32_t cachedFaceId_ = -1;
    TGlyph* cachedGlyph_ = nullptr; // owned by the global catalogue
};

using TCharactersList = kembrel::TItemsListBase<TCharacter, TypeIdCharacter, 0>;

class TTextLine : public kembrel::TBasicDataObject {
public:
    explicit TTextLine(kembrel::TBasicDataObject* owner = nullptr, bool withoutChildren = false);

    // Extra space above the line, mm.
    kembrel::TDoubleProperty LineSpacing{this, 0.0, 0};

    // Left to right.
    TCharactersList* Characters = nullptr;

    // The room the template gives the line's letters where it places them: from the line's start
    // (or its leftmost letter, when stored spacings put one left of it) to the farthest letter's
    // ink or the spacing after it. Letters without a glyph are not drawn and take no room.
    virtual double GetWidth();
    // The largest height minus depth of the letters, at least 0.
    virtual double GetGlyphsHeight();
    // From the top of the line to its reference line: the tallest reach of the sizes in use.
    virtual double GetSizeMaxHeight();
    // The deepest reach of the line's own letters below the reference line, at least 0.
    virtual double GetMaxBaselineOffset();
    // The deepest reach of the sizes in use below the reference line.
    virtual double GetSizeMaxDepth();
    // Measured from the top of the inscription; 0 outside the project's lines.
    virtual double GetBottom();
    TScriptProject* GetProject() override;
    // One byte per letter: the low byte of its code.
    virtual std::string GetText();
    virtual bool HasExtraSpacing();
    virtual void ClearExtraSpacing();
    // True when every later line of the project is empty; false outside the project's lines.
    virtual bool IsLastNonEmpty();
};

class TTextLinesList : public kembrel::TItemsListBase<TTextLine, TypeIdTextLine, 0> {
public:
    explicit TTextLinesList(kembrel::TBasicDataObject* owner = nullptr);

    // The bottom of the last line.
    virtual double GetHeight();
    // The widest line.
    virtual double GetWidth();
    virtual double GetHeightInches();
    virtual double GetWidthInches();
    virtual bool HasExtraSpacing();
    virtual void ClearExtraSpacing();
};
