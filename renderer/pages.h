// Page templates and page delimiters. A template describes the paper and holds the flowing
// content; it produces as many physical pages as the content needs, calls the page-break
// function between them, and records where each page starts so that a range can be drawn alone.
#pragma once

#include "renderer/blocks.h"

#include <vector>

class TPageDelimiter;

class TPage : public TDocBlock {
public:
    // No job lays out more physical pages than this per template.
    static constexpr int32_t kMaxPhysicalPages = 10000;

    struct TBreakPoint {
        int32_t page;
        int32_t breakKind;
        TRenderableItem* item; // not owned
    };

    explicit TPage(TDocItem* parent);

    void Prepare() override;
    int32_t Measure() override;
    bool Render(TRenderPass* pass) override;

    // The lowest row of the flow area; while a delimiter is laid out, of the page's content box.
    int32_t GetContentBottom() const { return inDelimiter_ ? contentBoxBottom_ : flowBottom_; }
    void SetCursor(int32_t y) { cursor = y; }
    void FinishPhysicalPage(TRenderPass* pass, bool afterBreak);
    void BeginPhysicalPage(TRenderPass* pass);
    int32_t GetTemplateIndex();
    // Ends the physical page at the flow child `current` and starts the next one.
    bool PageBreak(TRenderPass* pass, int current);
    void RecordBreakPoints(TRenderableItem* item);
    void SeekToPage(TRenderPass& pass);

    int32_t PhysicalPageCount() const { return physicalPageCount_; }
    int32_t CurrentPhysicalPage() const { return currentPhysicalPage_; }
    // Set while an item that found no room on an empty page is laid out anyway: from the start
    // of the retry until something moves the cursor, and throughout the item that takes it whole.
    bool ForcingFit() const { return forcedDepth_ > 0 || (forcingFit_ && cursor == forcedCursor_); }
    // Whether an item taking the forced fit whole is being laid out.
    bool InForcedItem() const { return forcedDepth_ > 0; }
    // An item that takes the forced fit whole holds it for everything inside it while it is laid
    // out; once it is done the fit is used up.
    class ForcedItem {
    public:
        ForcedItem(TPage* page, bool taken) : page_(taken ? page : nullptr) {
            if (page_) ++page_->forcedDepth_;
        }
        ~ForcedItem() {
            if (page_ && --page_->forcedDepth_ == 0) page_->forcingFit_ = false;
        }
        ForcedItem(const ForcedItem&) = delete;
        ForcedItem& operator=(const ForcedItem&) = delete;

    private:
        TPage* page_;
    };
    // A block that moved the cursor by its own top hands a forced fit still unused on to its
    // children.
    void PassForcedFit(bool wasForcing);
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }

    TConstantProperty* autodimensions;
    TConstantProperty* adjustpadding;

    int32_t cursor = 0;
    int32_t breakKind = folvane::kNone;

private:
    bool IsFlowChild(const TRenderableItem* item) const;
    void RenderAbsoluteItems(TRenderPass* pass, bool upper);
    // Lays out a delimiter afresh: it repeats whole on every page that has it.
    void RenderDelimiter(TRenderPass* pass, TRenderableItem* delimiter);
    // The flow bottom as the page end leaves it; kept, since every item asks for it.
    void UpdateFlowBottom();
    // Records the items in progress below the flow child `current` of the page, at a break.
    void RecordPageBreakPoints(int current);
    void SavePagePicture();

    int32_t physicalPageCount_ = 0;
    int32_t currentPhysicalPage_ = 0;
    std::vector<TBreakPoint> breakPoints_;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    win::XFORM savedTransform_{};
    int savedGraphicsMode_ = 0;
    bool forcingFit_ = false;
    int32_t forcedCursor_ = 0;
    int forcedDepth_ = 0;

    TPageDelimiter* begin_ = nullptr; // the first page begin, not owned
    TPageDelimiter* end_ = nullptr;   // the first page end, not owned
    int beginIndex_ = -1;
    int endIndex_ = -1;
    bool inDelimiter_ = false;
    int32_t flowBottom_ = 0;
    int32_t contentBoxBottom_ = 0;
    // For every counted page break, the flow child that was tried again on the next page.
    std::vector<int> breakChildren_;
    // The flow child a range resumes with, tried again as after its break; -1 for none.
    int resumeChild_ = -1;
};

// Only a page begin or a page end is one, so that the kind of an item tells that it is one.
class TPageDelimiter : public TDocBlock {
public:
    bool RepeatsOnEveryPage() const override { return true; }
    // Whether the delimiter is drawn on a page with the given break kind; `skip` says that the
    // page position excludes it (first page for a begin, last page for an end).
    bool DrawnOn(int32_t pageBreakKind, bool skip) const;

    TConstantProperty* onbreakonly;
    TConstantProperty* breaktype;

protected:
    // A delimiter names no style class of its own.
    TPageDelimiter(TDocItem* parent, folvane::ItemType type);
};

class TPageBegin : public TPageDelimiter {
public:
    explicit TPageBegin(TDocItem* parent);
};

class TPageEnd : public TPageDelimiter {
public:
    explicit TPageEnd(TDocItem* parent);
};

class TPageBreak : public TDocBlock {
public:
    explicit TPageBreak(TDocItem* parent);
    bool Render(TRenderPass* pass) override;
};
