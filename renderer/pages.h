// Page templates and page delimiters. A template describes the paper and holds the flowing
// content; it produces as many physical pages as the content needs, calls the page-break
// function between them, and records where each page starts so that a range can be drawn alone.
#pragma once

#include "renderer/blocks.h"

#include <vector>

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

    int32_t GetContentBottom();
    void SetCursor(int32_t y) { cursor = y; }
    void FinishPhysicalPage(TRenderPass* pass, bool afterBreak);
    void BeginPhysicalPage(TRenderPass* pass);
    int32_t GetTemplateIndex();
    TRenderableItem* FindPageBegin() const;
    TRenderableItem* FindPageEnd() const;
    bool PageBreak(TRenderPass* pass);
    void RecordBreakPoints(TRenderableItem* item);
    void SeekToPage(TRenderPass& pass);

    int32_t PhysicalPageCount() const { return physicalPageCount_; }
    int32_t CurrentPhysicalPage() const { return currentPhysicalPage_; }
    // Set while an item that found no room on an empty page is laid out anyway.
    bool ForcingFit() const { return forcingFit_; }
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }

    TConstantProperty* autodimensions;
    TConstantProperty* adjustpadding;

    int32_t cursor = 0;
    int32_t breakKind = folvane::kNone;

private:
    bool IsDelimiter(const TRenderableItem* item) const;
    void RenderAbsoluteItems(TRenderPass* pass, bool upper);
    void SavePagePicture();

    int32_t physicalPageCount_ = 0;
    int32_t currentPhysicalPage_ = 0;
    std::vector<TBreakPoint> breakPoints_;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    win::XFORM savedTransform_{};
    int savedGraphicsMode_ = 0;
    bool forcingFit_ = false;
};

class TPageDelimiter : public TDocBlock {
public:
    explicit TPageDelimiter(TDocItem* parent);
    bool RepeatsOnEveryPage() const override { return true; }
    // Whether the delimiter is drawn on a page with the given break kind; `skip` says that the
    // page position excludes it (first page for a begin, last page for an end).
    bool DrawnOn(int32_t pageBreakKind, bool skip) const;

    TConstantProperty* onbreakonly;
    TConstantProperty* breaktype;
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
