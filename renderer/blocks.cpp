/*
 * Lays out and paints blocks, the items with margin, border, padding and background around other
 * items. Measure works bottom-up: children are measured first, then the block's height grows to
 * hold its relative children and its own border and padding. Render draws as much of the block as
 * fits below the page cursor, and keeps in breakState, consumedHeight and nextChild where the next
 * page resumes; FitSlice answers the same question without drawing. AddBlock and AddContent build
 * children from numeric type codes.
 */
#include "renderer/blocks.h"

#include "picture/picture.h"
#include "renderer/contents.h"
#include "renderer/glyphs.h"
#include "renderer/markup.h"
#include "renderer/pages.h"
#include "renderer/pictures.h"
#include "renderer/shapes.h"
#include "renderer/tables.h"

using namespace folvane;

namespace {

// Preset class names handed to the base constructor by TPara and TDiv.
const std::u16string kParaClass = u"p";
const std::u16string kDivClass = u"div";

} // namespace

TDocBlock::TDocBlock(TDocItem* parent, ItemType type, const std::u16string& presetClass)
    : TRenderableItem(parent, type, presetClass) {
    margin = NewProperty<TScalarProperty>("margin", 0.0, kUnitPx);
    marginTop = NewProperty<TScalarProperty>("margin-top", 0.0, kUnitPx);
    marginLeft = NewProperty<TScalarProperty>("margin-left", 0.0, kUnitPx);
    marginBottom = NewProperty<TScalarProperty>("margin-bottom", 0.0, kUnitPx);
    marginRight = NewProperty<TScalarProperty>("margin-right", 0.0, kUnitPx);
    margincolor = NewProperty<TColorProperty>("margincolor", 255, 255, 255);
    padding = NewProperty<TScalarProperty>("padding", 0.0, kUnitPx);
    paddingTop = NewProperty<TScalarProperty>("padding-top", 0.0, kUnitPx);
    paddingLeft = NewProperty<TScalarProperty>("padding-left", 0.0, kUnitPx);
    paddingBottom = NewProperty<TScalarProperty>("padding-bottom", 0.0, kUnitPx);
    paddingRight = NewProperty<TScalarProperty>("padding-right", 0.0, kUnitPx);
    bordercolor = NewProperty<TColorProperty>("bordercolor", 0, 0, 0);
    border = NewProperty<TScalarProperty>("border", 0.0, kUnitPx);
    borderTop = NewProperty<TScalarProperty>("border-top", 0.0, kUnitPx);
    borderLeft = NewProperty<TScalarProperty>("border-left", 0.0, kUnitPx);
    borderBottom = NewProperty<TScalarProperty>("border-bottom", 0.0, kUnitPx);
    borderRight = NewProperty<TScalarProperty>("border-right", 0.0, kUnitPx);
    borderstyle = NewProperty<TConstantProperty>("borderstyle", uint32_t{kSolid});
    borderstyleLeft = NewProperty<TConstantProperty>("borderstyle-left", uint32_t{kSolid});
    borderstyleTop = NewProperty<TConstantProperty>("borderstyle-top", uint32_t{kSolid});
    borderstyleRight = NewProperty<TConstantProperty>("borderstyle-right", uint32_t{kSolid});
    borderstyleBottom = NewProperty<TConstantProperty>("borderstyle-bottom", uint32_t{kSolid});
    bcgcolor = NewProperty<TColorProperty>("bcgcolor", 255, 255, 255);
    bcgimage = NewProperty<TTextProperty>("bcgimage");
    bcgimagescaling = NewProperty<TConstantProperty>("bcgimagescaling", uint32_t{kFast});
    transparent = NewProperty<TConstantProperty>("transparent", uint32_t{kOff});

    for (TScalarProperty* side : {marginTop, marginLeft, marginBottom, marginRight})
        FollowProperty(side, margin);
    for (TScalarProperty* side : {paddingTop, paddingLeft, paddingBottom, paddingRight})
        FollowProperty(side, padding);
    for (TScalarProperty* side : {borderTop, borderLeft, borderBottom, borderRight})
        FollowProperty(side, border);
    for (TConstantProperty* side :
         {borderstyleLeft, borderstyleTop, borderstyleRight, borderstyleBottom})
        FollowProperty(side, borderstyle);

    // A block inside a block inherits background colour, transparency, border colour and border
    // styles; margins, padding and border widths are not inherited.
    if (TDocBlock* parentBlock = GetParentBlock()) {
        bcgcolor->Assign(*parentBlock->bcgcolor);
        transparent->Assign(*parentBlock->transparent);
        bordercolor->Assign(*parentBlock->bordercolor);
        borderstyle->Assign(*parentBlock->borderstyle);
        borderstyleLeft->Assign(*parentBlock->borderstyleLeft);
        borderstyleTop->Assign(*parentBlock->borderstyleTop);
        borderstyleRight->Assign(*parentBlock->borderstyleRight);
        borderstyleBottom->Assign(*parentBlock->borderstyleBottom);
    }
}

TDocBlock::~TDocBlock() = default;

std::string TDocBlock::GetTagName() const {
    return BlockTypeToTag(TypeCode());
}

// Only a parent with a block type code is cast; any other parent, or none, gives null.
TDocBlock* TDocBlock::GetParentBlock() const {
    TDocItem* parent = GetParent();
    return parent && IsBlockType(parent->TypeCode()) ? static_cast<TDocBlock*>(parent) : nullptr;
}

// The box lies outside the border: margins grow it, and borders and padding shrink it toward the
// content. A box left of 10 with a left margin of 4 gives 6.
win::RECT TDocBlock::GetMarginRect() const {
    win::RECT box = GetBoxRect();
    return {TruncToInt(box.left - marginLeft->GetValue()),
            TruncToInt(box.top - marginTop->GetValue()),
            TruncToInt(box.right + marginRight->GetValue()),
            TruncToInt(box.bottom + marginBottom->GetValue())};
}

win::RECT TDocBlock::GetBorderInnerRect() const {
    win::RECT box = GetBoxRect();
    return {TruncToInt(box.left + borderLeft->GetValue()),
            TruncToInt(box.top + borderTop->GetValue()),
            TruncToInt(box.right - borderRight->GetValue()),
            TruncToInt(box.bottom - borderBottom->GetValue())};
}

win::RECT TDocBlock::GetBlockContentRect() const {
    win::RECT inner = GetBorderInnerRect();
    return {TruncToInt(inner.left + paddingLeft->GetValue()),
            TruncToInt(inner.top + paddingTop->GetValue()),
            TruncToInt(inner.right - paddingRight->GetValue()),
            TruncToInt(inner.bottom - paddingBottom->GetValue())};
}

int32_t TDocBlock::GetOuterHeight() const {
    return InclusiveHeight(GetMarginRect());
}

int32_t TDocBlock::GetContentHeight() const {
    return InclusiveHeight(GetBlockContentRect());
}

int32_t TDocBlock::GetContentWidth() const {
    return InclusiveWidth(GetBlockContentRect());
}

int32_t TDocBlock::GetPaddingHeight() const {
    return InclusiveHeight(GetBorderInnerRect());
}

// An explicit height is only ever raised: padding 4 and 4, border 1 and 1 and relative children of
// 20 and 30 give 60, so a height of 40 becomes 60 while 100 stays. Absolute children add nothing
// and only set hasAbsoluteChildren.
int32_t TDocBlock::Measure() {
    absolute = IsAbsolute();
    double sum = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        TRenderableItem* child = GetItem(i);
        if (!child) continue;
        int32_t h = child->Measure();
        if (!child->IsRelative())
            hasAbsoluteChildren = true;
        else
            sum += h;
    }
    int32_t d = TruncToInt(paddingBottom->GetValue() + paddingTop->GetValue() +
                           borderTop->GetValue() + borderBottom->GetValue() + sum);
    if (height->GetValue() < d) height->SetValue(d);
    // Background image, vertical placement and the absolute-child list come after the height
    // update because they depend on it.
    LoadBackgroundImage(TruncToInt(width->GetValue()), TruncToInt(height->GetValue()));
    PlaceChildrenVertically();
    CollectAbsoluteChildren();
    return GetOuterHeight();
}

void TDocBlock::PlaceChildrenVertically() {
    TRenderableItem* only = nullptr;
    int relatives = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        TRenderableItem* child = GetItem(i);
        if (child && child->IsRelative()) {
            only = child;
            ++relatives;
        }
    }
    if (relatives == 1) {
        if (only->valign->Code() == kTop) {
            only->valignOffset = 0;
            return;
        }
        // Alignment applies only with exactly one relative child. The spare room below it goes
        // above it, whole for bottom and half for middle: content height 100 and a child of 41
        // leave 59, giving 59 or 29. With no spare room the offset stays as it was.
        int32_t r = GetContentHeight() - only->GetOuterHeight();
        if (r < 1) return;
        only->valignOffset = only->valign->Code() == kMiddle ? (r >> 1) : r;
    }
    // A negative top of a bouncing absolute child counts from the block's bottom: height 200 and
    // top -30 give 170.
    for (int i = 0; i < GetItemCount(); ++i) {
        TRenderableItem* child = GetItem(i);
        if (child && !child->IsRelative() && child->negativecoordinatesmode->Code() == kBouncing &&
            child->top->GetValue() < 0)
            child->top->SetValue(TruncToInt(height->GetValue()) + child->top->GetValue());
    }
}

int32_t TDocBlock::FitHeight(int32_t top, int32_t limit) {
    return FitSlice(top, limit).height;
}

// Nothing fits when limit lies above top. The whole rest fits when the rows from top to limit
// inclusive cover it. Otherwise an unbreakable block yields nothing and moves whole to a later
// page.
TDocBlock::TSlice TDocBlock::FitSlice(int32_t top, int32_t limit) {
    int32_t rem = GetRemainingHeight();
    if (limit < top) return {0, rem};
    if (limit - top + 1 >= rem) return {rem, 0};
    if (!IsBreakable()) return {0, rem};
    TPage* page = GetPage();
    int32_t bottom = page ? page->GetContentBottom() : limit;
    // Top decorations not yet consumed by earlier slices, clamped at zero once consumedHeight
    // passes them.
    int32_t used =
        TruncToInt(marginTop->GetValue() + borderTop->GetValue() + paddingTop->GetValue()) -
        consumedHeight;
    if (used < 0) used = 0;
    int32_t pos = std::min(top + used, limit);
    // Resumes at nextChild and stops in the first child that does not fit whole, so the slice ends
    // inside that child. Children are fitted against the page's content bottom when there is a
    // page.
    for (int i = nextChild; i < GetItemCount(); ++i) {
        TRenderableItem* child = GetItem(i);
        // A child left out for being taller than any page takes no room.
        if (!child->IsRelative() || child->breakState == 2) continue;
        int32_t v = child->FitHeight(pos, bottom);
        pos += v;
        used += v;
        if (v < child->GetOuterHeight()) return {used, rem - used};
    }
    // Everything the block still lays out fits but for what of its bottom falls below the limit.
    // The remaining height would also count children left out, or laid out whole by a forced
    // fit, which no later slice lays out.
    const int32_t whole = TruncToInt(marginBottom->GetValue() + borderBottom->GetValue() +
                                     paddingBottom->GetValue() + used);
    // Cuts at limit: top 100 and limit 199 give 100 rows. With 95 used and 10 of bottom
    // decorations the whole is 105, so 100 fit and 5 come after.
    const int32_t fits = limit + 1 < top + whole ? limit - top + 1 : whole;
    return {fits, whole - fits};
}

void TDocBlock::RenderAbsoluteChildren(TRenderPass* pass, const win::RECT& r, bool below) {
    // The pass below the flow skips children marked kAbove, and the pass above skips those marked
    // kBelow. The clip is set only when Measure found an absolute child.
    if (hasAbsoluteChildren) BeginClip(r);
    uint32_t skipped = below ? kAbove : kBelow;
    for (int i : absoluteChildren_) {
        TRenderableItem* child = GetItem(i);
        if (child->verticalorder->Code() != skipped) child->Render(pass);
    }
    if (hasAbsoluteChildren) EndClip();
}

// Answers true when nothing of the block is left for a later page, and false when it must go on,
// or was left out. breakState 0 starts the block, 1 marks it under way, and 2 marks it done or
// left out.
bool TDocBlock::Render(TRenderPass* pass) {
    if (breakState == 2) return true;
    if (breakState == 0) {
        breakState = 1;
        nextChild = 0;
        // An item that repeats on every page starts whole again on each.
        consumedHeight = 0;
    }
    TPage* page = GetPage();
    if (!page) return true;
    page->breakKind = kAutomaticBreak;
    // A forced fit is taken whole by an unbreakable block; a breakable one lays out what fits and
    // hands it on to the first child that does not.
    bool forcing = page->ForcingFit();
    bool forced = forcing && (!IsBreakable() || page->InForcedItem());
    // An unbreakable block taller than a page is left out unless forced; breakState 2 makes later
    // calls and FitSlice pass over it.
    if (!IsBreakable() && IsTooTallForPage() && !forced) {
        breakState = 2;
        return false;
    }
    TPage::ForcedItem forcedItem(page, forced);
    bool draw = pass ? pass->drawing : true;
    TRenderableItem* parent = GetParentItem();
    bool relative = IsRelative();
    // In the flow, the border box starts below the top margin, at the cursor plus the align
    // offset. An absolute block's parent-relative top is made page-relative here and turned back
    // afterwards.
    if (relative) {
        page->cursor += valignOffset;
        top->SetValue(page->cursor + marginTop->GetValue());
    } else if (parent) {
        top->SetValue(top->GetValue() + parent->top->GetValue());
    }
    int32_t cursor = page->cursor;
    int32_t contentBottom = page->GetContentBottom();
    int32_t a = GetRemainingHeight();
    // What the block still lays out below this slice, on later pages.
    int64_t after = 0;
    bool fitted = false;
    int32_t head = std::max(
        0, TruncToInt(marginTop->GetValue() + borderTop->GetValue() + paddingTop->GetValue()) -
               consumedHeight);
    int32_t topMargin = std::max(0, TruncToInt(marginTop->GetValue()) - consumedHeight);
    // A block in the flow that does not fit is cut. An unbreakable one returns false to go whole
    // to the next page. A breakable one with children and height takes FitSlice's slice, and any
    // other fills the room left.
    if (contentBottom - cursor + 1 < a && !absolute && !forced) {
        if (!IsBreakable()) return false;
        if (GetItemCount() > 0 && height->GetValue() != 0) {
            const TSlice slice = FitSlice(cursor, contentBottom);
            a = slice.height;
            after = slice.after;
            fitted = true;
        } else {
            a = std::max(0, contentBottom - cursor);
            // No room at all on an empty page: the block is laid out whole after all.
            if (a == 0 && forcing) a = GetRemainingHeight();
        }
    }
    if (!fitted) after = static_cast<int64_t>(GetOuterHeight()) - consumedHeight - a;
    // The part of the bottom margin inside this slice.
    int32_t mb = TruncToInt(marginBottom->GetValue());
    // Bottom-margin rows inside this slice: a margin of 10 with 4 rows after leaves 6 here, and
    // with 15 after, none.
    int32_t tail = (after < 0 || mb < after) ? 0 : TruncToInt(marginBottom->GetValue() - after);

    win::RECT r = GetBoxRect();
    // Cursor 100, topMargin 5, a 50 and tail 6 paint rows 105 to 143.
    if (relative) {
        r.top = cursor + topMargin;
        r.bottom = cursor + a - tail - 1;
    }
    if (a > 0 && draw) {
        BeginRotation();
        win::RECT painted = GetBoxRect();
        if (relative) {
            painted.top = r.top;
            painted.bottom = r.bottom;
        }
        PaintDecoration(a, painted);
        EndRotation();
    }
    // Counted before the children render, so the next slice's head and topMargin see these rows as
    // used.
    consumedHeight += a;
    int32_t end = cursor + a;
    if (draw) RenderAbsoluteChildren(pass, r, true);
    // A childless block with height left just moves the cursor past its slice and goes on to the
    // next page.
    if (GetRemainingHeight() > 0 && GetItemCount() == 0) {
        page->cursor = cursor + a;
        return false;
    }
    // Children start at the content top. For an absolute block that is its own top plus border and
    // padding. In the flow it is the cursor plus the unused head, capped at the content bottom.
    if (!relative)
        page->cursor = TruncToInt(top->GetValue() + borderTop->GetValue() + paddingTop->GetValue());
    else
        page->cursor = std::min(cursor + head, contentBottom);
    page->PassForcedFit(forcing && !forced);
    // nextChild keeps the child under way so the next page resumes there; absolute children are
    // drawn by RenderAbsoluteChildren instead.
    for (int i = nextChild; i < GetItemCount(); ++i) {
        nextChild = i;
        TRenderableItem* child = GetItem(i);
        if (!child->IsRelative()) continue;
        if (!child->Render(pass)) {
            if (!relative && parent) top->SetValue(top->GetValue() - parent->top->GetValue());
            return false;
        }
    }
    if (draw) RenderAbsoluteChildren(pass, r, false);
    // The cursor passes the bottom decorations but never stays above the end of this slice.
    if (relative) {
        page->cursor = TruncToInt(marginBottom->GetValue() + borderBottom->GetValue() +
                                  paddingBottom->GetValue() + page->cursor);
        if (page->cursor < end) page->cursor = end;
    } else if (parent) {
        top->SetValue(top->GetValue() - parent->top->GetValue());
    }
    // A block that repeats on every page goes back to state 0 and starts afresh on the next.
    breakState = RepeatsOnEveryPage() ? 0 : 2;
    return true;
}

// Codes 7, 8, 10, 15, 16 and 17 make a paragraph, div, table, page begin, page end and page break,
// each with this block as parent; AppendChild's result is answered.
TRenderableItem* TDocBlock::AddBlock(int32_t type) {
    std::unique_ptr<TRenderableItem> child;
    switch (type) {
    case 7:
        child = std::make_unique<TPara>(this);
        break;
    case 8:
        child = std::make_unique<TDiv>(this);
        break;
    case 10:
        child = std::make_unique<TTable>(this);
        break;
    case 15:
        child = std::make_unique<TPageBegin>(this);
        break;
    case 16:
        child = std::make_unique<TPageEnd>(this);
        break;
    case 17:
        child = std::make_unique<TPageBreak>(this);
        break;
    // A page template below the flow would start pages inside pages; rows are made only by
    // their table and cells only by their row.
    default:
        return nullptr;
    }
    return AppendChild(std::move(child));
}

// Codes 9 and 18 to 23 make a text field, text, image, rectangle, ellipse, line and glyph; other
// codes add nothing.
TRenderableItem* TDocBlock::AddContent(int32_t type) {
    std::unique_ptr<TRenderableItem> child;
    switch (type) {
    case 9:
        child = std::make_unique<TTextField>(this);
        break;
    case 18:
        child = std::make_unique<TText>(this);
        break;
    case 19:
        child = std::make_unique<TImg>(this);
        break;
    case 20:
        child = std::make_unique<TRect>(this);
        break;
    case 21:
        child = std::make_unique<TEllipse>(this);
        break;
    case 22:
        child = std::make_unique<TLine>(this);
        break;
    case 23:
        child = std::make_unique<TGlyph>(this);
        break;
    default:
        return nullptr;
    }
    return AppendChild(std::move(child));
}

// A paragraph differs from a div by its default bottom margin of 0.5ln.
TPara::TPara(TDocItem* parent) : TDocBlock(parent, kTypePara, kParaClass) {
    marginBottom->Parse("0.5ln");
}

TDiv::TDiv(TDocItem* parent) : TDocBlock(parent, kTypeDiv, kDivClass) {}
