/*
 * Lays out a page element across physical pages and lets output resume at any of them. Render
 * walks the flow children in order and starts a new sheet through PageBreak whenever a child
 * reports it did not finish. BeginPhysicalPage and FinishPhysicalPage draw the background,
 * absolute items and begin and end delimiters around each sheet, and may save it as a file. A
 * counting pass records the state of every item in progress at each break, and SeekToPage restores
 * those records so a later pass can start on any page. Prepare must run before Measure and Render,
 * since it finds the delimiters and resolves lengths.
 */
#include "renderer/pages.h"

#include "picture/picture.h"
#include "platform/gdi.h"
#include "renderer/page_files.h"

#include <algorithm>
#include <optional>

using namespace folvane;

namespace {

const std::u16string kPageClass = u"page";
const std::u16string kPageBreakClass = u"pagebreak";
const std::u16string kNoPresetClass;

} // namespace

// Starts at A4 with 2.5cm padding, with both device adjustments off.
TPage::TPage(TDocItem* parent) : TDocBlock(parent, kTypePage, kPageClass) {
    width->Parse("21cm");
    height->Parse("29.7cm");
    padding->Parse("2.5cm");
    autodimensions = NewProperty<TConstantProperty>("autodimensions", uint32_t{kOff});
    adjustpadding = NewProperty<TConstantProperty>("adjustpadding", uint32_t{kOff});
}

bool TPage::IsFlowChild(const TRenderableItem* item) const {
    // Delimiters are laid out by RenderDelimiter and absolute children by RenderAbsoluteItems, so
    // neither takes part in the flow.
    return item->IsRelative() && !IsDelimiterType(item->TypeCode());
}

void TPage::Prepare() {
    originX_ = 0;
    originY_ = 0;
    textHeight_ = 0;
    const TRenderSettings& settings = TDocument::Settings();
    // Takes the physical size from the device when there is one, else from the settings. A zero on
    // either side leaves the size as set.
    if (autodimensions->Code() == kOn) {
        int32_t w = static_cast<int32_t>(settings.physicalWidth);
        int32_t h = static_cast<int32_t>(settings.physicalHeight);
        if (settings.device) {
            w = win::GetDeviceCaps(settings.device, win::PHYSICALWIDTH);
            h = win::GetDeviceCaps(settings.device, win::PHYSICALHEIGHT);
        }
        if (w != 0 && h != 0) {
            width->SetValue(w);
            width->SetUnit(kUnitPx);
            height->SetValue(h);
            height->SetUnit(kUnitPx);
        }
    }
    if (adjustpadding->Code() == kOn && settings.device) {
        // Shifting by the negative printable offset makes page coordinates count from the sheet's
        // physical corner rather than the printable area's.
        originX_ = -win::GetDeviceCaps(settings.device, win::PHYSICALOFFSETX);
        originY_ = -win::GetDeviceCaps(settings.device, win::PHYSICALOFFSETY);
    }
    // A zero size falls back to A4, so layout never works on an empty page.
    if (width->GetValue() == 0) width->Parse("21.0cm");
    if (height->GetValue() == 0) height->Parse("29.7cm");
    ResolveLengths();
    begin_ = nullptr;
    end_ = nullptr;
    beginIndex_ = -1;
    endIndex_ = -1;
    // Only the first begin and the first end count. Later delimiters are never drawn, because both
    // the flow and the absolute passes skip delimiter types.
    for (int i = 0; i < GetItemCount(); ++i) {
        TRenderableItem* child = GetItem(i);
        // Only a delimiter has a delimiter's kind.
        if (!begin_ && child->TypeCode() == kTypePageBegin) {
            begin_ = static_cast<TPageDelimiter*>(child);
            beginIndex_ = i;
        }
        if (!end_ && child->TypeCode() == kTypePageEnd) {
            end_ = static_cast<TPageDelimiter*>(child);
            endIndex_ = i;
        }
        PrefetchChildAhead(i);
        child->Prepare();
    }
    CollectAbsoluteChildren();
}

int32_t TPage::Measure() {
    for (int i = 0; i < GetItemCount(); ++i)
        GetItem(i)->Measure();
    LoadBackgroundImage(TruncToInt(width->GetValue()), TruncToInt(height->GetValue()));
    PlaceChildrenVertically();
    contentBoxBottom_ = GetBlockContentRect().bottom;
    UpdateFlowBottom();
    // The page reports its own height, whatever the height of its content.
    return TruncToInt(height->GetValue());
}

void TPage::PassForcedFit(bool wasForcing) {
    if (wasForcing && forcedDepth_ == 0 && forcingFit_) forcedCursor_ = cursor;
}

int32_t TPage::GetTemplateIndex() {
    TDocument* document = GetDocument();
    if (!document) return 0;
    // A linear search of the document's pages; 0 also when the page is not among them.
    for (int i = 0; i < document->GetPageCount(); ++i)
        if (document->GetPage(i) == this) return i;
    return 0;
}

void TPage::UpdateFlowBottom() {
    flowBottom_ = GetBlockContentRect().bottom;
    // A relative page end takes its outer height off the content bottom. An absolute one puts the
    // bottom at its top edge less its top margin.
    if (TPageDelimiter* end = end_) {
        if (end->IsRelative())
            flowBottom_ -= end->GetOuterHeight();
        else
            flowBottom_ = TruncToInt(end->top->GetValue() - end->marginTop->GetValue());
    }
}

void TPage::RenderAbsoluteItems(TRenderPass* pass, bool upper) {
    // The lower pass skips items ordered above and the upper pass skips items ordered below, so an
    // item with any other order code is drawn in both passes.
    uint32_t skipped = upper ? kBelow : kAbove;
    for (int i : absoluteChildren_) {
        TRenderableItem* child = GetItem(i);
        if (!IsDelimiterType(child->TypeCode()) && child->verticalorder->Code() != skipped)
            child->Render(pass);
    }
}

void TPage::RenderDelimiter(TRenderPass* pass, TRenderableItem* delimiter) {
    delimiter->ResetBreakState();
    // Its room is kept free of the flow, so it is laid out against the page's content box. A
    // relative page end stands directly below the flow, at the latest where its room starts.
    if (delimiter == end_ && delimiter->IsRelative() && cursor > flowBottom_ + 1)
        cursor = flowBottom_ + 1;
    // Raised only for the duration of the delimiter's own Render.
    inDelimiter_ = true;
    delimiter->Render(pass);
    inDelimiter_ = false;
    if (delimiter == end_) UpdateFlowBottom();
}

void TPage::BeginPhysicalPage(TRenderPass* pass) {
    // Without a pass, drawing is assumed.
    bool drawing = pass ? pass->drawing : true;
    win::HDC canvas = TDocument::GetCanvas();
    if (drawing) {
        // The transform and graphics mode are saved here and restored in FinishPhysicalPage.
        // Advanced mode is needed for SetWorldTransform to take effect.
        if (originX_ != 0 || originY_ != 0) {
            win::GetWorldTransform(canvas, &savedTransform_);
            savedGraphicsMode_ = win::GetGraphicsMode(canvas);
            win::SetGraphicsMode(canvas, win::GM_ADVANCED);
            win::XFORM shift{
                1, 0, 0, 1, static_cast<float>(originX_), static_cast<float>(originY_)};
            win::SetWorldTransform(canvas, &shift);
        }
        win::RECT box = GetBoxRect();
        if (background) {
            background->DrawToDC(canvas, box.left, box.top, -1, -1, nullptr, false);
        } else {
            win::HBRUSH brush = win::CreateSolidBrush(bcgcolor->ColorRef());
            win::FillRect(canvas, &box, brush);
            win::DeleteObject(brush);
        }
        RenderAbsoluteItems(pass, false);
    }
    // Every sheet starts its flow at the top padding, after the lower absolute items; a relative
    // begin delimiter then moves the cursor down.
    cursor = TruncToInt(paddingTop->GetValue());
    if (TPageDelimiter* begin = begin_) {
        // skip is true on the first sheet, so an onbreakonly begin never appears on page 1.
        if (begin->DrawnOn(breakKind, currentPhysicalPage_ == 1)) RenderDelimiter(pass, begin);
    }
}

void TPage::FinishPhysicalPage(TRenderPass* pass, bool afterBreak) {
    bool drawing = pass ? pass->drawing : true;
    RenderAbsoluteItems(pass, true);
    if (TPageDelimiter* end = end_) {
        // skip holds unless the sheet ended at a break, so an onbreakonly end appears only on
        // sheets that are followed by another.
        if (end->DrawnOn(breakKind, !afterBreak)) RenderDelimiter(pass, end);
    }
    TDocument* document = GetDocument();
    // Saved before the transform is restored, while the canvas still holds the finished sheet.
    if (document && document->saveToFiles && drawing) SavePagePicture();
    if (drawing && (originX_ != 0 || originY_ != 0)) {
        win::HDC canvas = TDocument::GetCanvas();
        win::SetWorldTransform(canvas, &savedTransform_);
        win::SetGraphicsMode(canvas, savedGraphicsMode_);
    }
}

void TPage::SavePagePicture() {
    TDocument* document = GetDocument();
    std::optional<std::string> written = SavePhysicalPage(
        TDocument::GetCanvas(), width->GetValue(), height->GetValue(), document->saveDir,
        document->title, currentPhysicalPage_, document->pageFileFormat);
    if (written) document->AddSavedPagesFile(*written);
}

bool TPage::PageBreak(TRenderPass* pass, int current) {
    bool counting = pass && pass->counting;
    bool drawing = pass ? pass->drawing : true;
    FinishPhysicalPage(pass, true);
    // Recorded before the page number advances, so each record carries the page on which the break
    // happened.
    if (counting) {
        RecordPageBreakPoints(current);
        ++physicalPageCount_;
    }
    TDocument* document = GetDocument();
    if (!document) return false;
    // The callback may swap the canvas and file options, and those are copied back. Without a
    // callback, a drawing pass stops here, while a non-drawing pass goes on.
    if (document->pageBreakFunction) {
        TPageBreakStruct params;
        params.canvas = TDocument::GetCanvas();
        params.saveToFiles = document->saveToFiles;
        params.pageFileFormat = document->pageFileFormat;
        params.saveDir = document->saveDir;
        params.renderer = document->renderer;
        if (!document->pageBreakFunction(params)) return false;
        TDocument::Settings().canvas = params.canvas;
        document->saveToFiles = params.saveToFiles;
        document->pageFileFormat = params.pageFileFormat;
        document->saveDir = params.saveDir;
    } else if (drawing) {
        return false;
    }
    // Advances only when the break went through.
    ++currentPhysicalPage_;
    return true;
}

bool TPage::Render(TRenderPass* pass) {
    // breakState 0 means not started, 1 in progress and 2 done; a finished page draws nothing
    // more.
    if (breakState == 2) return true;
    if (breakState == 0) {
        if (pass && pass->counting) {
            breakPoints_.clear();
            breakChildren_.clear();
            physicalPageCount_ = 0;
        }
        breakState = 1;
    }
    // A first of 0 means page 1.
    currentPhysicalPage_ = (pass && pass->first != 0) ? pass->first : 1;
    // resumeChild_ is set by SeekToPage and is used only when the pass starts after page 1.
    int resume = (pass && pass->first > 1) ? resumeChild_ : -1;
    BeginPhysicalPage(pass);
    bool afterBreak = false;
    bool stopped = false;
    for (int i = 0; i < GetItemCount() && !stopped; ++i) {
        TRenderableItem* child = GetItem(i);
        if (!IsFlowChild(child)) continue;
        // The child tried again at the top of a new page; a range starting on that page resumes
        // with it in the same way.
        bool freshPage = i == resume;
        int32_t pageStart = cursor;
        while (!child->Render(pass)) {
            // The child already had a fresh sheet, and the cursor did not move past the sheet's
            // start.
            if (freshPage && cursor == pageStart && !forcingFit_) {
                // Nothing of it fits even an empty page: lay out here anyway what did not fit,
                // so the job moves on instead of starting pages for ever.
                forcingFit_ = true;
                forcedCursor_ = cursor;
                bool done = child->Render(pass);
                forcingFit_ = false;
                forcedDepth_ = 0;
                if (done) break;
            }
            // afterBreak makes the end delimiter treat the last sheet drawn as one ending at a
            // break when more pages follow. For example, 5 counted pages and a last of 3 give
            // true.
            if (pass && pass->last != 0 && currentPhysicalPage_ >= pass->last) {
                afterBreak = currentPhysicalPage_ != physicalPageCount_;
                stopped = true;
                break;
            }
            // A hard cap on sheets per page element, whatever the content.
            if (currentPhysicalPage_ >= kMaxPhysicalPages) {
                stopped = true;
                break;
            }
            // A refused break abandons the render with the page still in progress (breakState 1).
            if (!PageBreak(pass, i)) return false;
            BeginPhysicalPage(pass);
            freshPage = true;
            pageStart = cursor;
        }
    }
    FinishPhysicalPage(pass, afterBreak);
    // Counts the final sheet, which no break ended.
    if (pass && pass->counting) ++physicalPageCount_;
    breakState = 2;
    return true;
}

void TPage::RecordBreakPoints(TRenderableItem* item) {
    // Only an item in progress holds items in progress: before its next child it has finished
    // its flow children, after the first one it has not finished it has not started them.
    if (item->breakState != 1) return;
    breakPoints_.push_back({currentPhysicalPage_, breakKind, item});
    // Each record is (page, break kind, item), and the item saves its own state under the same
    // page.
    item->SaveBreakPoint(currentPhysicalPage_);
    const std::vector<int>& absolutes = item->AbsoluteChildren();
    std::size_t next = 0;
    // A negative nextChild starts at child 0. Absolute children are visited in index order between
    // the relative ones, so records follow child order.
    for (int i = std::max(0, item->nextChild); i < item->GetItemCount(); ++i) {
        TRenderableItem* child = item->GetItem(i);
        if (!child->IsRelative()) continue;
        for (; next < absolutes.size() && absolutes[next] < i; ++next)
            RecordBreakPoints(item->GetItem(absolutes[next]));
        RecordBreakPoints(child);
        // Children after the first unfinished relative one have not started, so they are not
        // recorded.
        if (child->breakState != 2) break;
    }
    for (; next < absolutes.size(); ++next)
        RecordBreakPoints(item->GetItem(absolutes[next]));
}

void TPage::RecordPageBreakPoints(int current) {
    breakPoints_.push_back({currentPhysicalPage_, breakKind, this});
    SaveBreakPoint(currentPhysicalPage_);
    breakChildren_.push_back(current);
    // The flow children before the current one are finished; after the first one from it on
    // that is not, none has started.
    int flow = current;
    // For example, with child 0 a finished flow child, child 1 absolute and child 2 in progress, a
    // current of 0 moves flow to 2.
    while (flow < GetItemCount() && (!IsFlowChild(GetItem(flow)) || GetItem(flow)->breakState == 2))
        ++flow;
    std::vector<int> visited = absoluteChildren_;
    for (int index : {beginIndex_, endIndex_, current, flow})
        if (index >= 0 && index < GetItemCount()) visited.push_back(index);
    // Sorted and deduplicated, so each child is recorded once and in child order.
    std::sort(visited.begin(), visited.end());
    visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
    bool inProgress = false;
    for (int i : visited) {
        RecordBreakPoints(GetItem(i));
        if (GetItem(i)->breakState == 1) inProgress = true;
    }
    // The page ended exactly between two children: the next one starts the next page.
    if (!inProgress && flow < GetItemCount()) {
        breakPoints_.push_back({currentPhysicalPage_, breakKind, GetItem(flow)});
        GetItem(flow)->SaveBreakPoint(currentPhysicalPage_);
    }
}

void TPage::SeekToPage(TRenderPass& pass) {
    // Clamps the range to the pages counted, so a counting pass must come first.
    if (physicalPageCount_ < pass.last) pass.last = physicalPageCount_;
    resumeChild_ = -1;
    if (pass.first == 1) {
        ResetBreakState();
        return;
    }
    // breakChildren_[k] is the flow child on which the (k+1)th break fell, which page k+2 resumes
    // with; a first of 3 reads index 1. A first of 0 wraps to a huge index and is skipped.
    if (static_cast<std::size_t>(pass.first - 2) < breakChildren_.size())
        resumeChild_ = breakChildren_[static_cast<std::size_t>(pass.first - 2)];
    TRenderableItem* remembered = nullptr;
    // Records are kept in the order of their pages.
    const int32_t page = pass.first - 1;
    auto from = std::partition_point(breakPoints_.begin(), breakPoints_.end(),
                                     [page](const TBreakPoint& r) { return r.page < page; });
    auto to = std::partition_point(from, breakPoints_.end(),
                                   [page](const TBreakPoint& r) { return r.page == page; });
    for (auto record = from; record != to; ++record) {
        breakKind = record->breakKind;
        TRenderableItem* s = record->item;
        s->RestoreBreakPoint(page);
        if (s == this) continue;
        // Restored as recorded, also when nothing of it was laid out yet: a row moved to the
        // next page is dropped there when it does not fit that page either.
        TRenderableItem* parent = s->GetParentItem();
        if (parent) {
            bool after = false;
            for (int i = 0; i < parent->GetItemCount(); ++i) {
                TRenderableItem* t = parent->GetItem(i);
                if (t == s) {
                    after = true;
                    continue;
                }
                // Siblings after the restored item start over, earlier relative ones count as
                // done, and absolute ones are reset so they are drawn again.
                if (after || !t->IsRelative())
                    t->ResetBreakState();
                else
                    t->breakState = 2;
            }
        }
        remembered = s;
    }
    // The last item restored has its children reset, so they are laid out afresh from its restored
    // state.
    if (remembered) {
        for (int i = 0; i < remembered->GetItemCount(); ++i)
            remembered->GetItem(i)->ResetBreakState();
    }
}

// --- Delimiters --------------------------------------------------------------------------------

TPageDelimiter::TPageDelimiter(TDocItem* parent, ItemType type)
    : TDocBlock(parent, type, kNoPresetClass) {
    onbreakonly = NewProperty<TConstantProperty>("onbreakonly", uint32_t{kOff});
    breaktype = NewProperty<TConstantProperty>("breaktype", uint32_t{kAll});
}

bool TPageDelimiter::DrawnOn(int32_t pageBreakKind, bool skip) const {
    // Without onbreakonly the delimiter is always drawn. With it, breaktype first filters by break
    // kind, and then skip decides.
    if (onbreakonly->Code() != kOn) return true;
    uint32_t type = breaktype->Code();
    if (type == kExplicitBreak && pageBreakKind != kExplicitBreak) return false;
    if (type == kAutomaticBreak && pageBreakKind != kAutomaticBreak) return false;
    return !skip;
}

TPageBegin::TPageBegin(TDocItem* parent) : TPageDelimiter(parent, kTypePageBegin) {}

TPageEnd::TPageEnd(TDocItem* parent) : TPageDelimiter(parent, kTypePageEnd) {}

TPageBreak::TPageBreak(TDocItem* parent) : TDocBlock(parent, kTypePageBreak, kPageBreakClass) {
    decorate = false;
}

bool TPageBreak::Render(TRenderPass*) {
    if (breakState == 2) return true;
    // Answers false once, so the page's loop breaks the page, marked as explicit. When the child
    // is tried again on the next sheet, breakState 2 answers true, so each break happens once.
    breakState = 2;
    if (TPage* page = GetPage()) page->breakKind = kExplicitBreak;
    return false;
}
