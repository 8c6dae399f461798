#include "xml/element.h"

#include "xml/entities.h"

#include <string_view>

static_assert(alignof(XMLElement) <= xml::kNodeAlignment);

namespace {

template <typename T> void deleteAll(xml::NodeArray<T>& items) {
    while (!items.empty()) {
        delete items.back();
        items.pop_back();
    }
}

bool endsName(char c) {
    return c == ' ' || c == '\t' || c == '"' || c == '/' || c == '>';
}

} // namespace

XMLElement::XMLElement(XMLElement* parent, const char* startTag, int nameMode) : parent_(parent) {
    SetElementName(startTag, nameMode);
}

XMLElement::XMLElement(XMLElement* parent, std::string_view startTag, xml::Arena* arena)
    : name_(xml::ArenaAllocator<char>(arena)), parent_(parent),
      children_(xml::ArenaAllocator<XMLElement*>(arena)),
      variables_(xml::ArenaAllocator<XMLVariable*>(arena)),
      comments_(xml::ArenaAllocator<XMLComment*>(arena)),
      contents_(xml::ArenaAllocator<XMLContent*>(arena)),
      cdatas_(xml::ArenaAllocator<XMLCData*>(arena)) {
    setElementName(startTag, 0);
}

XMLElement::~XMLElement() {
    // A tree that holds only what its arena holds is freed with the arena, node by node
    // destructors having nothing to free.
    if (arena_ && !arena_->mixed()) return;
    RemoveAllVariables();
    RemoveAllElements();
    RemoveAllComments();
    RemoveAllContents();
    RemoveAllCDatas();
}

void XMLElement::SetElementName(const char* startTag, int nameMode) {
    setElementName(startTag ? startTag : "", nameMode);
}

void XMLElement::setElementName(std::string_view text, int nameMode) {
    RemoveAllVariables();
    RemoveAllElements();
    RemoveAllComments();
    nameMode_ = nameMode;
    if (nameMode == 1) {
        name_.assign(text);
        return;
    }

    std::size_t i = 0;
    while (i < text.size() && !endsName(text[i]))
        ++i;
    std::string_view name = text.substr(0, i);
    if (name.find('<') == std::string_view::npos) {
        name_.assign(xml::encodeEntities(name));
    } else {
        std::string kept;
        for (char c : name)
            if (c != '<') kept += c;
        name_.assign(xml::encodeEntities(kept));
    }

    // Lenient attribute scan: values are delimited by double quotes only, and everything between
    // the previous attribute and '=' (blanks included) is the name.
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size() || text[i] == '>' || text[i] == '/') return;
        const std::size_t equals = text.find('=', i);
        if (equals == std::string_view::npos) return;
        std::size_t valueStart = equals + 1;
        if (valueStart < text.size() && text[valueStart] == '"') ++valueStart;
        const std::size_t valueEnd = text.find('"', valueStart);
        if (valueEnd == std::string_view::npos) return;
        const std::string_view name = text.substr(i, equals - i);
        const std::string_view value = text.substr(valueStart, valueEnd - valueStart);
        xml::Arena* arena = variables_.get_allocator().arena();
        AddVariable(arena ? new (*arena) XMLVariable(name, value, arena)
                          : new XMLVariable(name, value, nullptr));
        i = valueEnd + 1;
    }
}

std::size_t XMLElement::GetElementName(char* buffer, bool raw) const {
    return xml::copyOut(name_, buffer, raw);
}

int XMLElement::GetDepth() const {
    int depth = 0;
    for (const XMLElement* e = parent_; e; e = e->parent_)
        ++depth;
    return depth;
}

int XMLElement::FindElement(const XMLElement* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i] == child) return static_cast<int>(i);
    return -1;
}

int XMLElement::FindVariable(const char* name) const {
    const std::string_view wanted = name ? name : "";
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        const std::string_view stored = variables_[i]->name_;
        // A name without '&' holds no entity, so its decoded form is the stored one.
        const bool same = stored.find('&') == std::string_view::npos
                              ? stored == wanted
                              : xml::decodeEntities(stored) == wanted;
        if (same) return static_cast<int>(i);
    }
    return -1;
}

XMLVariable* XMLElement::GetVariable(const char* name, bool create, const char* defaultValue) {
    const int index = FindVariable(name);
    if (index >= 0) return variables_[index];
    if (!create) return nullptr;
    auto* variable = new XMLVariable(name, defaultValue, false);
    AddVariable(variable);
    return variable;
}

void XMLElement::noteAdded(const void* node) {
    xml::Arena* arena = children_.get_allocator().arena();
    if (arena && (!node || xml::arenaOf(node) != arena)) arena->markMixed();
}

int XMLElement::AddElement(XMLElement* child) {
    noteAdded(child);
    if (child) child->parent_ = this;
    children_.push_back(child);
    return GetChildElementCount();
}

int XMLElement::AddVariable(XMLVariable* variable) {
    if (variable) {
        noteAdded(variable);
        variable->SetOwnerElement(this);
        variables_.push_back(variable);
    }
    return GetVariableCount();
}

int XMLElement::AddComment(XMLComment* comment, int position) {
    if (comment) {
        noteAdded(comment);
        comment->SetParent(this, position);
        comments_.push_back(comment);
    }
    return GetCommentCount();
}

int XMLElement::AddContent(XMLContent* content, int position) {
    if (content) {
        noteAdded(content);
        content->SetParent(this, position);
        contents_.push_back(content);
    }
    return GetContentCount();
}

int XMLElement::AddCData(XMLCData* cdata, int position) {
    if (cdata) {
        noteAdded(cdata);
        cdata->SetParent(this, position);
        cdatas_.push_back(cdata);
    }
    return GetCDataCount();
}

void XMLElement::RemoveAllElements() {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]) DeleteTempFile(static_cast<int>(i));
    deleteAll(children_);
}

void XMLElement::RemoveAllVariables() {
    deleteAll(variables_);
}
void XMLElement::RemoveAllComments() {
    deleteAll(comments_);
}
void XMLElement::RemoveAllContents() {
    deleteAll(contents_);
}
void XMLElement::RemoveAllCDatas() {
    deleteAll(cdatas_);
}

void XMLElement::SetIndentation(bool withBlanks, int count) {
    indentWithBlanks_ = withBlanks ? 1 : 0;
    indentCount_ = count;
}
