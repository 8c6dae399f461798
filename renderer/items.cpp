/*
 * Builds and lays out the base of every renderable item. The constructor registers each property
 * with its default, then copies the font and text settings of a renderable parent. ReadXML reads
 * attributes through a read plan cached per item type, and applies the document's style class
 * between the class name and the other attributes, so the element's own attributes override the
 * class and the class overrides what was inherited. SelectFont and ReleaseFont count their calls
 * so that nested pairs share one GDI font. Prepare resolves lengths to pixels, restores the given
 * box and places the item before its children, and per-page break records let pagination save and
 * resume each item's progress.
 */
#include "renderer/items.h"

#include "picture/context_bitmap.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "renderer/pages.h"
#include "xml/element.h"

#include <cmath>
#include <utility>

using namespace folvane;

// Any keyword not listed here, including kSolid and unknown codes, gives a solid pen.
int PenStyleOf(uint32_t keyword) {
    switch (keyword) {
    case kDash:
        return win::PS_DASH;
    case kDot:
        return win::PS_DOT;
    case kDashDot:
        return win::PS_DASHDOT;
    case kDashDotDot:
        return win::PS_DASHDOTDOT;
    default:
        return win::PS_SOLID;
    }
}

// Properties are registered in a fixed order, which fixes their indexes; ReadXML's cached plans
// store those indexes and reuse them for every element of a type, so every item of a type must
// register the same properties in the same order.
TRenderableItem::TRenderableItem(TDocItem* parent, ItemType type, const std::u16string& presetClass)
    : TDocItem(parent, type) {
    className = NewProperty<TTextProperty>("class", presetClass.empty() ? TSharedText()
                                                                        : LastingText(presetClass));
    name = NewProperty<TTextProperty>("name");
    textalign = NewProperty<TConstantProperty>("textalign", uint32_t{kLeft});
    textvalign = NewProperty<TConstantProperty>("textvalign", uint32_t{kTop});
    // Static, so the text handed to LastingText lives as long as the program.
    static const std::u16string kDefaultFace = u"Arial";
    fontface = NewProperty<TTextProperty>("fontface", LastingText(kDefaultFace));
    fontcolor = NewProperty<TColorProperty>("fontcolor", 0, 0, 0);
    fontsize = NewProperty<TScalarProperty>("fontsize", 10.0, kUnitPt);
    fontbold = NewProperty<TConstantProperty>("fontbold", uint32_t{kOff});
    fontitalic = NewProperty<TConstantProperty>("fontitalic", uint32_t{kOff});
    fontunderline = NewProperty<TConstantProperty>("fontunderline", uint32_t{kOff});
    // Width defaults to the whole parent and height to zero; Prepare also turns a width of zero
    // back into 100%.
    height = NewProperty<TScalarProperty>("height", 0.0, kUnitPx);
    width = NewProperty<TScalarProperty>("width", 100.0, kUnitPercent);
    valign = NewProperty<TConstantProperty>("valign", uint32_t{kTop});
    align = NewProperty<TConstantProperty>("align", uint32_t{kLeft});
    breakable = NewProperty<TConstantProperty>("breakable", uint32_t{kOn});
    left = NewProperty<TScalarProperty>("left", 0.0, kUnitPx);
    top = NewProperty<TScalarProperty>("top", 0.0, kUnitPx);
    negativecoordinatesmode =
        NewProperty<TConstantProperty>("negativecoordinatesmode", uint32_t{kBouncing});
    interln = NewProperty<TScalarProperty>("interln", 100.0, kUnitPercent);
    rotation = NewProperty<TAngleProperty>("rotation", 0.0L, kUnitDeg);
    position = NewProperty<TConstantProperty>("position", uint32_t{kRelative});
    verticalorder = NewProperty<TConstantProperty>("verticalorder", uint32_t{kAbove});
    pencolor = NewProperty<TColorProperty>("pencolor", 0, 0, 0);
    pensize = NewProperty<TScalarProperty>("pensize", 1.0, kUnitPx);
    penstyle = NewProperty<TConstantProperty>("penstyle", uint32_t{kSolid});

    // Only font, text alignment, line spacing and the negative-coordinates mode are inherited;
    // box, pen, position and alignment keep their own defaults. The copy is taken at construction,
    // so the parent's attributes must already be read by then, and a style class and the element's
    // attributes may override it afterwards.
    if (TRenderableItem* parentItem = GetParentItem()) {
        fontface->Assign(*parentItem->fontface);
        fontsize->Assign(*parentItem->fontsize);
        fontcolor->Assign(*parentItem->fontcolor);
        fontbold->Assign(*parentItem->fontbold);
        fontunderline->Assign(*parentItem->fontunderline);
        fontitalic->Assign(*parentItem->fontitalic);
        textalign->Assign(*parentItem->textalign);
        textvalign->Assign(*parentItem->textvalign);
        interln->Assign(*parentItem->interln);
        negativecoordinatesmode->Assign(*parentItem->negativecoordinatesmode);
    }
}

// The object the font displaced is put back into the canvas the font was selected into before the
// font is deleted, because a GDI object should not be deleted while it is selected.
TRenderableItem::~TRenderableItem() {
    if (font_) {
        if (previousObject_) win::SelectObject(fontCanvas_, previousObject_);
        win::DeleteObject(font_);
    }
    if (savedClip) win::DeleteObject(savedClip);
}

namespace {

// Which property of an item reads which attribute of its element, in the order they read them.
// The elements of a template repeat the same attribute names by the thousand (every letter, every
// mark), so the look-ups are made once for each kind of item and list of names. A plan outlives
// the document that made it, so it keeps names and positions only.
struct TReadPlan {
    // -1 matches no item's property count, so the first element of each type always builds its
    // plan.
    int32_t propertyCount = -1;
    TAttributeNames names;
    // -1 when the element has no class attribute.
    int classAttribute = -1;
    std::vector<std::pair<int, int>> reads; // property index, attribute index
};

} // namespace

void TRenderableItem::ReadXML(const XMLElement* element) {
    // One plan serves every element of a kind with the same attribute names, which are then
    // compared without being decoded or listed again (the renderer runs on one thread, as its
    // node registry does).
    static TReadPlan plans[kTypeGlyph + 1];
    // Type codes outside the enum share this one plan, which is rebuilt whenever the property
    // count or the attribute names differ from the last such element.
    static TReadPlan unusual;
    const int32_t type = TypeCode();
    // For example, every text element (code 18) uses plans[18].
    TReadPlan& plan = type >= 0 && type <= kTypeGlyph ? plans[type] : unusual;
    if (plan.propertyCount != GetPropertyCount() || !plan.names.HasSameNames(element)) {
        // Each property takes the first attribute of its name; the class name comes first, and
        // the look-ups end once every attribute has been taken.
        plan.propertyCount = GetPropertyCount();
        plan.names.Read(element);
        plan.reads.clear();
        const TAttributeNames& attributes = plan.names;
        const int count = attributes.Count();
        // An element with no attributes gets no class index, so className keeps its preset.
        plan.classAttribute = count != 0 ? attributes.IndexOf(className->Name()) : -1;
        // The class attribute counts as matched, so the loop stops once every attribute is taken:
        // with attributes class and width, matched starts at 1, reaches 2 at width, and no further
        // property is looked up.
        int matched = plan.classAttribute >= 0 ? 1 : 0;
        for (int i = 0; i < GetPropertyCount() && matched < count; ++i) {
            TTagProperty* property = GetProperty(i);
            // The class name is read on its own, ahead of the style class, so it is kept out of
            // the plan's reads.
            if (property == className) continue;
            const int index = attributes.IndexOf(property->Name());
            if (index < 0) continue;
            plan.reads.emplace_back(i, index);
            ++matched;
        }
    }
    // The variables are indexed like the plan's names, which are the element's own.
    XMLVariable* const* variables = element->GetVariables();
    if (plan.classAttribute >= 0) className->ReadValue(variables[plan.classAttribute]);
    // Most markup has no style classes, and then no item needs its class name converted.
    TDocument* document = GetDocument();
    if (document && document->GetClassCount() > 0) {
        const std::string styleName = platform::toSystemCodePage(className->Text());
        // The class is applied after the class name is read and before the other attributes, so
        // the element's attributes win over the class.
        if (const TClass* style = document->FindClass(styleName)) ApplyClass(*style);
    }
    for (const auto& [property, attribute] : plan.reads)
        GetProperty(property)->ReadValue(variables[attribute]);
}

// Properties are matched by name; each property the class defines is copied and its followers are
// notified, and the rest keep their values.
void TRenderableItem::ApplyClass(const TClass& style) {
    for (int i = 0; i < GetPropertyCount(); ++i) {
        TTagProperty* property = GetProperty(i);
        if (TTagProperty* value = style.FindProperty(property->Name())) {
            property->Assign(*value);
            property->NotifyFollowers();
        }
    }
}

// Returns null when the page has no record; the pointer is into breakPoints_, so an emplace_back
// may invalidate it.
TRenderableItem::TBreakPointParams* TRenderableItem::FindBreakPoint(int32_t page) {
    // A page's record is saved once and pages are recorded in order, so the page asked for is
    // nearly always the last or one of the last.
    for (auto record = breakPoints_.rbegin(); record != breakPoints_.rend(); ++record)
        if (record->page == page) return &*record;
    return nullptr;
}

// Counted: each call with a canvas raises fontCount_, but only the first creates the font, selects
// it and sets the text colour. Each call must be matched by ReleaseFont. With no canvas it does
// nothing.
void TRenderableItem::SelectFont() {
    win::HDC canvas = TDocument::GetCanvas();
    if (!canvas) return;
    ++fontCount_;
    if (font_) return;
    double size = fontsize->GetValue();
    // A negative height asks GDI for the character height rather than the cell height: a size of
    // 13.6 becomes -13. The size is read as stored, which is pixels once ResolveLengths has run.
    int fontHeight = TruncToInt(size);
    if (fontHeight > 0) fontHeight = -fontHeight;
    const std::u16string& face = fontface->Text();
    std::string faceName(64, '\0');
    // At most 63 bytes are converted into the 64-byte buffer; a failed conversion returns 0 and
    // leaves an empty face name.
    int length = face.empty() ? 0
                              : win::WideCharToMultiByte(win::CP_ACP, 0, face.data(),
                                                         static_cast<int>(face.size()),
                                                         faceName.data(), 63, nullptr, nullptr);
    faceName.resize(static_cast<std::size_t>(std::max(length, 0)));
    // Weight 700 for bold, 400 otherwise.
    font_ = win::CreateFontA(fontHeight, 0, 0, 0, fontbold->Code() == kOn ? 700 : 400,
                             fontitalic->Code() == kOn, fontunderline->Code() == kOn, 0, 1, 8, 0, 2,
                             0, faceName.c_str());
    // Kept so the font is deselected from this canvas even if the document's canvas changes before
    // release.
    fontCanvas_ = canvas;
    previousObject_ = win::SelectObject(canvas, font_);
    win::SetTextColor(canvas, fontcolor->ColorRef());
}

// The font is deleted only when the count falls to zero, so an inner ReleaseFont leaves an outer
// user's font selected.
void TRenderableItem::ReleaseFont() {
    if (!font_) return;
    if (fontCount_ > 0) --fontCount_;
    if (fontCount_ > 0) return;
    if (previousObject_) win::SelectObject(fontCanvas_, previousObject_);
    win::DeleteObject(font_);
    font_ = 0;
    previousObject_ = 0;
    fontCanvas_ = 0;
}

// Cached until Prepare clears it. A zero result, as with no canvas, is not cached, so the next
// call measures again.
int32_t TRenderableItem::GetTextHeight() {
    if (textHeight_ != 0) return textHeight_;
    win::HDC canvas = TDocument::GetCanvas();
    if (!canvas) return 0;
    SelectFont();
    win::SIZE size{};
    win::GetTextExtentPoint32W(canvas, u"XYZxyz", 6, &size);
    ReleaseFont();
    textHeight_ = size.cy;
    return textHeight_;
}

int32_t TRenderableItem::GetInterlineExtra() {
    // interln stays a percentage because ResolveLengths skips it: a text height of 20 at 150% adds
    // 10, at 100% adds 0, and below 100% the extra is negative, truncated toward zero.
    return TruncToInt(GetTextHeight() * (interln->GetValue() - 100) / 100);
}

int32_t TRenderableItem::GetLineHeight() {
    return GetTextHeight() + GetInterlineExtra();
}

TRenderableItem* TRenderableItem::GetParentItem() const {
    TDocItem* parent = GetParent();
    // The document and style classes are not renderable, so the top item of a tree gets null.
    return parent && IsRenderableType(parent->TypeCode()) ? static_cast<TRenderableItem*>(parent)
                                                          : nullptr;
}

// Blocks only ever hold renderable items.
TRenderableItem* TRenderableItem::GetItem(int index) const {
    return static_cast<TRenderableItem*>(GetChild(index));
}

// Right and bottom are inclusive: left 10 and width 100 give right 109. A height of 0 gives a
// bottom one above the top.
win::RECT TRenderableItem::GetBoxRect() const {
    double l = left->GetValue(), t = top->GetValue();
    return {TruncToInt(l), TruncToInt(t), TruncToInt(l + width->GetValue() - 1),
            TruncToInt(t + height->GetValue() - 1)};
}

// An absolute item only adds its parent's left, turning its offset into the parent's coordinates.
// A relative item first shrinks its width so its outer box fits the parent's content, then aligns
// within it; if the width cannot absorb the excess it becomes 0 and no alignment happens.
void TRenderableItem::PlaceHorizontally() {
    TRenderableItem* parent = GetParentItem();
    if (!parent) return;
    if (!IsRelative()) {
        left->SetValue(left->GetValue() + parent->left->GetValue());
        return;
    }
    win::RECT p = parent->GetContentRect();
    win::RECT b = GetOuterRect();
    // For example, an outer box 30 pixels wider than the parent's content shrinks a width of 150
    // to 120.
    int32_t excess = (b.right - b.left) - (p.right - p.left);
    if (excess > 0) {
        if (width->GetValue() <= excess) {
            width->SetValue(0);
            return;
        }
        width->SetValue(width->GetValue() - excess);
    }
    win::RECT r = GetBoxRect();
    // The outer box is measured again because the width may just have changed.
    b = GetOuterRect();
    switch (align->Code()) {
    case kLeft:
        left->SetValue(p.left + (r.left - b.left));
        break;
    case kRight:
        left->SetValue(p.right - width->GetValue() - (b.right - r.right));
        break;
    default:
        // Centred: a content box from 0 to 199 (200 wide) and a box 120 wide give left 40.
        left->SetValue(p.left + (InclusiveWidth(p) - InclusiveWidth(r)) / 2);
        break;
    }
}

// The item itself counts, so the page template returns itself.
TPage* TRenderableItem::GetPage() {
    for (TRenderableItem* item = this; item; item = item->GetParentItem())
        if (item->TypeCode() == kTypePage) return static_cast<TPage*>(item);
    return nullptr;
}

// Climbs while the item is renderable; the result is the document only if the first non-renderable
// ancestor is one, otherwise null.
TDocument* TRenderableItem::GetDocument() {
    TDocItem* item = this;
    while (item->GetParent() && IsRenderableType(item->TypeCode()))
        item = item->GetParent();
    return item->TypeCode() == kTypeDocument ? static_cast<TDocument*>(item) : nullptr;
}

// Rows, cells and page delimiters (13 to 16) and images, shapes and glyphs (19 to 23) never break;
// pages, paragraphs, divs, tables, page breaks, text fields and texts may.
bool TRenderableItem::IsBreakable() const {
    if (absolute || hasAbsoluteChildren || breakable->Code() != kOn) return false;
    int32_t type = TypeCode();
    if (type >= kTypeRow && type <= kTypePageEnd) return false;
    if (type >= kTypeImg && type <= kTypeGlyph) return false;
    return true;
}

int32_t TRenderableItem::GetRemainingHeight() const {
    // Clamped at zero once more than the whole outer height has been consumed.
    int32_t rest = GetOuterHeight() - consumedHeight;
    return rest > 0 ? rest : 0;
}

bool TRenderableItem::IsTooTallForPage() {
    // An absolute item (every mark of a template) is never too tall, whatever the heights.
    if (absolute) return false;
    TPage* page = GetPage();
    // The page itself, and an item outside any page, are never too tall.
    if (!page || page == this) return false;
    return page->GetContentHeight() < GetOuterHeight();
}

// Only the item and its parent are checked: an item is absolute if either is positioned
// absolutely.
bool TRenderableItem::IsAbsolute() const {
    if (!IsRelative()) return true;
    TRenderableItem* parent = GetParentItem();
    return parent && !parent->IsRelative();
}

bool TRenderableItem::RepeatsOnEveryPage() const {
    return absolute;
}

// The scale is applied in whole pixels per inch: 96 at a scale of 1.5 gives 144.
double TRenderableItem::GetUnitResolution() {
    const TRenderSettings& settings = TDocument::Settings();
    double resolution = settings.device ? win::GetDeviceCaps(settings.device, win::LOGPIXELSX)
                                        : settings.resolution;
    if (settings.scale != 1.0) resolution = TruncToInt(resolution * settings.scale);
    return resolution;
}

void TRenderableItem::ResolveLengths() {
    double resolution = -1;
    // Lengths in pixels already stay as they are.
    ForEachScalarProperty([&](TScalarProperty* length) {
        // The line spacing is skipped because GetInterlineExtra reads it as a percentage of the
        // text height.
        if (length != interln && length->Unit() != kUnitPx)
            length->ResolveToPixels(this, resolution);
    });
}

// Filled in child order from the children's position at the time of the call.
void TRenderableItem::CollectAbsoluteChildren() {
    absoluteChildren_.clear();
    for (int i = 0; i < GetItemCount(); ++i)
        if (!GetItem(i)->IsRelative()) absoluteChildren_.push_back(i);
}

// The order matters: the text height cache is cleared because the font size may change, a zero
// width is set to 100% before lengths are resolved, the given box is kept or restored, and the
// item is placed before its children so their placement reads its final left and width.
void TRenderableItem::Prepare() {
    textHeight_ = 0;
    if (width->GetValue() == 0) width->Parse("100%");
    ResolveLengths();
    // The first pagination records the resolved box; later ones restore it, undoing the shifts
    // PlaceHorizontally made last time.
    if (!boxKept_) {
        givenLeft_ = left->GetValue();
        givenTop_ = top->GetValue();
        givenWidth_ = width->GetValue();
        givenHeight_ = height->GetValue();
        boxKept_ = true;
    } else {
        left->SetValue(givenLeft_);
        top->SetValue(givenTop_);
        width->SetValue(givenWidth_);
        height->SetValue(givenHeight_);
    }
    TRenderableItem* parent = GetParentItem();
    // A bouncing negative left counts from the parent's right edge: a parent 500 wide and left -50
    // give 450, to which PlaceHorizontally then adds the parent's left.
    if (!IsRelative() && parent && negativecoordinatesmode->Code() == kBouncing &&
        left->GetValue() < 0)
        left->SetValue(parent->width->GetValue() + left->GetValue());
    PlaceHorizontally();
    for (int i = 0; i < GetItemCount(); ++i) {
        PrefetchChildAhead(i);
        if (TRenderableItem* child = GetItem(i)) child->Prepare();
    }
}

// Clears the progress of the whole subtree, so a new pagination starts every item from its top.
void TRenderableItem::ResetBreakState() {
    breakState = 0;
    consumedHeight = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (TRenderableItem* child = GetItem(i)) child->ResetBreakState();
}

// A page saved twice keeps one record, overwritten with the latest state; lastLine is not touched
// here.
void TRenderableItem::SaveBreakPoint(int32_t page) {
    TBreakPointParams* record = FindBreakPoint(page);
    if (!record) {
        breakPoints_.emplace_back();
        record = &breakPoints_.back();
    }
    record->page = page;
    record->state = breakState;
    record->consumed = consumedHeight;
    record->nextChild = nextChild;
}

// Returns false and leaves the state as it is when the page was never saved.
bool TRenderableItem::RestoreBreakPoint(int32_t page) {
    TBreakPointParams* record = FindBreakPoint(page);
    if (!record) return false;
    breakState = record->state;
    consumedHeight = record->consumed;
    nextChild = record->nextChild;
    return true;
}
