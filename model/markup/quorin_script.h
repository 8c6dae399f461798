// The generator of the mounting template: the inscription written as renderer markup at 1:1,
// either as one sheet for the on-screen view or cut into printer-page sheets for printing, with
// the header, the millimetre scale, the drilling marks and the symmetry axis.
#pragma once

#include "model/letter_places.h"
#include "model/markup/script_base.h"

#include <cstdint>
#include <string>
#include <vector>

class TScriptProject;

class TQuorinScript : public TFolvaneerScriptBase {
public:
    TQuorinScript();

    // The page is always the current printer's paper, margins 0, the page font the project's
    // face name ("Arial" without a face).
    void Make(vcl::TStringList& output) override;
    // One sheet, or with `Tile` the sheets of the printable area in rows, with page breaks.
    virtual void GenerateBody();
    // The sheet whose top left corner lies at (offsetX, offsetY) mm inside the inscription.
    virtual void GenerateSheet(double offsetX, double offsetY);

    TScriptProject* Project = nullptr; // not owned
    // Print mode only: glyph outlines, or the marks alone.
    bool PrintCharacters = true;
    // Print mode only.
    bool PrintSymmetryAxis = false;
    // False: one sheet for the screen, glyphs always, no header, scale or axis.
    bool PrintMode = true;
    bool Tile = false;
    // The part of the inscription that each sheet shows, in mm, set by each tiled run: the
    // printable area, or on paper printable to its edges what a frame as large as the page shows.
    double TileWidth = 0.0;
    double TileHeight = 0.0;

private:
    // Measures each line's room once for the whole template: the inscription's width, each
    // line's alignment and its letters' places on every sheet all come from it.
    void MeasureLines();
    void WriteLetters(double& y, double offsetX, double inscriptionWidth);
    // Whether a box (in mm, relative to the sheet being written) reaches onto the sheet: a
    // tiled sheet carries only what can show on it; a single sheet carries everything.
    bool OnSheet(double left, double top, double width, double height) const;
    void WriteMarks(double left, double top);
    void WriteSheetHeader(double offsetX, double inscriptionWidth);
    // A length as markup writes it in mm, made once for each value and number format.
    static const std::string& MmText(double value);

    // The sheet frame in mm, set with the tile size: the printable area in whole device pixels.
    double FFrameWidth = 0.0;
    double FFrameHeight = 0.0;
    // Each line's room and the widest of them, measured by `MeasureLines` for this run.
    std::vector<letter_places::TLineRoom> FLineRooms;
    double FInscriptionWidth = 0.0;
    // The markup line being built, kept so that its memory serves every line.
    std::string FLine;
};
