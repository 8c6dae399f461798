#include "renderer/glyphs.h"

#include "platform/gdi.h"
#include "renderer/glyph_cache.h"
#include "renderer/outline_strokes.h"
#include "renderer/pages.h"
#include "textconv/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>
#include <vector>

using namespace folvane;

namespace {

const std::u16string kGlyphClass = u"glyph";

} // namespace

namespace {

// The Unicode code point of the first character of a UTF-16 text.
uint32_t FirstCodePoint(const std::u16string& text) {
    char16_t first = text[0];
    if (first >= 0xD800 && first <= 0xDBFF && text.size() > 1 && text[1] >= 0xDC00 &&
        text[1] <= 0xDFFF)
        return 0x10000 + ((first - 0xD800u) << 10) + (text[1] - 0xDC00u);
    return first;
}

// Where a letter's outline lands for one placement: its strokes, their offset and scale into the
// box, and the box's height.
struct TPlacement {
    const TStrokeCollection* strokes;
    std::array<uint64_t, 4> figures; // the bits of left, top, x scale and y scale
    int32_t boxHeight;

    bool operator==(const TPlacement&) const = default;
};

struct TPlacementHash {
    std::size_t operator()(const TPlacement& placement) const {
        uint64_t hash = reinterpret_cast<std::uintptr_t>(placement.strokes);
        for (uint64_t figure : placement.figures)
            hash = (hash ^ figure) * 0x100000001B3ull;
        return static_cast<std::size_t>(hash ^ static_cast<uint32_t>(placement.boxHeight));
    }
};

// The points and contour sizes a filled letter is drawn with.
struct TPlacedOutline {
    // Keeps the strokes, so that no other letter's strokes take their address meanwhile.
    std::shared_ptr<const TStrokeCollection> strokes;
    std::vector<win::POINT> points;
    std::vector<win::INT> counts;
};

// The outlines of the letters drawn lately, by placement: a view drawn again after a change draws
// nearly every letter where it was, and mapping a letter's thousands of points is most of what
// the renderer itself spends on drawing it. Bounded; the renderer draws on one thread.
class TPlacedOutlines {
public:
    template <class Map>
    const TPlacedOutline& Find(const std::shared_ptr<const TStrokeCollection>& strokes,
                               const TPlacement& placement, Map&& map) {
        if (auto found = outlines_.find(placement); found != outlines_.end()) return found->second;
        if (outlines_.size() >= kMostOutlines || points_ >= kMostPoints) {
            outlines_.clear();
            points_ = 0;
        }
        TPlacedOutline& outline = outlines_[placement];
        outline.strokes = strokes;
        MapOutline(*strokes, map, outline);
        points_ += outline.points.size();
        return outline;
    }

private:
    static constexpr std::size_t kMostOutlines = 4096;
    static constexpr std::size_t kMostPoints = std::size_t{1} << 20;

    template <class Map>
    static void MapOutline(const TStrokeCollection& strokes, Map&& map, TPlacedOutline& outline) {
        std::vector<win::POINT>& points = outline.points;
        // A contour of n strokes keeps at most n points, and contours share no strokes.
        points.resize(static_cast<size_t>(strokes.Count()));
        win::POINT* const out = points.data();
        const TFontStroke* const all = strokes.Data();
        // The outline is finer than the device: many neighbouring points land on one pixel.
        // Only the first of such a run is kept (and a last point back on the first), which
        // leaves out edges of no length only; a contour keeps at least as many points as it
        // had up to two, so the call sees the same shapes.
        auto same = [](const win::POINT& a, const win::POINT& b) {
            return a.x == b.x && a.y == b.y;
        };
        size_t written = 0;
        strokes.ForEachContour([&](int start, int n) {
            const size_t first = written;
            for (int k = 0; k < n; ++k) {
                const win::POINT p = map(all[start + k].Pt1);
                if (written == first || !same(out[written - 1], p)) out[written++] = p;
            }
            if (written - first > 2 && same(out[written - 1], out[first])) --written;
            while (written - first < std::min<size_t>(size_t(n), 2)) {
                out[written] = out[written - 1];
                ++written;
            }
            outline.counts.push_back(static_cast<win::INT>(written - first));
        });
        points.resize(written);
        points.shrink_to_fit();
    }

    std::unordered_map<TPlacement, TPlacedOutline, TPlacementHash> outlines_;
    std::size_t points_ = 0;
};

} // namespace

TGlyph::TGlyph(TDocItem* parent) : TDocContent(parent, kTypeGlyph, kGlyphClass) {
    character = NewProperty<TTextProperty>("char");
    outline = NewProperty<TConstantProperty>("outline", uint32_t{kOn});
    proportions = NewProperty<TConstantProperty>("proportions", uint32_t{kFree});
}

TGlyph::~TGlyph() = default;

void TGlyph::LoadStrokes() {
    const std::u16string& text = character->Text();
    if (text.empty()) return;
    // The character is asked for by its Unicode code point, so letters beyond ASCII get their
    // own outline whatever the system code page is.
    uint32_t code = FirstCodePoint(text);
    std::string face = textconv::utf16ToUtf8(fontface->Text());
    strokes_ = GlyphsBuffer().FindGlyph(face, code);
    if (strokes_) return;
    TOutlineStrokeConverter converter;
    TOutlineFont font;
    font.Name = face;
    font.Size = TruncToInt(fontsize->GetValue());
    font.Bold = fontbold->Code() == kOn;
    font.Italic = fontitalic->Code() == kOn;
    font.Underline = fontunderline->Code() == kOn;
    converter.SetFont(font);
    converter.SetPrecision(100);
    std::unique_ptr<TStrokeCollection> converted = converter.GetCharacterGlyphs(code);
    if (converted) GlyphsBuffer().AddGlyph(face, code, *converted);
    strokes_ = std::move(converted);
}

void TGlyph::PlaceHorizontally() {
    if (!strokes_ && !character->Text().empty()) LoadStrokes();
    if (strokes_ && strokes_->Count() > 0 && proportions->Code() != kFree) {
        win::RECT b = strokes_->GetBounds();
        // The other side comes from the length as given; only the results are whole pixels.
        if (proportions->Code() == kWtoh) {
            double h = height->GetValue();
            height->SetValue(TruncToInt(h));
            width->SetValue(
                TruncToInt(h * static_cast<double>(InclusiveWidth(b)) / InclusiveHeight(b)));
        } else if (proportions->Code() == kHtow) {
            double w = width->GetValue();
            width->SetValue(TruncToInt(w));
            height->SetValue(
                TruncToInt(w * static_cast<double>(InclusiveHeight(b)) / InclusiveWidth(b)));
        }
    }
    TDocContent::PlaceHorizontally();
}

void TGlyph::DrawStrokes(const win::RECT& box) {
    win::HDC canvas = TDocument::GetCanvas();
    win::RECT b = strokes_->GetBounds();
    double sx = static_cast<double>(InclusiveWidth(box)) / InclusiveWidth(b);
    double sy = static_cast<double>(InclusiveHeight(box)) / InclusiveHeight(b);
    double l = left->GetValue(), t = top->GetValue();
    int32_t boxHeight = InclusiveHeight(box);
    // By value, so that the figures stay in registers over a letter's thousands of points.
    auto map = [=](const win::POINT& p) {
        return win::POINT{TruncToInt(l + (p.x - b.left) * sx),
                          TruncToInt(t + boxHeight - (p.y - b.top) * sy)};
    };
    if (outline->Code() != kOn) {
        static TPlacedOutlines placed;
        const TPlacedOutline& filled =
            placed.Find(strokes_,
                        {strokes_.get(),
                         {std::bit_cast<uint64_t>(l), std::bit_cast<uint64_t>(t),
                          std::bit_cast<uint64_t>(sx), std::bit_cast<uint64_t>(sy)},
                         boxHeight},
                        map);
        const std::vector<win::POINT>& points = filled.points;
        const std::vector<win::INT>& counts = filled.counts;
        if (counts.empty()) return;
        win::HPEN pen = win::CreatePen(win::PS_SOLID, 0, fontcolor->ColorRef());
        win::HBRUSH brush = win::CreateSolidBrush(fontcolor->ColorRef());
        win::HGDIOBJ previousPen = win::SelectObject(canvas, pen);
        win::HGDIOBJ previousBrush = win::SelectObject(canvas, brush);
        int previousMode = win::SetPolyFillMode(canvas, win::WINDING);
        win::PolyPolygon(canvas, points.data(), counts.data(), static_cast<int>(counts.size()));
        win::SetPolyFillMode(canvas, previousMode);
        win::SelectObject(canvas, previousBrush);
        win::SelectObject(canvas, previousPen);
        win::DeleteObject(brush);
        win::DeleteObject(pen);
        return;
    }
    win::HPEN pen = win::CreatePen(PenStyleOf(penstyle->Code()), TruncToInt(pensize->GetValue()),
                                   pencolor->ColorRef());
    win::HGDIOBJ previous = win::SelectObject(canvas, pen);
    for (int i = 0; i < strokes_->Count(); ++i) {
        TFontStroke stroke = strokes_->GetFontStroke(i);
        win::POINT p1 = map(stroke.Pt1), p2 = map(stroke.Pt2);
        win::MoveToEx(canvas, p1.x, p1.y, nullptr);
        win::LineTo(canvas, p2.x, p2.y);
    }
    win::SelectObject(canvas, previous);
    win::DeleteObject(pen);
}

bool TGlyph::Draw(TRenderPass* pass, int32_t& out, bool measureOnly) {
    bool draw = pass ? pass->drawing : true;
    out = 0;
    if (breakState == 2 && !measureOnly) return true;
    out = TruncToInt(height->GetValue());
    // An empty outline has nothing to scale into the box.
    if (!strokes_ || strokes_->Count() == 0) return true;
    if (IsTooTallForPage() && !measureOnly) {
        breakState = 2;
        return false;
    }
    EnterParentSpace(measureOnly);
    win::RECT r = GetBoxRect();
    if (draw && r.right >= r.left && r.bottom >= r.top) DrawStrokes(r);
    consumedHeight = InclusiveHeight(r);
    out = InclusiveHeight(r);
    AdvanceCursor(out);
    if (!measureOnly) breakState = RepeatsOnEveryPage() ? 0 : 2;
    LeaveParentSpace(measureOnly);
    return true;
}
