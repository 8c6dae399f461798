#include "xml/element.h"

#include "xml/entities.h"
#include "xml/find_byte.h"

#include <array>
#include <string_view>
#include <utility>

static_assert(alignof(XMLElement) <= xml::kNodeAlignment && alignof(XMLElement) >= 4);

namespace {

// The growth steps of the arrays.
constexpr std::size_t kChildStep = 20;
constexpr std::size_t kVariableStep = 20;
constexpr std::size_t kCommentStep = 10;
constexpr std::size_t kContentStep = 4;
constexpr std::size_t kCDataStep = 10;

template <typename T> void deleteAll(xml::NodeList<T>& items) {
    while (!items.empty()) {
        delete items.back();
        items.pop_back();
    }
}

enum CharKind : unsigned char { kPlain, kEndsName, kEncoded };
// What a byte of a start tag's name does: end the name, need leaving out or encoding, or nothing.
constexpr auto kNameChars = [] {
    std::array<CharKind, 256> kinds{};
    for (const char c : {' ', '\t', '"', '/', '>'})
        kinds[static_cast<unsigned char>(c)] = kEndsName;
    for (const char c : {'<', '&', '\''})
        kinds[static_cast<unsigned char>(c)] = kEncoded;
    return kinds;
}();

// Start tags seldom hold more attributes than this; up to it they are found in one scan.
constexpr std::size_t kAttributesAtOnce = 8;

// Lenient attribute scan from `i`: values are delimited by double quotes only, and everything
// between the previous attribute and '=' (blanks included) is the name.
template <typename Visit> void forEachAttribute(std::string_view text, std::size_t i, Visit visit) {
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size() || text[i] == '>' || text[i] == '/') return;
        const std::size_t equals = xml::findByte(text, '=', i);
        if (equals == std::string_view::npos) return;
        std::size_t valueStart = equals + 1;
        if (valueStart < text.size() && text[valueStart] == '"') ++valueStart;
        const std::size_t valueEnd = xml::findByte(text, '"', valueStart);
        if (valueEnd == std::string_view::npos) return;
        visit(text.substr(i, equals - i), text.substr(valueStart, valueEnd - valueStart));
        i = valueEnd + 1;
    }
}

} // namespace

const XMLElement::Rare XMLElement::kNoRare{};

XMLElement::XMLElement(XMLElement* parent, const char* startTag, int nameMode)
    : parentWord_(reinterpret_cast<std::uintptr_t>(parent)) {
    SetElementName(startTag, nameMode);
}

XMLElement::XMLElement(XMLElement* parent, std::string_view startTag, xml::Arena* arena)
    : parentWord_(reinterpret_cast<std::uintptr_t>(parent) | (arena ? kInArena : 0)) {
    setElementName(startTag, 0);
}

XMLElement::~XMLElement() {
    // A tree that holds only what its arena holds is freed with the arena, node by node
    // destructors having nothing to free; only the root's own attributes, which live where it
    // does, go one by one.
    RemoveAllVariables();
    xml::Arena* owned = ownedArena();
    if (!owned || owned->mixed()) {
        RemoveAllElements();
        RemoveAllComments();
        RemoveAllContents();
        RemoveAllCDatas();
    }
    xml::Arena* own = ownArena();
    name_.release(own != nullptr);
    children_.release(own);
    variables_.release(own);
    contents_.release(own);
    if (rare_) {
        rare_->comments.release(own);
        rare_->cdatas.release(own);
        if (!own) delete rare_;
    }
    // Last: every other member may hold its memory.
    delete owned;
}

void XMLElement::OwnArena(std::unique_ptr<xml::Arena> arena) {
    delete ownedArena();
    parentWord_ = (parentWord_ & ~kOwnsArena) | (arena ? kOwnsArena : 0);
    xml::setOwnedArena(this, arena.release());
}

void XMLElement::SetElementName(const char* startTag, int nameMode) {
    RemoveAllVariables();
    RemoveAllElements();
    RemoveAllComments();
    setElementName(startTag ? startTag : "", nameMode);
}

void XMLElement::setElementName(std::string_view text, int nameMode) {
    xml::Arena* own = ownArena();
    if (nameMode == 1) {
        name_.assign(text, own);
        return;
    }

    // The tag's own '<' is left out like any other.
    const std::size_t nameStart = text.starts_with('<') ? 1 : 0;
    std::size_t i = nameStart;
    bool plain = true;
    for (CharKind kind;
         i < text.size() && (kind = kNameChars[static_cast<unsigned char>(text[i])]) != kEndsName;
         ++i)
        plain = plain && kind == kPlain;
    if (plain) {
        // Nothing to leave out or encode: the name is stored as it stands.
        name_.assign(text.substr(nameStart, i - nameStart), own);
    } else {
        std::string kept;
        for (char c : text.substr(0, i))
            if (c != '<') kept += c;
        name_.assign(xml::encodeEntities(kept), own);
    }

    // The array is sized once: the attributes are counted before they are made. The slots are
    // left uninitialised, as clearing them cost more than finding the attributes.
    struct Found {
        const char* name;
        std::size_t nameSize;
        const char* value;
        std::size_t valueSize;
    };
    Found found[kAttributesAtOnce];
    std::size_t count = 0;
    forEachAttribute(text, i, [&](std::string_view name, std::string_view value) {
        if (count < kAttributesAtOnce)
            found[count] = {name.data(), name.size(), value.data(), value.size()};
        ++count;
    });
    if (count == 0) return;
    const auto make = [&](std::string_view name, std::string_view value) {
        auto* variable =
            own ? XMLVariable::NewPlaced(name, value, *own) : new XMLVariable(name, value);
        variable->setOwner(this);
        return variable;
    };
    if (count <= kAttributesAtOnce) {
        XMLVariable* made[kAttributesAtOnce];
        for (std::size_t k = 0; k < count; ++k)
            made[k] =
                make({found[k].name, found[k].nameSize}, {found[k].value, found[k].valueSize});
        variables_.assignExactly(made, count, own);
    } else {
        variables_.reserveExactly(count, own);
        forEachAttribute(text, i, [&](std::string_view name, std::string_view value) {
            variables_.push_back(make(name, value), own, kVariableStep);
        });
    }
}

std::size_t XMLElement::GetElementName(char* buffer, bool raw) const {
    return xml::copyOut(name_, buffer, raw);
}

int XMLElement::GetDepth() const {
    int depth = 0;
    for (const XMLElement* e = GetParent(); e; e = e->GetParent())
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
        const std::string_view stored = variables_[i]->name();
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

void XMLElement::noteAdded(const XMLElement* child) {
    xml::Arena* arena = treeArena();
    if (arena && (!child || xml::arenaOf(child) != arena)) arena->markMixed();
}

void XMLElement::noteLeafAdded() {
    if (xml::Arena* arena = treeArena()) arena->markMixed();
}

void xml::markTreeMixed(XMLElement* element) {
    element->noteLeafAdded();
}

int XMLElement::AddElement(XMLElement* child) {
    noteAdded(child);
    if (child) child->SetParent(this);
    children_.push_back(child, ownArena(), kChildStep);
    return GetChildElementCount();
}

int XMLElement::AddVariable(XMLVariable* variable) {
    if (variable) {
        noteLeafAdded();
        variable->SetOwnerElement(this);
        variables_.push_back(variable, ownArena(), kVariableStep);
    }
    return GetVariableCount();
}

int XMLElement::AddComment(XMLComment* comment, int position) {
    if (comment) {
        noteLeafAdded();
        comment->SetParent(this, position);
        rare().comments.push_back(comment, ownArena(), kCommentStep);
    }
    return GetCommentCount();
}

int XMLElement::AddContent(XMLContent* content, int position) {
    if (content) {
        noteLeafAdded();
        content->SetParent(this, position);
        contents_.push_back(content, ownArena(), kContentStep);
    }
    return GetContentCount();
}

int XMLElement::AddCData(XMLCData* cdata, int position) {
    if (cdata) {
        noteLeafAdded();
        cdata->SetParent(this, position);
        rare().cdatas.push_back(cdata, ownArena(), kCDataStep);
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
    if (rare_) deleteAll(rare_->comments);
}
void XMLElement::RemoveAllContents() {
    deleteAll(contents_);
}
void XMLElement::RemoveAllCDatas() {
    if (rare_) deleteAll(rare_->cdatas);
}

void XMLElement::SetIndentation(bool withBlanks, int count) {
    // The default needs no block.
    if (!rare_ && !withBlanks && count == kNoRare.indentCount) return;
    rare().indentWithBlanks = withBlanks;
    rare().indentCount = count;
}

XMLElement::Rare& XMLElement::rare() {
    if (!rare_) {
        xml::Arena* own = ownArena();
        rare_ = own ? new (own->allocate(sizeof(Rare), alignof(Rare))) Rare : new Rare;
    }
    return *rare_;
}
