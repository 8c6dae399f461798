// A character of a TrueType face turned into straight strokes: the converter asks the drawing
// layer for the glyph's native outline (lines and quadratic splines) and flattens the splines
// into short lines, contour after contour, so that a letter can be drawn as its contour.
#pragma once

#include "platform/gdi_types.h"
#include "platform/vcl_exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The class library's error for a list position outside the list.
class EListError : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// One straight stroke of an outline, in pixels of the font at the conversion size, y up.
struct TFontStroke {
    int32_t GlyphNumber = 0; // the contour it belongs to, from 0
    win::POINT Pt1{};
    win::POINT Pt2{};
};

inline bool operator==(const TFontStroke& a, const TFontStroke& b) {
    return a.GlyphNumber == b.GlyphNumber && a.Pt1.x == b.Pt1.x && a.Pt1.y == b.Pt1.y &&
           a.Pt2.x == b.Pt2.x && a.Pt2.y == b.Pt2.y;
}

// The strokes of one character in outline order; copying copies every stroke.
class TStrokeCollection {
public:
    // Called with each stroke's index and stroke; returning false stops the walk.
    using TEnumStrokesCallback = std::function<bool(int Idx, const TFontStroke& Stroke)>;

    int Count() const { return static_cast<int>(strokes_.size()); }
    void Add(const TFontStroke& stroke);
    void FreeStrokes() {
        strokes_.clear();
        runs_.clear();
        runsInOrder_ = true;
        bounds_ = {};
    }

    // GlyphNumber of the last stroke plus 1; 0 when empty.
    int32_t GetNumGlyphs() const;
    int32_t NumGlyphs() const { return GetNumGlyphs(); }
    // -1 for a number outside [0, NumGlyphs); else the index of the contour's first stroke, or
    // Count() when no stroke carries the number.
    int StartOfGlyph(int32_t GlyphNumber) const;
    // -1 when StartOfGlyph is -1; else the number of strokes of the contour (0 when all its
    // strokes were dropped).
    int GlyphNumStrokes(int32_t GlyphNumber) const;
    // A copy of the stroke; throws EListError "List   out   of   bounds." outside the list.
    // Inline: a letter is drawn stroke by stroke every time the view changes.
    TFontStroke GetFontStroke(int index) const {
        if (index < 0 || index >= Count()) ThrowOutOfBounds();
        return strokes_[std::size_t(index)];
    }
    // The strokes in order, Count() of them.
    const TFontStroke* Data() const { return strokes_.data(); }
    // Calls `visit(start, count)` for every contour number from 0 to NumGlyphs() - 1 that has
    // strokes, in that order, with StartOfGlyph and GlyphNumStrokes of the number.
    template <class F> void ForEachContour(F&& visit) const {
        if (runsInOrder_) {
            // Then every number has at most one run, and it is the first stroke of the number.
            for (const Run& run : runs_)
                if (run.number >= 0) visit(run.start, run.count);
            return;
        }
        for (int32_t number = 0; number < NumGlyphs(); ++number) {
            const int start = StartOfGlyph(number), count = GlyphNumStrokes(number);
            if (start >= 0 && count > 0) visit(start, count);
        }
    }
    // Calls the callback for every stroke in order until it answers false; an empty callback
    // does nothing.
    void EnumStrokes(const TEnumStrokesCallback& Callback) const;
    // {smallest x, smallest y, largest x, largest y} over both ends of every stroke; all 0 for
    // an empty list.
    win::RECT GetBounds() const;

private:
    [[noreturn]] static void ThrowOutOfBounds();

    // Neighbouring strokes of one contour number, recorded as strokes are added, so that a
    // letter's contours are found without searching its strokes once per contour.
    struct Run {
        int32_t number;
        int start;
        int count;
    };

    std::vector<TFontStroke> strokes_;
    std::vector<Run> runs_;
    // Whether every run's number is larger than the one before it, as the converter numbers
    // contours.
    bool runsInOrder_ = true;
    // Kept up to date by Add: a letter's box is asked every time it is placed and drawn.
    win::RECT bounds_{};
};

// What the converter draws with: the attributes of a font object.
struct TOutlineFont {
    std::string Name = "Arial"; // UTF-8 family name
    int32_t Size = 28;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

class TOutlineStrokeConverter {
public:
    const TOutlineFont& Font() const { return font_; }
    void SetFont(const TOutlineFont& font) { font_ = font; }
    // Spline precision: each quadratic piece becomes up to this many strokes.
    int32_t Precision() const { return precision_; }
    // Only 1 to 100 are taken; any other value keeps the current one.
    void SetPrecision(int32_t precision);
    bool IsUnicode() const { return isUnicode_; }
    void SetIsUnicode(bool isUnicode) { isUnicode_ = isUnicode; }

    // The outline of the character, or null when the face gives none (a blank, a missing
    // glyph). Converts at an em of 1024 pixels; the font's Size is set to 1024.
    std::unique_ptr<TStrokeCollection> GetCharacterGlyphs(win::UINT CharCode);

    // A region of the character's outline scaled into SizeX x SizeY pixels at (OfsX, OfsY),
    // y turned to grow downward, filled by the winding rule; 0 when there is no outline.
    win::HRGN GetCharacterRegion(win::UINT CharCode, int SizeX, int SizeY, int OfsX, int OfsY);
    // The same for strokes already converted; the strokes are consumed.
    static win::HRGN StrokesToRegion(std::unique_ptr<TStrokeCollection> Strokes, int SizeX,
                                     int SizeY, int OfsX, int OfsY);

private:
    TOutlineFont font_;
    int32_t precision_ = 8;
    bool isUnicode_ = false;
};

// Flattens a native outline (GetGlyphOutlineW's TTPOLYGONHEADER/TTPOLYCURVE records) into
// strokes. Null when the first record is not a polygon header; records that run past the buffer
// end the walk.
std::unique_ptr<TStrokeCollection> OutlineToStrokes(const uint8_t* buffer, std::size_t size,
                                                    int32_t precision);
