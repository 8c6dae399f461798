#include "renderer/pages.h"

#include "picture/picture.h"
#include "platform/gdi.h"
#include "renderer/page_files.h"

#include <optional>

using namespace folvane;

TPage::TPage(TDocItem* parent) : TDocBlock(parent) {
    typeCode_ = 5;
    className->SetText(u"page");
    width->Parse("21cm");
    height->Parse("29.7cm");
    padding->Parse("2.5cm");
    autodimensions = NewProperty<TConstantProperty>("autodimensions", uint32_t{kOff});
    adjustpadding = NewProperty<TConstantProperty>("adjustpadding", uint32_t{kOff});
}

bool TPage::IsDelimiter(const TRenderableItem* item) const {
    return dynamic_cast<const TPageDelimiter*>(item) != nullptr;
}

void TPage::Prepare() {
    originX_ = 0;
    originY_ = 0;
    textHeight_ = 0;
    const TRenderSettings& settings = TDocument::Settings();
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
        originX_ = -win::GetDeviceCaps(settings.device, win::PHYSICALOFFSETX);
        originY_ = -win::GetDeviceCaps(settings.device, win::PHYSICALOFFSETY);
    }
    if (width->GetValue() == 0) width->Parse("21.0cm");
    if (height->GetValue() == 0) height->Parse("29.7cm");
    ResolveLengths();
    for (int i = 0; i < GetItemCount(); ++i)
        if (TRenderableItem* child = GetItem(i)) child->Prepare();
}

int32_t TPage::Measure() {
    for (int i = 0; i < GetItemCount(); ++i)
        if (TRenderableItem* child = GetItem(i)) child->Measure();
    LoadBackgroundImage(TruncToInt(width->GetValue()), TruncToInt(height->GetValue()));
    PlaceChildrenVertically();
    return TruncToInt(height->GetValue());
}

TRenderableItem* TPage::FindPageBegin() const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (auto* begin = dynamic_cast<TPageBegin*>(GetItem(i))) return begin;
    return nullptr;
}

TRenderableItem* TPage::FindPageEnd() const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (auto* end = dynamic_cast<TPageEnd*>(GetItem(i))) return end;
    return nullptr;
}

int32_t TPage::GetTemplateIndex() {
    TDocument* document = GetDocument();
    if (!document) return 0;
    for (int i = 0; i < document->GetPageCount(); ++i)
        if (document->GetPage(i) == this) return i;
    return 0;
}

int32_t TPage::GetContentBottom() {
    int32_t bottom = GetBlockContentRect().bottom;
    if (auto* end = dynamic_cast<TPageEnd*>(FindPageEnd())) {
        if (end->IsRelative())
            bottom -= end->GetOuterHeight();
        else
            bottom = TruncToInt(end->top->GetValue() - end->marginTop->GetValue());
    }
    return bottom;
}

void TPage::RenderAbsoluteItems(TRenderPass* pass, bool upper) {
    uint32_t skipped = upper ? kBelow : kAbove;
    for (int i = 0; i < GetItemCount(); ++i) {
        TRenderableItem* child = GetItem(i);
        if (child && !IsDelimiter(child) && !child->IsRelative() &&
            child->verticalorder->Code() != skipped)
            child->Render(pass);
    }
}

void TPage::BeginPhysicalPage(TRenderPass* pass) {
    bool drawing = pass ? pass->drawing : true;
    win::HDC canvas = TDocument::GetCanvas();
    if (drawing) {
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
    cursor = TruncToInt(paddingTop->GetValue());
    if (auto* begin = dynamic_cast<TPageDelimiter*>(FindPageBegin())) {
        if (begin->DrawnOn(breakKind, currentPhysicalPage_ == 1)) begin->Render(pass);
    }
}

void TPage::FinishPhysicalPage(TRenderPass* pass, bool afterBreak) {
    bool drawing = pass ? pass->drawing : true;
    RenderAbsoluteItems(pass, true);
    if (auto* end = dynamic_cast<TPageDelimiter*>(FindPageEnd())) {
        if (end->DrawnOn(breakKind, !afterBreak)) end->Render(pass);
    }
    TDocument* document = GetDocument();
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

bool TPage::PageBreak(TRenderPass* pass) {
    bool counting = pass && pass->counting;
    bool drawing = pass ? pass->drawing : true;
    FinishPhysicalPage(pass, true);
    if (counting) {
        RecordBreakPoints(this);
        ++physicalPageCount_;
    }
    TDocument* document = GetDocument();
    if (!document) return false;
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
    ++currentPhysicalPage_;
    return true;
}

bool TPage::Render(TRenderPass* pass) {
    if (breakState == 2) return true;
    if (breakState == 0) {
        if (pass && pass->counting) {
            breakPoints_.clear();
            physicalPageCount_ = 0;
        }
        breakState = 1;
    }
    currentPhysicalPage_ = (pass && pass->first != 0) ? pass->first : 1;
    BeginPhysicalPage(pass);
    bool afterBreak = false;
    bool stopped = false;
    for (int i = 0; i < GetItemCount() && !stopped; ++i) {
        TRenderableItem* child = GetItem(i);
        if (!child || IsDelimiter(child) || !child->IsRelative()) continue;
        bool freshPage = false; // the child is tried again at the top of a new page
        int32_t pageStart = cursor;
        while (!child->Render(pass)) {
            if (freshPage && cursor == pageStart && !forcingFit_) {
                // Nothing of it fits even an empty page: lay it out here anyway, so the job
                // moves on instead of starting pages for ever.
                forcingFit_ = true;
                bool done = child->Render(pass);
                forcingFit_ = false;
                if (done) break;
            }
            if (pass && pass->last != 0 && currentPhysicalPage_ >= pass->last) {
                afterBreak = currentPhysicalPage_ != physicalPageCount_;
                stopped = true;
                break;
            }
            if (currentPhysicalPage_ >= kMaxPhysicalPages) {
                stopped = true;
                break;
            }
            if (!PageBreak(pass)) return false;
            BeginPhysicalPage(pass);
            freshPage = true;
            pageStart = cursor;
        }
    }
    FinishPhysicalPage(pass, afterBreak);
    if (pass && pass->counting) ++physicalPageCount_;
    breakState = 2;
    return true;
}

void TPage::RecordBreakPoints(TRenderableItem* item) {
    if (item->breakState == 1) {
        breakPoints_.push_back({currentPhysicalPage_, breakKind, item});
        item->SaveBreakPoint(currentPhysicalPage_);
    }
    int inProgress = 0;
    for (int i = 0; i < item->GetItemCount(); ++i) {
        TRenderableItem* child = item->GetItem(i);
        if (!child) continue;
        RecordBreakPoints(child);
        if (child->breakState == 1) ++inProgress;
    }
    if (item == this && inProgress == 0) {
        for (int i = 0; i < GetItemCount(); ++i) {
            TRenderableItem* child = GetItem(i);
            if (child && child->breakState != 2 && child->IsRelative() && !IsDelimiter(child)) {
                breakPoints_.push_back({currentPhysicalPage_, breakKind, child});
                child->SaveBreakPoint(currentPhysicalPage_);
                break;
            }
        }
    }
}

void TPage::SeekToPage(TRenderPass& pass) {
    if (physicalPageCount_ < pass.last) pass.last = physicalPageCount_;
    if (pass.first == 1) {
        ResetBreakState();
        return;
    }
    TRenderableItem* remembered = nullptr;
    for (const TBreakPoint& record : breakPoints_) {
        if (record.page + 1 != pass.first) continue;
        breakKind = record.breakKind;
        TRenderableItem* s = record.item;
        s->RestoreBreakPoint(record.page);
        if (s == this) continue;
        if (s->consumedHeight == 0) s->ResetBreakState();
        TRenderableItem* parent = s->GetParentItem();
        if (parent) {
            bool after = false;
            for (int i = 0; i < parent->GetItemCount(); ++i) {
                TRenderableItem* t = parent->GetItem(i);
                if (!t) continue;
                if (t == s) {
                    after = true;
                    continue;
                }
                if (after || !t->IsRelative())
                    t->ResetBreakState();
                else
                    t->breakState = 2;
            }
        }
        remembered = s;
    }
    if (remembered) {
        for (int i = 0; i < remembered->GetItemCount(); ++i)
            if (TRenderableItem* child = remembered->GetItem(i)) child->ResetBreakState();
    }
}

// --- Delimiters --------------------------------------------------------------------------------

TPageDelimiter::TPageDelimiter(TDocItem* parent) : TDocBlock(parent) {
    className->SetText(u"");
    onbreakonly = NewProperty<TConstantProperty>("onbreakonly", uint32_t{kOff});
    breaktype = NewProperty<TConstantProperty>("breaktype", uint32_t{kAll});
}

bool TPageDelimiter::DrawnOn(int32_t pageBreakKind, bool skip) const {
    if (onbreakonly->Code() != kOn) return true;
    uint32_t type = breaktype->Code();
    if (type == kExplicitBreak && pageBreakKind != kExplicitBreak) return false;
    if (type == kAutomaticBreak && pageBreakKind != kAutomaticBreak) return false;
    return !skip;
}

TPageBegin::TPageBegin(TDocItem* parent) : TPageDelimiter(parent) {
    typeCode_ = 15;
}

TPageEnd::TPageEnd(TDocItem* parent) : TPageDelimiter(parent) {
    typeCode_ = 16;
}

TPageBreak::TPageBreak(TDocItem* parent) : TDocBlock(parent) {
    typeCode_ = 17;
    className->SetText(u"pagebreak");
    decorate = false;
}

bool TPageBreak::Render(TRenderPass*) {
    if (breakState == 2) return true;
    breakState = 2;
    if (TPage* page = GetPage()) page->breakKind = kExplicitBreak;
    return false;
}
