/*
 * Keeps a process-wide registry that gives every tree item a numeric id, and gives the base item
 * its child, sibling and property lookups. It also reads style classes from XML attributes and
 * drives pagination and drawing over a document's page templates. Items register in their
 * constructor and unregister in their destructor. Constructing a document clears the registry, so
 * ids start again at 1 for the new tree. Paginate prepares and measures each template and can run
 * a counting pass. RenderPages then positions each template's break state and draws the templates
 * in order.
 */
#include "renderer/document.h"

#include "picture/cache.h"
#include "platform/codepage.h"
#include "renderer/pages.h"
#include "textconv/utf8.h"
#include "xml/element.h"
#include "xml/nodes.h"

#include <cstring>

using namespace folvane;

namespace {

// A function-local static, built on first use and shared by every document in the process.
std::vector<TDocItem*>& Registry() {
    static std::vector<TDocItem*> registry;
    return registry;
}
// The last id handed out. Because it starts at 0, the first id is 1 and entry 0 never names an
// item.
uint32_t nodeCounter = 0;

std::string NodeText(std::size_t (XMLVariable::*getter)(char*, bool) const,
                     const XMLVariable* variable) {
    // The getter is called twice: first with no buffer to learn the length, then to fill a string
    // of that length.
    std::string text((variable->*getter)(nullptr, false), '\0');
    (variable->*getter)(text.data(), false);
    return text;
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

} // namespace

namespace folvane {

uint32_t RegisterNode(TDocItem* item) {
    auto& registry = Registry();
    uint32_t id = ++nodeCounter;
    // Grows in steps of 1000 null entries so that an id is its own index. Example: id 1 on an
    // empty registry grows it to 1000 entries, and id 1000 grows it to 2000.
    while (registry.size() <= id)
        registry.resize(registry.size() + 1000, nullptr);
    registry[id] = item;
    return id;
}

void UnregisterNode(uint32_t id) {
    auto& registry = Registry();
    // Only the entry is nulled, so the id is not handed out again until a reset. Ids past the end,
    // such as those left over after a reset, are ignored.
    if (id < registry.size()) registry[id] = nullptr;
}

void ResetNodeRegistry() {
    Registry().clear();
    nodeCounter = 0;
}

TDocItem* FindNode(uint32_t id) {
    auto& registry = Registry();
    // Id 0 is never assigned, so it always answers null.
    if (id == 0 || id >= registry.size()) return nullptr;
    return registry[id];
}

std::size_t NodeRegistryLength() {
    return Registry().size();
}

} // namespace folvane

// --- TDocItem ----------------------------------------------------------------------------------

TDocItem::TDocItem(TDocItem* parent, ItemType type) : typeCode_(type), parent_(parent) {
    nodeId_ = RegisterNode(this);
}

TDocItem::~TDocItem() {
    // The item unregisters before its children go, so a node query during teardown no longer finds
    // it. Children are freed one at a time in index order, with a prefetch of the child two places
    // ahead before each one.
    UnregisterNode(nodeId_);
    for (int i = 0; i < GetChildCount(); ++i) {
        PrefetchChildAhead(i);
        children_[static_cast<std::size_t>(i)].reset();
    }
    children_.clear();
}

TDocItem* TDocItem::GetSibling(int index) const {
    // Null for the root and for an index outside the parent's children.
    if (!parent_ || index < 0 || index >= parent_->GetChildCount()) return nullptr;
    return parent_->GetChild(index);
}

int TDocItem::GetSiblingCount() const {
    return parent_ ? parent_->GetChildCount() : 0;
}

int TDocItem::GetIndex() const {
    // A linear scan of the parent's children. The root answers 0, and so does an item its parent
    // does not list, so 0 alone does not prove the item is first.
    if (!parent_) return 0;
    for (int i = 0; i < parent_->GetChildCount(); ++i)
        if (parent_->GetChild(i) == this) return i;
    return 0;
}

TTagProperty* TDocItem::FindProperty(std::string_view name) const {
    // The first property with exactly that name, compared case-sensitively; null when there is
    // none.
    for (int i = 0; i < properties_.Count(); ++i)
        if (properties_.At(i)->Name() == name) return properties_.At(i);
    return nullptr;
}

// --- TClass ------------------------------------------------------------------------------------

TClass::TClass(TDocItem* document) : TDocItem(document, kTypeStyleClass) {}

void TClass::ReadXML(const XMLElement* element) {
    // The attribute's name decides the property type. "name" sets the class name, and unknown
    // names are ignored. A repeated attribute adds a second property, but FindProperty still
    // answers the first one.
    for (int i = 0; i < element->GetVariableCount(); ++i) {
        const XMLVariable* variable = element->GetVariables()[i];
        std::string name = NodeText(&XMLVariable::GetName, variable);
        std::string value = NodeText(&XMLVariable::GetValue, variable);
        if (name == "name") {
            name_ = value;
        } else if (IsOneOf(name, {"textalign",
                                  "textvalign",
                                  "fontbold",
                                  "fontitalic",
                                  "fontunderline",
                                  "valign",
                                  "align",
                                  "breakable",
                                  "negativecoordinatesmode",
                                  "position",
                                  "verticalorder",
                                  "penstyle",
                                  "borderstyle",
                                  "borderstyle-left",
                                  "borderstyle-top",
                                  "borderstyle-right",
                                  "borderstyle-bottom",
                                  "bcgimagescaling",
                                  "transparent",
                                  "filled"})) {
            NewProperty<TConstantProperty>(name, std::string_view(value));
        } else if (IsOneOf(name, {"fontcolor", "margincolor", "bordercolor", "pencolor",
                                  "fillcolor", "bcgcolor"})) {
            NewProperty<TColorProperty>(name, std::string_view(value));
        } else if (IsOneOf(name, {"fontsize",
                                  "height",
                                  "width",
                                  "top",
                                  "left",
                                  "interln",
                                  "pensize",
                                  "margin",
                                  "margin-top",
                                  "margin-left",
                                  "margin-bottom",
                                  "margin-right",
                                  "padding",
                                  "padding-top",
                                  "padding-left",
                                  "padding-bottom",
                                  "padding-right",
                                  "border",
                                  "border-top",
                                  "border-left",
                                  "border-bottom",
                                  "border-right",
                                  "cellpadding",
                                  "cellpadding-top",
                                  "cellpadding-left",
                                  "cellpadding-bottom",
                                  "cellpadding-right",
                                  "cellborder",
                                  "cellborder-top",
                                  "cellborder-left",
                                  "cellborder-bottom",
                                  "cellborder-right",
                                  "x1",
                                  "y1",
                                  "x2",
                                  "y2"})) {
            NewProperty<TScalarProperty>(name, std::string_view(value));
        } else if (name == "fontface" || name == "bcgimage") {
            // These text properties are converted from the system code page into UTF-16 text.
            NewProperty<TTextProperty>(name, platform::fromSystemCodePage(value));
        } else if (name == "rotation") {
            NewProperty<TAngleProperty>(name, std::string_view(value));
        }
    }
}

// --- TDocument ---------------------------------------------------------------------------------

TDocument::TDocument(TFolvaneer* owner) : TDocItem(nullptr, kTypeDocument), renderer(owner) {
    // The base constructor has already registered the document under some id. Clearing the
    // registry and registering again gives it id 1, and its children get ids from 2 up.
    ResetNodeRegistry();
    nodeId_ = RegisterNode(this);
    ownImageBuffer_ = std::make_unique<CImageBuffer>();
}

TDocument::~TDocument() {
    // Clearing the registry first means the children's UnregisterNode calls, made when the base
    // destructor runs, hit ids past the end and do nothing.
    ResetNodeRegistry();
    classes_.clear();
}

// One set of settings shared by every document and renderer in the process.
TRenderSettings& TDocument::Settings() {
    static TRenderSettings settings;
    return settings;
}

TPage* TDocument::GetPage(int index) const {
    // `index` counts only children of page type; any other children are skipped.
    int seen = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->TypeCode() != kTypePage) continue;
        if (seen == index) return static_cast<TPage*>(GetChild(i));
        ++seen;
    }
    return nullptr;
}

int TDocument::GetPageCount() const {
    int count = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->TypeCode() == kTypePage) ++count;
    return count;
}

std::string TDocument::GetSavedPagesFile(int index) const {
    // An index outside the saved list answers an empty string.
    if (index < 0 || index >= GetSavedPagesFileCount()) return "";
    return savedFiles_[static_cast<std::size_t>(index)];
}

int TDocument::GetPhysicalPageCount() const {
    int total = 0;
    for (int i = 0; i < GetPageCount(); ++i)
        total += GetPage(i)->PhysicalPageCount();
    return total;
}

int TDocument::GetCurrentPageNumber() const {
    // currentPage_ is the template index last set by Paginate or RenderPages. The answer is 0 when
    // that template does not exist.
    TPage* page = GetPage(currentPage_);
    return page ? page->CurrentPhysicalPage() : 0;
}

TClass* TDocument::FindClass(const std::string& name) const {
    // The first class of that name; later classes with the same name are never found.
    for (const auto& style : classes_)
        if (style->Name() == name) return style.get();
    return nullptr;
}

TPage* TDocument::NewPage() {
    return AppendChild(std::make_unique<TPage>(this));
}

void TDocument::ReadStyle(const XMLElement* style) {
    for (int i = 0; i < style->GetChildElementCount(); ++i) {
        const XMLElement* child = style->GetChildElements()[i];
        // Null entries and elements not named "class" are skipped. Classes are kept in document
        // order.
        if (!child) continue;
        std::string name(child->GetElementName(nullptr, false), '\0');
        child->GetElementName(name.data(), false);
        if (name != "class") continue;
        auto style = std::make_unique<TClass>(this);
        style->ReadXML(child);
        classes_.push_back(std::move(style));
    }
}

int TDocument::Paginate(bool countPages) {
    int count = GetPageCount();
    for (int i = 0; i < count; ++i) {
        TPage* page = GetPage(i);
        page->Prepare();
        page->Measure();
        if (countPages) {
            // Set before the pass so that anything reading the current page during the count sees
            // this template.
            currentPage_ = i;
            // A tree counted before is in its finished state; count it again from the start.
            page->ResetBreakState();
            TRenderPass pass{true, false, 0, 0};
            page->Render(&pass);
        }
    }
    // Answers the number of templates, not the number of physical pages.
    return count;
}

bool TDocument::RenderPages(int first, int last) {
    savedFiles_.clear();
    TRenderPass pass{false, true, first, last};
    int count = GetPageCount();
    for (int i = 0; i < count; ++i) {
        // With a range, each template is moved to the start of the range. Without one, each starts
        // again from the beginning.
        if (first != 0 || last != 0)
            GetPage(i)->SeekToPage(pass);
        else
            GetPage(i)->ResetBreakState();
    }
    bool result = false;
    for (int i = 0; i < count; ++i) {
        currentPage_ = i;
        // Each template gets a fresh copy of the pass, so whatever one template changes in it does
        // not carry into the next.
        TRenderPass templatePass = pass;
        result = GetPage(i)->Render(&templatePass);
        // Drawing stops at the first template that fails. With no templates at all, the answer
        // stays false.
        if (!result) break;
    }
    return result;
}

bool TDocument::RenderRange(int first, int last) {
    // A range is honoured only when both ends are nonzero, last is not before first, and there are
    // physical pages. Example: first=3, last=2 draws everything.
    if (first != 0 && last != 0 && last >= first && GetPhysicalPageCount() != 0)
        return RenderPages(first, last);
    return RenderPages(0, 0);
}

CImageBuffer* TDocument::GetImageBuffer() const {
    // Mode 2 means no buffer and mode 1 means the document's own buffer. Any other mode answers
    // the given buffer, which may be null.
    if (imageBufferMode == 2) return nullptr;
    if (imageBufferMode == 1) return ownImageBuffer_.get();
    return givenImageBuffer;
}
