// The script-font model: the catalogue of faces, each with its letter sizes, each size with its
// letters (glyphs) in millimetres, each letter with the points where the mason drills.
#pragma once

#include "Kembrel/Commons/object_list.h"
#include "model/type_ids.h"

#include <cstdint>
#include <string>

class TFontSize;

// Where a pin of the letter goes.
class TMountingPoint : public kembrel::TBasicDataObject {
public:
    explicit TMountingPoint(kembrel::TBasicDataObject* owner = nullptr);

    // Height above the letter's bottom edge, mm.
    kembrel::TDoubleProperty X{this, 0.0, 0};
    // Distance from the letter's left edge, mm.
    kembrel::TDoubleProperty Y{this, 0.0, 0};
};

using TMountingPointsList = kembrel::TItemsListBase<TMountingPoint, TypeIdMountingPoint, 0>;

// One letter of one size: its box and the rules that place it after its neighbour, all in mm.
class TGlyph : public kembrel::TBasicDataObject {
public:
    explicit TGlyph(kembrel::TBasicDataObject* owner = nullptr, bool withoutChildren = false);

    kembrel::TByteProperty Char{this, 0, 0};
    kembrel::TDoubleProperty Height{this, 0.0, 0};
    kembrel::TDoubleProperty Width{this, 0.0, 0};
    // Added before the letter when it follows another letter.
    kembrel::TDoubleProperty Spacing{this, 0.0, 0};
    // Kept from the font file; no layout rule uses it.
    kembrel::TIntegerProperty Dimttf{this, 0, 0};
    // Height of the letter's reference point above the line's reference line (negative: below).
    kembrel::TDoubleProperty Dislb{this, 0.0, 0};
    // How far the next letter moves back.
    kembrel::TDoubleProperty Disback{this, 0.0, 0};
    // How far the next letter moves back when it has no Disnext of its own.
    kembrel::TDoubleProperty Disnext{this, 0.0, 0};
    // From the letter's top down to its reference point; 0: the reference point is the bottom.
    kembrel::TDoubleProperty Baseline{this, 0.0, 0};

    TMountingPointsList* MountingPoints = nullptr;

    // The size whose glyph list holds this glyph, or none.
    virtual TFontSize* GetFontSize();
    // How far the letter reaches below the line's reference line.
    virtual double GetBaselineOffset();
};

// The glyphs of one size, with the size's tallest reach and deepest depth cached: the
// catalogue does not change after start-up.
class TGlyphsList : public kembrel::TItemsListBase<TGlyph, TypeIdGlyph, 0> {
public:
    explicit TGlyphsList(kembrel::TBasicDataObject* owner = nullptr);

    // A cache that holds 0.0 is computed again on every call, so a list whose letters all reach
    // 0 or less answers 0 each time.
    virtual double GetMaxGlyphHeight();
    virtual double GetMaxGlyphDepth();

private:
    double maxGlyphHeight_ = 0.0;
    double maxGlyphDepth_ = 0.0;
};

class TFontSize : public kembrel::TBasicDataObject {
public:
    explicit TFontSize(kembrel::TBasicDataObject* owner = nullptr, bool withoutChildren = false);

    // The size number (the capital height in mm for the shipped faces).
    kembrel::TIntegerProperty Value{this, 0, 0};

    TGlyphsList* Glyphs = nullptr;
};

using TFontSizesList = kembrel::TItemsListBase<TFontSize, TypeIdFontSize, 0>;

class TFontFace : public kembrel::TBasicDataObject {
public:
    explicit TFontFace(kembrel::TBasicDataObject* owner = nullptr, bool withoutChildren = false);

    // The TrueType family name, by which the renderer finds the outlines.
    kembrel::TVarcharProperty Name{this, u"", 0};
    // The TrueType file's name inside the Fonts folder.
    kembrel::TVarcharProperty File{this, u"", 0};
    // The name shown to the user.
    kembrel::TVarcharProperty Alias{this, u"", 0};
    kembrel::TUnsignedIntegerProperty Id{this, 0, 0};
    kembrel::TBooleanProperty Default{this, false, 0};

    TFontSizesList* Sizes = nullptr;
};

class TFontFacesList : public kembrel::TItemsListBase<TFontFace, TypeIdFontFace, 0> {
public:
    explicit TFontFacesList(kembrel::TBasicDataObject* owner = nullptr);

    // The first face whose `Id` is `id` (read as unsigned), or none. Faces are found by their
    // own id property, not by the framework's object id.
    TFontFace* FindById(std::int32_t id) const override;
};

class TFontCatalogue : public kembrel::TBasicDataObject {
public:
    explicit TFontCatalogue(bool withoutChildren = false);

    // Reads one script-font file and appends its face. A file that cannot be opened throws the
    // stream's EFOpenError; a file that is not a script-font file, or holds numbers no letter
    // can have, adds nothing and answers false.
    virtual bool LoadFromFile(const std::string& path);
    // Registers every face's TrueType file from the Fonts folder of the program directory for
    // this process. Files that are missing are not reported; a `File` that is not a bare file
    // name is skipped.
    virtual void RegisterFontFiles();
    // The first face marked as default, or none.
    virtual TFontFace* GetDefaultFace();
    // Marks the last face of the list as the default, as start-up does once every file is
    // read; false, marking nothing, when no file added a face.
    bool MakeLastFaceDefault();

    // The program directory with its trailing '/'; empty: the running program's directory.
    std::string ProgramDirectory;

    TFontFacesList* Faces = nullptr;
};

// The first size of the list with this value, or none (also for no list).
TFontSize* FindFontSize(TFontSizesList* sizes, std::int32_t value);
// The first glyph whose `Char` is the low byte of `code`, or none (also for no list).
TGlyph* FindGlyph(TGlyphsList* glyphs, std::uint16_t code);
