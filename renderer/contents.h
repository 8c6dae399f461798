// Content items, the leaves of the tree, and the two text items: a text wrapped into lines that
// fit its box and continue on the next page, and a text field filled with a date, a time, the
// page number or the page count.
#pragma once

#include "renderer/items.h"

#include <string>
#include <vector>

class TDocContent : public TRenderableItem {
public:
    TDocContent(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass)
        : TRenderableItem(parent, type, presetClass) {}

    std::string GetTagName() const override;
    win::RECT GetOuterRect() const override { return GetBoxRect(); }
    win::RECT GetContentRect() const override { return GetBoxRect(); }
    int32_t GetOuterHeight() const override;
    int32_t GetContentHeight() const override { return GetOuterHeight(); }
    int32_t GetContentWidth() const override;
    int32_t GetPaddingHeight() const override { return GetOuterHeight(); }
    bool Render(TRenderPass* pass) override;
    int32_t Measure() override;
    int32_t FitHeight(int32_t top, int32_t limit) override;

    // Lays out (and, in a drawing pass, draws) the part that fits; `out` is the height used.
    virtual bool Draw(TRenderPass* pass, int32_t& out, bool measureOnly) = 0;

protected:
    // The flow cursor of the item's page; a stand-in for an item outside any page.
    int32_t& Cursor();
    // Moves the flow cursor down by `by`, saturated so that a position never overflows.
    void AdvanceCursor(int64_t by);
    // Page coordinates for an absolute item while it is drawn, and back afterwards.
    void EnterParentSpace(bool measureOnly);
    void LeaveParentSpace(bool measureOnly);

private:
    int32_t detachedCursor_ = 0;
};

class TText : public TDocContent {
public:
    explicit TText(TDocItem* parent);

    void ReadXML(const XMLElement* element) override;
    bool Draw(TRenderPass* pass, int32_t& out, bool measureOnly) override;
    int32_t FitHeight(int32_t top, int32_t limit) override;
    void ResetBreakState() override;
    void SaveBreakPoint(int32_t page) override;
    bool RestoreBreakPoint(int32_t page) override;

    const std::u16string& Text() const { return text_; }
    void SetText(std::u16string text) { text_ = std::move(text); }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::u16string& Line(int index) const { return lines_[static_cast<std::size_t>(index)]; }

protected:
    // For a kind of text of its own.
    TText(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass);
    virtual void UpdateText() {}
    std::u16string text_;
    bool rewrap_ = false;

private:
    void Wrap(const win::RECT& rect);
    int32_t lastDrawnLine_ = -1;
    std::vector<std::u16string> lines_;
};

class TTextField : public TText {
public:
    explicit TTextField(TDocItem* parent);
    std::u16string GetText();

    TConstantProperty* filltype;
    TTextProperty* fillpattern;

protected:
    void UpdateText() override;
};
