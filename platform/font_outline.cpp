#include "platform/font_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::fonts {

namespace {

struct Scale {
    double x, y;
};

OutlinePoint pointAt(const FT_Outline& outline, int index, bool onCurve, Scale scale) {
    return {outline.points[index].x * scale.x, outline.points[index].y * scale.y, onCurve};
}

OutlinePoint midpoint(const OutlinePoint& a, const OutlinePoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, true};
}

// Deviation allowed between a cubic piece and the quadratic that replaces it, in pixels.
constexpr double cubicTolerance = 1.0 / 16;

// Appends the cubic from `p0` through `c1`, `c2` to `p3` as quadratic pieces: the control point
// and end of each. The last end is left out when the curve closes the contour.
void appendCubic(OutlineContour& contour, OutlinePoint p0, OutlinePoint c1, OutlinePoint c2,
                 OutlinePoint p3, bool closing) {
    // The error of one midpoint quadratic is at most sqrt(3)/36 |p3 - 3 c2 + 3 c1 - p0|; cutting
    // the cubic into k pieces divides it by k^3.
    const double dx = p3.x - 3 * c2.x + 3 * c1.x - p0.x;
    const double dy = p3.y - 3 * c2.y + 3 * c1.y - p0.y;
    const double error = std::sqrt(3.0) / 36 * std::hypot(dx, dy);
    const int pieces = std::clamp(int(std::ceil(std::cbrt(error / cubicTolerance))), 1, 16);
    auto at = [&](double t) {
        const double u = 1 - t;
        return OutlinePoint{
            u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y,
            true};
    };
    // Derivative of the cubic, to get each piece's own control points.
    auto slope = [&](double t) {
        const double u = 1 - t;
        return OutlinePoint{
            3 * (u * u * (c1.x - p0.x) + 2 * u * t * (c2.x - c1.x) + t * t * (p3.x - c2.x)),
            3 * (u * u * (c1.y - p0.y) + 2 * u * t * (c2.y - c1.y) + t * t * (p3.y - c2.y)), false};
    };
    for (int i = 0; i < pieces; ++i) {
        const double t0 = double(i) / pieces, t1 = double(i + 1) / pieces, h = (t1 - t0) / 3;
        const OutlinePoint q0 = at(t0), q3 = i + 1 == pieces ? p3 : at(t1);
        const OutlinePoint d0 = slope(t0), d1 = slope(t1);
        const OutlinePoint q1{q0.x + h * d0.x, q0.y + h * d0.y, false};
        const OutlinePoint q2{q3.x - h * d1.x, q3.y - h * d1.y, false};
        contour.push_back({(3 * (q1.x + q2.x) - (q0.x + q3.x)) / 4,
                           (3 * (q1.y + q2.y) - (q0.y + q3.y)) / 4, false});
        if (!(closing && i + 1 == pieces)) contour.push_back({q3.x, q3.y, true});
    }
}

OutlineContour contourOf(const FT_Outline& outline, int first, int last, Scale scale) {
    const int count = last - first + 1;
    OutlineContour contour;
    if (count < 2) return contour;
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + (i % count)]); };
    auto point = [&](int i) {
        return pointAt(outline, first + (i % count), tag(i) == FT_CURVE_TAG_ON, scale);
    };

    int start = 0;
    while (start < count && tag(start) != FT_CURVE_TAG_ON)
        ++start;
    if (start == count) {
        // All control points: TrueType then starts at the midpoint of the last and the first.
        for (int i = 0; i < count; ++i)
            if (tag(i) != FT_CURVE_TAG_CONIC) return {};
        contour.push_back(midpoint(point(count - 1), point(0)));
        for (int i = 0; i < count; ++i)
            contour.push_back(point(i));
        return contour;
    }

    contour.push_back(point(start));
    int i = 1;
    while (i < count) {
        const int at = start + i;
        if (tag(at) == FT_CURVE_TAG_CUBIC && i + 1 < count && tag(at + 1) == FT_CURVE_TAG_CUBIC) {
            const bool closing = i + 2 >= count;
            const OutlinePoint end = closing ? contour.front() : point(at + 2);
            OutlinePoint from = contour.back();
            appendCubic(contour, from, point(at), point(at + 1), end, closing);
            i += closing ? 2 : 3;
        } else {
            // A lone cubic point is malformed; it is kept as a corner rather than dropped.
            OutlinePoint p = point(at);
            p.onCurve = tag(at) != FT_CURVE_TAG_CONIC;
            contour.push_back(p);
            ++i;
        }
    }
    return contour;
}

void appendBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

win::POINTFX transformed(const OutlinePoint& p, const OutlineMatrix& m) {
    return {toFixed(m.m11 * p.x + m.m21 * p.y), toFixed(m.m12 * p.x + m.m22 * p.y)};
}

void appendCurve(std::vector<uint8_t>& out, win::WORD type,
                 const std::vector<win::POINTFX>& points) {
    const win::WORD count = win::WORD(points.size());
    appendBytes(out, &type, sizeof type);
    appendBytes(out, &count, sizeof count);
    appendBytes(out, points.data(), points.size() * sizeof(win::POINTFX));
}

// A record holds at most this many points (its count is 16 bits).
constexpr size_t maxRecordPoints = 0xFFFF;

} // namespace

std::vector<OutlineContour> outlineContours(const FT_Outline& outline, double scaleX,
                                            double scaleY) {
    std::vector<OutlineContour> contours;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points) break;
        OutlineContour contour = contourOf(outline, first, last, Scale{scaleX, scaleY});
        if (contour.size() >= 2) contours.push_back(std::move(contour));
        first = last + 1;
    }
    return contours;
}

std::vector<uint8_t> nativeRecords(const std::vector<OutlineContour>& contours,
                                   const OutlineMatrix& matrix) {
    std::vector<uint8_t> out;
    std::vector<win::POINTFX> points;
    for (const OutlineContour& contour : contours) {
        const size_t headerAt = out.size();
        win::TTPOLYGONHEADER header{0, win::TT_POLYGON_TYPE, transformed(contour.front(), matrix)};
        appendBytes(out, &header, sizeof header);
        size_t i = 1;
        while (i < contour.size()) {
            points.clear();
            if (contour[i].onCurve) {
                while (i < contour.size() && contour[i].onCurve && points.size() < maxRecordPoints)
                    points.push_back(transformed(contour[i++], matrix));
                appendCurve(out, win::TT_PRIM_LINE, points);
                continue;
            }
            while (i < contour.size() && !contour[i].onCurve && points.size() + 1 < maxRecordPoints)
                points.push_back(transformed(contour[i++], matrix));
            // The spline ends on the next on-curve point, on the start when the contour closes
            // with control points, or on the implied midpoint when the record is full.
            if (i == contour.size())
                points.push_back(transformed(contour.front(), matrix));
            else if (contour[i].onCurve)
                points.push_back(transformed(contour[i++], matrix));
            else
                points.push_back(transformed(midpoint(contour[i - 1], contour[i]), matrix));
            appendCurve(out, win::TT_PRIM_QSPLINE, points);
        }
        const win::DWORD size = win::DWORD(out.size() - headerAt);
        std::memcpy(out.data() + headerAt, &size, sizeof size);
    }
    return out;
}

win::FIXED toFixed(double value) {
    const double scaled = std::round(value * 65536.0);
    const int64_t clamped = int64_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
    const uint32_t bits = uint32_t(int32_t(clamped));
    return win::FIXED{win::WORD(bits & 0xFFFF), int16_t(uint16_t(bits >> 16))};
}

double fromFixed(win::FIXED value) {
    return value.value + value.fract / 65536.0;
}

} // namespace platform::fonts
