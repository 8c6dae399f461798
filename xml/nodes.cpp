/*
 * Implements the leaf nodes. Text set by a caller is first put in stored form: a null text counts
 * as empty, and the text is entity-encoded unless raw. Attributes are built either on the heap or
 * placed in an arena with both texts inside. The header keeps the declaration and the comments
 * outside the root. Setters put new texts on the heap. An arena node that gains heap text, or
 * leaves its owner, marks its tree mixed so that freeing the tree runs its destructor.
 * GetMemorySize estimates export size as the text lengths plus a fixed allowance per node.
 */
#include "xml/nodes.h"

#include "xml/element.h"
#include "xml/entities.h"
#include "xml/output.h"

// The low bits of an element's address are free for the attribute's flags.
static_assert(alignof(XMLElement) >= 4);
static_assert(alignof(XMLVariable) <= xml::kNodeAlignment &&
              alignof(XMLContent) <= xml::kNodeAlignment &&
              alignof(XMLComment) <= xml::kNodeAlignment &&
              alignof(XMLCData) <= xml::kNodeAlignment);
// A placed text starts right behind its node: the leaves add nothing to what they share.
static_assert(sizeof(XMLContent) == sizeof(xml::PositionedText<XMLContent>) &&
              sizeof(XMLComment) == sizeof(xml::PositionedText<XMLComment>) &&
              sizeof(XMLCData) == sizeof(xml::PositionedText<XMLCData>));

namespace {

// Fixed part of the export size estimate for one node: markup around the texts and line ends.
constexpr std::size_t kNodeAllowance = 64;

std::string_view orEmpty(const char* text) {
    return text ? text : "";
}

// The stored form of text set by a caller.
std::string stored(const char* text, bool raw) {
    // Null and empty input both give an empty stored text; raw text is kept byte for byte.
    return raw ? std::string(orEmpty(text)) : xml::encodeEntities(orEmpty(text));
}

} // namespace

XMLVariable::XMLVariable(const char* name, const char* value, bool raw)
    : XMLVariable(stored(name, raw), stored(value, raw)) {}

// The flags stay zero, so the attribute counts as off the arena with heap texts, and its
// destructor releases them.
XMLVariable::XMLVariable(std::string_view storedName, std::string_view storedValue) {
    texts_.assignOnHeap(storedName, storedValue, false);
}

XMLVariable* XMLVariable::NewPlaced(std::string_view storedName, std::string_view storedValue,
                                    xml::Arena& arena) {
    static_assert(offsetof(XMLVariable, texts_) + sizeof(xml::StoredTextPair) ==
                  sizeof(XMLVariable));
    // Since texts_ is the last member, the bytes the pair needs inside beyond its own size
    // continue past the end of the object in the same block.
    const std::size_t extra =
        xml::StoredTextPair::insideSize(storedName, storedValue) - sizeof(xml::StoredTextPair);
    auto* variable = new (arena, extra) XMLVariable(kInArena | kTextsInside);
    xml::StoredTextPair::placeAt(reinterpret_cast<char*>(variable) + offsetof(XMLVariable, texts_),
                                 storedName, storedValue);
    return variable;
}

// Texts kept inside lie in the node's arena block and are not released separately.
XMLVariable::~XMLVariable() {
    if (!textsInside()) texts_.release();
}

void XMLVariable::replaceTexts(std::string_view name, std::string_view value) {
    // The attribute gains heap memory, so its arena's tree must run destructors when freed.
    if (inArena() && GetOwnerElement()) xml::markTreeMixed(GetOwnerElement());
    texts_.assignOnHeap(name, value, textsInside());
    // The flag is cleared only after the new texts are assigned: SetName and SetValue pass views
    // of the current texts, which name() and value() read through this flag.
    ownerWord_ &= ~kTextsInside;
}

std::size_t XMLVariable::GetName(char* buffer, bool raw) const {
    return xml::copyOut(name(), buffer, raw);
}

std::size_t XMLVariable::GetValue(char* buffer, bool raw) const {
    return xml::copyOut(value(), buffer, raw);
}

void XMLVariable::SetName(const char* name, bool raw) {
    replaceTexts(stored(name, raw), value());
}

void XMLVariable::SetValue(const char* value, bool raw) {
    replaceTexts(name(), stored(value, raw));
}

XMLElement* XMLVariable::SetOwnerElement(XMLElement* owner) {
    XMLElement* previous = GetOwnerElement();
    // The tree that holds the attribute may no longer be found through its owner.
    if (inArena() && previous && previous != owner) xml::markTreeMixed(previous);
    // setOwner keeps the two flag bits and replaces only the address.
    setOwner(owner);
    return previous;
}

void XMLVariable::Clear() {
    replaceTexts({}, {});
}

std::size_t XMLVariable::GetMemorySize() const {
    return name().size() + value().size() + kNodeAllowance;
}

XMLContent::XMLContent(XMLElement* owner, int position, const char* text, bool raw)
    : PositionedText(owner, position, stored(text, raw)) {}

std::size_t XMLContent::GetValue(char* buffer, bool raw) const {
    return xml::copyOut(text(), buffer, raw);
}

void XMLContent::SetValue(const char* text, bool raw) {
    replaceText(stored(text, raw));
}

std::size_t XMLContent::GetMemorySize() const {
    return text().size() + kNodeAllowance;
}

XMLComment::XMLComment(XMLElement* owner, int position, const char* text)
    : PositionedText(owner, position, orEmpty(text)) {}

std::size_t XMLComment::GetMemorySize() const {
    return text().size() + kNodeAllowance;
}

XMLCData::XMLCData(XMLElement* owner, int position, const char* text)
    : PositionedText(owner, position, orEmpty(text)) {}

std::size_t XMLCData::GetMemorySize() const {
    return text().size() + kNodeAllowance;
}

// A null declaration is stored as empty.
XMLHeader::XMLHeader(const char* declaration) : declaration_(declaration ? declaration : "") {}

XMLHeader::~XMLHeader() {
    RemoveAllComments();
}

void XMLHeader::Clear() {
    declaration_.clear();
    RemoveAllComments();
}

void XMLHeader::SetEncoding(const char* name) {
    // For example, the name UTF-8 gives the declaration with encoding="UTF-8"; a null name gives
    // encoding="".
    declaration_ = std::string("<?xml version=\"1.0\" encoding=\"") + (name ? name : "") +
                   "\" standalone=\"yes\" ?>";
}

int XMLHeader::AddComment(XMLComment* comment, int position) {
    // A null comment changes nothing and answers the current count.
    if (!comment) return GetCommentCount();
    // Header comments have no owner; the position, 0 before the root or 1 after it, decides which
    // Export call writes the comment.
    comment->SetParent(nullptr, position);
    comments_.push_back(comment);
    return static_cast<int>(comments_.size());
}

void XMLHeader::RemoveAllComments() {
    while (!comments_.empty()) {
        // Each comment is owned here, so it is deleted before its pointer is dropped.
        delete comments_.back();
        comments_.pop_back();
    }
}

void XMLHeader::Export(XMLOutput& target, int position, int mode) const {
    // Mode 3 makes WriteText turn the text into UTF-16LE.
    if (position == 0) target.WriteText(declaration_ + "\r\n", mode);
    for (const XMLComment* comment : comments_)
        if (comment->GetPosition() == position)
            target.WriteText(std::string("<!--") + comment->GetText() + "-->\r\n", mode);
}

std::size_t XMLHeader::GetMemorySize() const {
    std::size_t size = declaration_.size() + kNodeAllowance;
    for (const XMLComment* comment : comments_)
        size += comment->GetMemorySize();
    return size;
}
