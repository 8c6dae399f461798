/*
 * Draws the leaf items of a page flow, above all text and text fields. Measure runs Draw measuring
 * only to find the height, FitHeight says how much fits between two rows, and Render draws through
 * the same Draw, advancing the page cursor. An item in the flow takes its top from the cursor,
 * while an absolute one adds its parent's top while drawn and takes it off after. A breakable text
 * splits by whole lines, keeping in lastDrawnLine_ where the next page resumes.
 */
#include "renderer/contents.h"

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/vcl_string_list.h"
#include "renderer/markup.h"
#include "renderer/pages.h"
#include "renderer/spaced_text.h"
#include "textconv/utf8.h"
#include "xml/element.h"
#include "xml/nodes.h"

#include <algorithm>
#include <cstdio>

using namespace folvane;

namespace {

const std::u16string kTextClass = u"text";
const std::u16string kTextFieldClass = u"textfield";

} // namespace

// --- TDocContent -------------------------------------------------------------------------------

std::string TDocContent::GetTagName() const {
    return ContentTypeToTag(TypeCode());
}

// Contents have no margins, so the outer height is the box height.
int32_t TDocContent::GetOuterHeight() const {
    return InclusiveHeight(GetBoxRect());
}

int32_t TDocContent::GetContentWidth() const {
    return InclusiveWidth(GetBoxRect());
}

bool TDocContent::Render(TRenderPass* pass) {
    if (TPage* page = GetPage()) page->breakKind = kAutomaticBreak;
    int32_t out = 0;
    return Draw(pass, out, false);
}

int32_t TDocContent::Measure() {
    absolute = IsAbsolute();
    TRenderPass pass{false, false, 0, 0};
    int32_t out = 0;
    Draw(&pass, out, true);
    // The height is raised to what Draw measured, never lowered.
    if (height->GetValue() < out) height->SetValue(out);
    return TruncToInt(height->GetValue());
}

// All or nothing: rows 100 to 149 hold an outer height of 50 whole, and one of 51 not at all.
int32_t TDocContent::FitHeight(int32_t top, int32_t limit) {
    if (limit < top) return 0;
    int32_t outer = GetOuterHeight();
    return limit - top + 1 >= outer ? outer : 0;
}

// Without a page the item advances its own cursor.
int32_t& TDocContent::Cursor() {
    TPage* page = GetPage();
    return page ? page->cursor : detachedCursor_;
}

void TDocContent::AdvanceCursor(int64_t by) {
    int32_t& cursor = Cursor();
    // The sum is formed in double and converted by TruncToInt rather than added in int.
    cursor = TruncToInt(static_cast<double>(cursor) + static_cast<double>(by));
}

void TDocContent::EnterParentSpace(bool measureOnly) {
    TRenderableItem* parent = GetParentItem();
    // An item in the flow takes the cursor, moved by its align offset, as its top. An absolute one
    // adds its parent's top, except when measuring.
    if (IsRelative()) {
        AdvanceCursor(valignOffset);
        top->SetValue(Cursor());
    } else if (parent && !measureOnly) {
        top->SetValue(top->GetValue() + parent->top->GetValue());
    }
}

// Also an item in the flow goes back to its parent's coordinates once drawn, so that node queries
// after layout read every content item the same way.
void TDocContent::LeaveParentSpace(bool measureOnly) {
    TRenderableItem* parent = GetParentItem();
    if (parent && !measureOnly) top->SetValue(top->GetValue() - parent->top->GetValue());
}

// --- TText -------------------------------------------------------------------------------------

TText::TText(TDocItem* parent) : TText(parent, kTypeText, kTextClass) {}

TText::TText(TDocItem* parent, ItemType type, const std::u16string& presetClass)
    : TDocContent(parent, type, presetClass) {}

void TText::ReadXML(const XMLElement* element) {
    TRenderableItem::ReadXML(element);
    text_.clear();
    // Only the first content node is read. GetValue without a buffer gives the length, and the
    // second call fills it. No content leaves the text empty.
    if (element->GetContentCount() > 0) {
        const XMLContent* content = element->GetContents()[0];
        std::string utf8(content->GetValue(nullptr, false), '\0');
        content->GetValue(utf8.data(), false);
        text_ = textconv::utf8ToUtf16(utf8);
    }
}

void TText::Wrap(const win::RECT& rect) {
    uint32_t horizontal = textalign->Code() == kCenter ? 1 : textalign->Code() == kRight ? 2 : 0;
    uint32_t vertical = textvalign->Code() == kMiddle ? 4 : textvalign->Code() == kBottom ? 8 : 0;
    // The fraction above single spacing: an interln of 150 gives 0.5.
    double spacing = interln->GetValue() / 100 - 1;
    vcl::TWideStringList list;
    win::RECT r = rect;
    DrawVSpacedText(TDocument::GetCanvas(), text_.c_str(), -1, &r, horizontal + vertical + 0x402810,
                    spacing, -1, -1, &list);
    lines_.clear();
    for (int i = 0; i < list.Count(); ++i)
        lines_.push_back(list.Get(i));
}

bool TText::Draw(TRenderPass* pass, int32_t& out, bool measureOnly) {
    out = 0;
    UpdateText();
    bool draw = pass ? pass->drawing : true;
    TPage* page = GetPage();
    if (!measureOnly) {
        if (breakState == 2) return true;
        if (breakState == 0) breakState = 1;
        if (!IsBreakable() && IsTooTallForPage()) {
            breakState = 2;
            return false;
        }
    }
    EnterParentSpace(measureOnly);
    int32_t first = -1, last = -1;
    if (draw) BeginRotation();
    SelectFont();
    int32_t th = GetTextHeight();
    int32_t extra = GetInterlineExtra();
    // A pitch of 0 (no canvas, or a line spacing of 0 %) would divide by zero.
    int32_t pitch = std::max(1, th + extra);
    win::RECT r = GetBoxRect();
    int32_t n = 0;
    // A breakable text draws only the lines fitting between its unconsumed part and the page's
    // content bottom. n lines need n pitches less one extra, so height 50, text height 12 and
    // extra 3 give pitch 15 and 3 lines.
    if (!measureOnly && IsBreakable()) {
        r.bottom -= consumedHeight;
        if (page && r.bottom > page->GetContentBottom()) r.bottom = page->GetContentBottom();
        n = std::max(0, (extra + InclusiveHeight(r)) / pitch);
        // A forcing page takes at least one line.
        if (n == 0 && page && page->ForcingFit()) n = 1;
        first = lastDrawnLine_ + 1;
        last = first + n - 1;
    }
    if (measureOnly) {
        Wrap(r);
        int32_t count = LineCount();
        // The lines are measured with the same interline extra they are fitted and drawn with,
        // so that a text measured to fit a page is not split on it.
        out = count == 0 ? 0
                         : TruncToInt(static_cast<double>(extra) * (count - 1.0) +
                                      static_cast<double>(count) * th);
        height->SetValue(out);
        ReleaseFont();
        if (draw) EndRotation();
        return true;
    }
    // A text field's text can change from page to page, so it is wrapped again over the drawing
    // rectangle.
    if (rewrap_) {
        Wrap(r);
        // A breakable text field keeps the lines that fit the page, as a plain text does.
        if (!IsBreakable()) n = LineCount();
    }
    if (!draw) {
        // n pitches less one extra: 3 lines at pitch 15 and extra 3 take 42 rows.
        out = n == 0 ? 0 : TruncToInt(static_cast<double>(pitch) * n - (pitch - th));
    } else if (n == 0 && !absolute) {
        out = 0;
    } else {
        win::HDC canvas = TDocument::GetCanvas();
        win::SetBkMode(canvas, win::TRANSPARENT);
        uint32_t format = (textalign->Code() == kCenter  ? 1
                           : textalign->Code() == kRight ? 2
                                                         : 0) +
                          0x2800;
        int64_t y = r.top;
        bool firstDrawn = true;
        for (int i = 0; i < LineCount(); ++i) {
            // first and last bound the lines drawn, with -1 meaning no bound. Each drawn line
            // after the first starts extra rows lower.
            if ((first >= 0 && i < first) || (last >= 0 && i > last)) continue;
            if (!firstDrawn) y += extra;
            firstDrawn = false;
            win::RECT line{r.left, TruncToInt(static_cast<double>(y)), r.right,
                           TruncToInt(static_cast<double>(y) + 2.0 * pitch)};
            win::DrawTextW(canvas, Line(i).c_str(), -1, &line, format);
            y += th;
        }
        out = TruncToInt(static_cast<double>(y - r.top));
    }
    ReleaseFont();
    if (draw) EndRotation();
    // Cursor and consumedHeight advance by the rows drawn, so the next page's slice starts below
    // them.
    AdvanceCursor(out);
    consumedHeight += out;
    bool more = false;
    if (IsBreakable()) {
        lastDrawnLine_ = last;
        // Lines left over send the text on to the next page, resuming after lastDrawnLine_.
        more = last + 1 < LineCount();
    }
    // A text that goes on over the next page keeps its page position until it is done.
    if (more) return false;
    breakState = RepeatsOnEveryPage() ? 0 : 2;
    LeaveParentSpace(false);
    return true;
}

// Answers the whole rest, or as many whole lines as fit, using the pitch from GetLineHeight: 50
// rows with extra 3 and pitch 15 take 3 lines, which is 42 rows.
int32_t TText::FitHeight(int32_t top, int32_t limit) {
    if (limit < top) return 0;
    int32_t rem = GetRemainingHeight();
    if (limit - top + 1 >= rem) return rem;
    if (!IsBreakable()) return 0;
    int32_t extra = GetInterlineExtra();
    int32_t pitch = std::max(1, GetLineHeight());
    int32_t k = (limit - top + 1 + extra) / pitch;
    return k > 0 ? k * pitch - extra : 0;
}

void TText::ResetBreakState() {
    TDocContent::ResetBreakState();
    // -1 makes the next slice start at the first line.
    lastDrawnLine_ = -1;
}

void TText::SaveBreakPoint(int32_t page) {
    TDocContent::SaveBreakPoint(page);
    // Each page's break point also keeps the last line drawn, so that page can be rendered again
    // from the same line.
    FindBreakPoint(page)->lastLine = lastDrawnLine_;
}

bool TText::RestoreBreakPoint(int32_t page) {
    if (!TDocContent::RestoreBreakPoint(page)) return false;
    lastDrawnLine_ = FindBreakPoint(page)->lastLine;
    return true;
}

// --- TTextField --------------------------------------------------------------------------------

TTextField::TTextField(TDocItem* parent) : TText(parent, kTypeTextField, kTextFieldClass) {
    // The field text comes from UpdateText on every draw, so it is wrapped again each time; by
    // default it shows the page number.
    rewrap_ = true;
    filltype = NewProperty<TConstantProperty>("filltype", uint32_t{kPageNum});
    fillpattern = NewProperty<TTextProperty>("fillpattern");
}

std::u16string TTextField::GetText() {
    UpdateText();
    return text_;
}

void TTextField::UpdateText() {
    TDocument* document = GetDocument();
    if (!document) {
        // Without a document the text is the placeholder XXX.
        text_ = u"XXX";
        return;
    }
    win::SYSTEMTIME now{};
    char buffer[32] = "";
    switch (filltype->Code()) {
    case kDate:
    case kTime:
    case kDateTime:
        win::GetLocalTime(&now);
        // Dates are day-month-year, with two-digit day and month and a four-digit year; times are
        // hours and minutes.
        if (filltype->Code() == kDate)
            std::snprintf(buffer, sizeof buffer, "%02u-%02u-%04u", now.wDay, now.wMonth, now.wYear);
        else if (filltype->Code() == kTime)
            std::snprintf(buffer, sizeof buffer, "%02u:%02u", now.wHour, now.wMinute);
        else
            std::snprintf(buffer, sizeof buffer, "%02u-%02u-%04u %02u:%02u", now.wDay, now.wMonth,
                          now.wYear, now.wHour, now.wMinute);
        break;
    case kPageNum:
        std::snprintf(buffer, sizeof buffer, "%d", document->GetCurrentPageNumber());
        break;
    case kPageCount:
        std::snprintf(buffer, sizeof buffer, "%d", document->GetPhysicalPageCount());
        break;
    // Other fill types give an empty value.
    default:
        break;
    }
    std::u16string value = textconv::utf8ToUtf16(buffer);
    const std::u16string& pattern = fillpattern->Text();
    if (pattern.empty()) {
        text_ = value;
        return;
    }
    // Each # in the pattern becomes the value and other characters are copied: Page # with value 3
    // gives Page 3. An empty pattern shows the value alone.
    text_.clear();
    for (char16_t c : pattern) {
        if (c == u'#')
            text_ += value;
        else
            text_ += c;
    }
}
