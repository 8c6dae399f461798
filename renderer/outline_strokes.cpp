// The outline is asked for at an em of 1024 pixels so that rounding the stroke ends to whole
// pixels loses nothing visible once the letter is scaled down into its box.
#include "renderer/outline_strokes.h"

#include "platform/font_types.h"
#include "platform/gdi.h"
#include "textconv/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Em height of the conversion in pixels. GetCharacterGlyphs passes it negated to CreateFontW,
// which then matches it against the character height rather than the cell height, and also stores
// it as the font's Size.
constexpr int32_t kConversionSize = 1024;

// Outline coordinates stay in double until a stroke is written, so spline steps and midpoints are
// not rounded on the way.
struct PointD {
    double x = 0;
    double y = 0;
};

// A 16.16 fixed-point number: the whole part plus the fraction over 65536. For example, value 3
// with fract 32768 gives 3.5, and value -1 with fract 32768 gives -0.5.
double fromFixed(const win::FIXED& value) {
    return value.value + value.fract / 65536.0;
}

PointD fromFixed(const win::POINTFX& point) {
    return {fromFixed(point.x), fromFixed(point.y)};
}

// Nearest whole number with ties to even; values beyond 32 bits saturate.
int32_t roundToPixel(double value) {
    const double rounded = std::nearbyint(value);
    // The negated comparisons also send NaN to the minimum, because every comparison with NaN is
    // false. Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!(rounded > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(rounded < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

// Collects the strokes of one contour at a time, dropping strokes whose ends coincide.
class StrokeWriter {
public:
    // Holds a reference to the collection, so it must not outlive it. OutlineToStrokes checks that
    // precision is at least 1 before building one, which keeps the spline step finite.
    StrokeWriter(TStrokeCollection& strokes, int32_t precision)
        : strokes_(strokes), precision_(precision) {}

    // Must come before lineTo or splineTo for each contour; `number` becomes the GlyphNumber of
    // every stroke until the next call.
    void startContour(int32_t number, PointD start) {
        number_ = number;
        start_ = current_ = start;
    }
    void lineTo(PointD to) {
        add(current_, to);
        current_ = to;
    }
    // The quadratic piece from the current point through `control` to `end`, as `precision`
    // straight steps of its parameter.
    void splineTo(PointD control, PointD end) {
        const PointD a = current_;
        // With precision 3 the step is 1/3: i = 1 and 2 give t = 0.333 and 0.667, and i = 3 gives
        // t above 1 - 1/6, so it is the last step and t becomes exactly 1, giving 3 strokes. The
        // half-step margin keeps floating error from adding a tiny extra step or missing the end.
        const double step = 1.0 / precision_;
        for (int32_t i = 1;; ++i) {
            double t = i * step;
            const bool last = t > 1.0 - step / 2;
            if (last) t = 1.0;
            // The expanded form of (1-t)^2 a + 2t(1-t) control + t^2 end, with powers of t
            // collected; at t = 1 it equals end.
            const PointD p{
                a.x + t * t * (a.x - 2 * control.x + end.x) + t * (2 * control.x - 2 * a.x),
                a.y + t * t * (a.y - 2 * control.y + end.y) + t * (2 * control.y - 2 * a.y)};
            lineTo(p);
            if (last) break;
        }
        // The final point equals end only up to rounding, so end itself becomes the start of the
        // next piece.
        current_ = end;
    }
    // No stroke is added when the last point already is the start, because add drops strokes of
    // zero length.
    void closeContour() { lineTo(start_); }

private:
    void add(PointD from, PointD to) {
        // Compared before rounding, so two distinct points that round to the same pixel still give
        // a stroke with coinciding ends.
        if (from.x == to.x && from.y == to.y) return;
        TFontStroke stroke;
        stroke.GlyphNumber = number_;
        stroke.Pt1 = {roundToPixel(from.x), roundToPixel(from.y)};
        stroke.Pt2 = {roundToPixel(to.x), roundToPixel(to.y)};
        strokes_.Add(stroke);
    }

    TStrokeCollection& strokes_;
    int32_t precision_;
    int32_t number_ = 0;
    PointD start_, current_;
};

// The points of a curve record starting at `at`, or false when they run past `end`.
bool readCurve(const uint8_t* buffer, std::size_t at, std::size_t end, win::WORD& type,
               std::vector<PointD>& points) {
    // A curve record is two WORDs, the primitive type and the point count, followed by that many
    // POINTFX.
    constexpr std::size_t kCurveHead = 4;
    if (at + kCurveHead > end) return false;
    win::WORD count = 0;
    // memcpy instead of a pointer cast, since records in the byte buffer need not be aligned.
    std::memcpy(&type, buffer + at, sizeof type);
    std::memcpy(&count, buffer + at + 2, sizeof count);
    // Checked against the polygon's end rather than the buffer's, so a curve cannot run into the
    // next polygon.
    if (at + kCurveHead + std::size_t(count) * sizeof(win::POINTFX) > end) return false;
    // Reused across records; resize keeps its capacity, and every element is overwritten below. A
    // count of 0 leaves it empty, and the caller then advances by the 4 head bytes only.
    points.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        win::POINTFX fx;
        std::memcpy(&fx, buffer + at + kCurveHead + i * sizeof fx, sizeof fx);
        points[i] = fromFixed(fx);
    }
    return true;
}

} // namespace

int32_t TStrokeCollection::GetNumGlyphs() const {
    // The last stroke's number is taken as the highest. When strokes come in rising contour order,
    // as OutlineToStrokes adds them, a last stroke of contour 2 gives 3, including contours that
    // kept no stroke.
    return strokes_.empty() ? 0 : strokes_.back().GlyphNumber + 1;
}

int TStrokeCollection::StartOfGlyph(int32_t GlyphNumber) const {
    if (GlyphNumber < 0 || GlyphNumber >= GetNumGlyphs()) return -1;
    // Linear search for the first stroke with the number. A number in range that no stroke carries
    // falls through to Count().
    for (std::size_t i = 0; i < strokes_.size(); ++i)
        if (strokes_[i].GlyphNumber == GlyphNumber) return int(i);
    return Count();
}

int TStrokeCollection::GlyphNumStrokes(int32_t GlyphNumber) const {
    int index = StartOfGlyph(GlyphNumber);
    if (index < 0) return -1;
    // Counted rather than taken from the next contour's start: a contour whose strokes were all
    // dropped would otherwise give its neighbour a wrong (or negative) count.
    const int start = index;
    while (index < Count() && strokes_[std::size_t(index)].GlyphNumber == GlyphNumber)
        ++index;
    return index - start;
}

void TStrokeCollection::ThrowOutOfBounds() {
    throw EListError("List   out   of   bounds.");
}

void TStrokeCollection::EnumStrokes(const TEnumStrokesCallback& Callback) const {
    if (!Callback) return;
    for (std::size_t i = 0; i < strokes_.size(); ++i)
        if (!Callback(int(i), strokes_[i])) return;
}

void TStrokeCollection::Add(const TFontStroke& stroke) {
    // The first stroke seeds the box from its own first end, so the all-zero initial box does not
    // pull the bounds toward the origin.
    if (strokes_.empty()) bounds_ = {stroke.Pt1.x, stroke.Pt1.y, stroke.Pt1.x, stroke.Pt1.y};
    for (const win::POINT& p : {stroke.Pt1, stroke.Pt2}) {
        bounds_.left = std::min(bounds_.left, p.x);
        bounds_.top = std::min(bounds_.top, p.y);
        bounds_.right = std::max(bounds_.right, p.x);
        bounds_.bottom = std::max(bounds_.bottom, p.y);
    }
    // Consecutive strokes of one number extend the last run. A new run whose number is not above
    // the previous run's clears runsInOrder_, and ForEachContour then searches number by number.
    if (!runs_.empty() && runs_.back().number == stroke.GlyphNumber) {
        ++runs_.back().count;
    } else {
        if (!runs_.empty() && runs_.back().number >= stroke.GlyphNumber) runsInOrder_ = false;
        // Count() before the push_back is the index the new stroke will have.
        runs_.push_back({stroke.GlyphNumber, Count(), 1});
    }
    strokes_.push_back(stroke);
}

win::RECT TStrokeCollection::GetBounds() const {
    return bounds_;
}

std::unique_ptr<TStrokeCollection> OutlineToStrokes(const uint8_t* buffer, std::size_t size,
                                                    int32_t precision) {
    // The buffer is a sequence of polygons, each a TTPOLYGONHEADER (cb, its total byte size,
    // dwType and pfxStart) followed by curve records up to cb bytes.
    constexpr std::size_t kHeader = sizeof(win::TTPOLYGONHEADER);
    if (buffer == nullptr || size < kHeader || precision < 1) return nullptr;
    win::TTPOLYGONHEADER header;
    std::memcpy(&header, buffer, kHeader);
    if (header.dwType != win::TT_POLYGON_TYPE) return nullptr;

    auto strokes = std::make_unique<TStrokeCollection>();
    StrokeWriter writer(*strokes, precision);
    std::vector<PointD> points;
    std::size_t used = 0;
    // Each polygon gets the next contour number. The walk stops when fewer bytes than a header
    // remain.
    for (int32_t number = 0; used + kHeader <= size; ++number) {
        std::memcpy(&header, buffer + used, kHeader);
        // A polygon must hold its own header and end inside the buffer.
        if (header.cb < kHeader || header.cb > size - used) break;
        // cb was compared with size - used rather than used + cb with size, so this sum cannot
        // wrap and stays within the buffer.
        const std::size_t end = used + header.cb;
        writer.startContour(number, fromFixed(header.pfxStart));
        win::WORD type = 0;
        // Each step skips the 4-byte head and the points just read. A record that would pass the
        // polygon's end stops the curves, and the contour is closed with what was read.
        for (std::size_t at = used + kHeader; readCurve(buffer, at, end, type, points);
             at += 4 + points.size() * sizeof(win::POINTFX)) {
            // Curve types other than lines and quadratic splines add no strokes.
            if (type == win::TT_PRIM_LINE) {
                for (const PointD& p : points)
                    writer.lineTo(p);
            } else if (type == win::TT_PRIM_QSPLINE && points.size() >= 2) {
                // A quadratic record of n points holds n - 1 control points and the end point, and
                // the on-curve point between two controls is their midpoint. With B, C, D: control
                // B to mid(B, C), then control C to D, which gives n - 1 pieces.
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    const bool lastPiece = i + 2 == points.size();
                    // This `end` shadows the polygon's end only inside the loop; the polygon's end
                    // is still what `used` advances to.
                    const PointD end = lastPiece ? points[i + 1]
                                                 : PointD{(points[i].x + points[i + 1].x) / 2,
                                                          (points[i].y + points[i + 1].y) / 2};
                    writer.splineTo(points[i], end);
                }
            }
        }
        // Every contour is closed back to its start, including one whose records were cut short.
        writer.closeContour();
        used = end;
    }
    return strokes;
}

void TOutlineStrokeConverter::SetPrecision(int32_t precision) {
    if (precision >= 1 && precision <= 100) precision_ = precision;
}

std::unique_ptr<TStrokeCollection> TOutlineStrokeConverter::GetCharacterGlyphs(win::UINT CharCode) {
    font_.Size = kConversionSize;
    std::u16string face = textconv::utf8ToUtf16(font_.Name);
    // A LOGFONT face name holds LF_FACESIZE UTF-16 units including the terminator, so longer names
    // are cut to fit.
    face.resize(std::min<std::size_t>(face.size(), win::LF_FACESIZE - 1));
    win::HFONT font = win::CreateFontW(
        -kConversionSize, 0, 0, 0, font_.Bold ? win::FW_BOLD : win::FW_NORMAL, font_.Italic,
        font_.Underline, 0, win::DEFAULT_CHARSET, win::OUT_OUTLINE_PRECIS, win::CLIP_DEFAULT_PRECIS,
        win::PROOF_QUALITY, win::DEFAULT_PITCH, face.c_str());
    if (font == nullptr) return nullptr;
    // A memory DC with no bitmap is enough, since only outline data is read from it.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ previous = win::SelectObject(dc, font);

    // The barely-off-identity matrix is the one the outline has always been asked with.
    const win::FIXED one{1, 1}, tiny{1, 0};
    const win::MAT2 matrix{one, tiny, tiny, one};
    win::GLYPHMETRICS metrics{};
    std::vector<uint8_t> records;
    // The first call passes no buffer and returns the size needed. 0 means the glyph has no
    // outline, such as a blank, and GDI_ERROR means failure.
    const win::DWORD size =
        win::GetGlyphOutlineW(dc, CharCode, win::GGO_NATIVE, &metrics, 0, nullptr, &matrix);
    bool read = size != 0 && size != win::GDI_ERROR;
    if (read) {
        records.resize(size);
        read = win::GetGlyphOutlineW(dc, CharCode, win::GGO_NATIVE, &metrics, size, records.data(),
                                     &matrix) != win::GDI_ERROR;
    }
    // The previous object is selected back before the DC and font are deleted, because a font
    // still selected into a DC should not be deleted.
    win::SelectObject(dc, previous);
    win::DeleteDC(dc);
    win::DeleteObject(font);
    if (!read) return nullptr;
    return OutlineToStrokes(records.data(), records.size(), precision_);
}

win::HRGN TOutlineStrokeConverter::GetCharacterRegion(win::UINT CharCode, int SizeX, int SizeY,
                                                      int OfsX, int OfsY) {
    return StrokesToRegion(GetCharacterGlyphs(CharCode), SizeX, SizeY, OfsX, OfsY);
}

win::HRGN TOutlineStrokeConverter::StrokesToRegion(std::unique_ptr<TStrokeCollection> Strokes,
                                                   int SizeX, int SizeY, int OfsX, int OfsY) {
    // Returning frees the strokes, since the unique_ptr was passed by value.
    if (!Strokes || Strokes->Count() == 0) return nullptr;
    const win::RECT b = Strokes->GetBounds();
    // The +1 makes the box's pixel width inclusive. For example, bounds 0..1023 in 64 pixels give
    // sx = 0.0625, so x 1023 lands at 63.94, which rounds to 64.
    const double sx = double(SizeX) / (double(b.right) - b.left + 1);
    // b.bottom holds the largest y and the outline's y grows upward, so the letter's top maps to
    // row OfsY.
    const double sy = double(SizeY) / (double(b.bottom) - b.top + 1);
    std::vector<win::POINT> points;
    std::vector<win::INT> counts;
    // Each contour becomes one polygon made of the first end of each of its strokes. PolyPolygon
    // closes each polygon itself, and contours with no strokes are skipped so that counts never
    // holds 0.
    for (int32_t glyph = 0; glyph < Strokes->NumGlyphs(); ++glyph) {
        const int start = Strokes->StartOfGlyph(glyph);
        const int count = Strokes->GlyphNumStrokes(glyph);
        if (count <= 0) continue;
        for (int i = start; i < start + count; ++i) {
            const win::POINT p = Strokes->GetFontStroke(i).Pt1;
            points.push_back({OfsX + roundToPixel((p.x - b.left) * sx),
                              OfsY + roundToPixel((b.bottom - p.y) * sy)});
        }
        counts.push_back(count);
    }

    // The layer builds regions from paths: the polygons are filled as a path on a scratch
    // context and the resulting clip is copied out.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    // Nonzero winding fills every point enclosed unless the windings cancel, as they do for a hole
    // drawn in the opposite direction.
    win::SetPolyFillMode(dc, win::WINDING);
    win::HRGN region = nullptr;
    if (win::BeginPath(dc) &&
        win::PolyPolygon(dc, points.data(), counts.data(), int(counts.size())) &&
        win::EndPath(dc) && win::SelectClipPath(dc, win::RGN_COPY)) {
        // GetClipRgn copies into an existing region, so an empty one is made first. Any answer
        // other than 1 means no clip region was copied, and the region is discarded.
        region = win::CreateRectRgn(0, 0, 0, 0);
        if (win::GetClipRgn(dc, region) != 1) {
            win::DeleteObject(region);
            region = nullptr;
        }
    }
    // The region returned belongs to the caller.
    win::DeleteDC(dc);
    return region;
}
