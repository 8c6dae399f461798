#include "xml/nodes.h"

#include "xml/element.h"
#include "xml/entities.h"
#include "xml/output.h"

// The lowest bit of an element's address is free for the attribute's flag.
static_assert(alignof(XMLElement) > 1);
static_assert(alignof(XMLVariable) <= xml::kNodeAlignment &&
              alignof(XMLContent) <= xml::kNodeAlignment &&
              alignof(XMLComment) <= xml::kNodeAlignment &&
              alignof(XMLCData) <= xml::kNodeAlignment);

namespace {

// Fixed part of the export size estimate for one node: markup around the texts and line ends.
constexpr std::size_t kNodeAllowance = 64;

std::string_view orEmpty(const char* text) {
    return text ? text : "";
}

// The stored form of text set by a caller.
std::string stored(const char* text, bool raw) {
    return raw ? std::string(orEmpty(text)) : xml::encodeEntities(orEmpty(text));
}

xml::Arena* arenaIf(bool inArena, const void* node) {
    return inArena ? xml::arenaOf(node) : nullptr;
}

} // namespace

XMLVariable::XMLVariable(const char* name, const char* value, bool raw)
    : name_(stored(name, raw), nullptr), value_(stored(value, raw), nullptr) {}

XMLVariable::~XMLVariable() {
    name_.release(arena());
    value_.release(arena());
}

std::size_t XMLVariable::GetName(char* buffer, bool raw) const {
    return xml::copyOut(name_, buffer, raw);
}

std::size_t XMLVariable::GetValue(char* buffer, bool raw) const {
    return xml::copyOut(value_, buffer, raw);
}

void XMLVariable::SetName(const char* name, bool raw) {
    name_.assign(stored(name, raw), arena());
}

void XMLVariable::SetValue(const char* value, bool raw) {
    value_.assign(stored(value, raw), arena());
}

XMLElement* XMLVariable::SetOwnerElement(XMLElement* owner) {
    XMLElement* previous = GetOwnerElement();
    setOwner(owner);
    return previous;
}

void XMLVariable::Clear() {
    name_.assign({}, arena());
    value_.assign({}, arena());
}

std::size_t XMLVariable::GetMemorySize() const {
    return name_.size() + value_.size() + kNodeAllowance;
}

XMLContent::XMLContent(XMLElement* owner, int position, const char* text, bool raw)
    : owner_(owner), position_(position), text_(stored(text, raw), nullptr) {}

XMLContent::~XMLContent() {
    text_.release(arenaIf(inArena_, this));
}

std::size_t XMLContent::GetValue(char* buffer, bool raw) const {
    return xml::copyOut(text_, buffer, raw);
}

void XMLContent::SetValue(const char* text, bool raw) {
    text_.assign(stored(text, raw), arenaIf(inArena_, this));
}

void XMLContent::SetParent(XMLElement* owner, int position) {
    owner_ = owner;
    position_ = position;
}

std::size_t XMLContent::GetMemorySize() const {
    return text_.size() + kNodeAllowance;
}

XMLComment::XMLComment(XMLElement* owner, int position, const char* text)
    : owner_(owner), position_(position), text_(orEmpty(text), nullptr) {}

XMLComment::XMLComment(XMLElement* owner, int position, std::string_view text, xml::Arena* arena)
    : owner_(owner), position_(position), inArena_(arena != nullptr), text_(text, arena) {}

XMLComment::~XMLComment() {
    text_.release(arenaIf(inArena_, this));
}

void XMLComment::SetParent(XMLElement* owner, int position) {
    owner_ = owner;
    position_ = position;
}

std::size_t XMLComment::GetMemorySize() const {
    return text_.size() + kNodeAllowance;
}

XMLCData::XMLCData(XMLElement* owner, int position, const char* text)
    : owner_(owner), position_(position), text_(orEmpty(text), nullptr) {}

XMLCData::XMLCData(XMLElement* owner, int position, std::string_view text, xml::Arena* arena)
    : owner_(owner), position_(position), inArena_(arena != nullptr), text_(text, arena) {}

XMLCData::~XMLCData() {
    text_.release(arenaIf(inArena_, this));
}

void XMLCData::SetParent(XMLElement* owner, int position) {
    owner_ = owner;
    position_ = position;
}

std::size_t XMLCData::GetMemorySize() const {
    return text_.size() + kNodeAllowance;
}

XMLHeader::XMLHeader(const char* declaration) : declaration_(declaration ? declaration : "") {}

XMLHeader::~XMLHeader() {
    RemoveAllComments();
}

void XMLHeader::Clear() {
    declaration_.clear();
    RemoveAllComments();
}

void XMLHeader::SetEncoding(const char* name) {
    declaration_ = std::string("<?xml version=\"1.0\" encoding=\"") + (name ? name : "") +
                   "\" standalone=\"yes\" ?>";
}

int XMLHeader::AddComment(XMLComment* comment, int position) {
    if (!comment) return GetCommentCount();
    comment->SetParent(nullptr, position);
    comments_.push_back(comment);
    return static_cast<int>(comments_.size());
}

void XMLHeader::RemoveAllComments() {
    while (!comments_.empty()) {
        delete comments_.back();
        comments_.pop_back();
    }
}

void XMLHeader::Export(XMLOutput& target, int position, int mode) const {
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
