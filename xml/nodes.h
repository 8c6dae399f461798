// The leaf nodes of a document: attributes, contents, comments, CDATA sections and the header
// (declaration and the comments outside the root element).
//
// Names, values and contents are kept in stored form: parsed text as it stands in the document,
// set text entity-encoded unless `raw` is true. Every getter takes a destination buffer and a
// `raw` flag: raw answers the stored form, otherwise the decoded form; with a null buffer it
// answers the length it would write (without the terminator) and writes nothing, so a caller
// asks for the length first and passes a buffer of at least that length + 1.
// Null text arguments count as empty texts.
#pragma once

#include "xml/arena.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XMLElement;
class XMLOutput;

namespace xml {

// Notes in the arena of the tree `element` belongs to that a node of the arena now holds memory
// of the heap, or may: freeing the tree then runs every destructor.
void markTreeMixed(XMLElement* element);

// What contents, comments and CDATA sections share: an owner, a position among the owner's
// children and a text, which a parsed node keeps inside (see StoredText::insideSize).
template <typename Leaf> class PositionedText : public LeafNode<Leaf> {
public:
    ~PositionedText() {
        if (!textInside_) text_.release(false);
    }
    PositionedText(const PositionedText&) = delete;
    PositionedText& operator=(const PositionedText&) = delete;

    XMLElement* GetParent() const { return owner_; }
    int GetPosition() const { return position_; }
    void SetParent(XMLElement* owner, int position) {
        // The tree that holds the node may no longer be found through its owner.
        if (nodeInArena_ && owner_ && owner_ != owner) markTreeMixed(owner_);
        owner_ = owner;
        position_ = position;
    }

protected:
    friend class LeafNode<Leaf>;
    // From the heap (or built in place), with the text from the heap.
    PositionedText(XMLElement* owner, int position, std::string_view text)
        : owner_(owner), position_(position) {
        text_.assignOnHeap(text, false);
    }
    // In an arena block of sizeof(Leaf) + placedSize(text) bytes, the text kept inside.
    struct Placed {};
    PositionedText(XMLElement* owner, int position, std::string_view text, Placed)
        : owner_(owner), position_(position), nodeInArena_(true), textInside_(true) {
        StoredText::placeAt(reinterpret_cast<char*>(this) + offsetof(PositionedText, text_), text);
    }
    // The bytes a placed node needs beyond its size: the text is its last member.
    static std::size_t placedSize(std::string_view text) {
        static_assert(offsetof(PositionedText, text_) + sizeof(StoredText) == sizeof(Leaf));
        return StoredText::insideSize(text) - sizeof(StoredText);
    }
    bool inArena() const { return nodeInArena_; }
    std::string_view text() const { return textInside_ ? text_.viewInside() : text_.view(); }
    const char* c_str() const { return text().data(); }
    // A text set later comes from the heap.
    void replaceText(std::string_view text) {
        if (nodeInArena_ && owner_) markTreeMixed(owner_);
        if (textInside_)
            text_.replaceInside(text);
        else
            text_.assignOnHeap(text, false);
        textInside_ = false;
    }

private:
    XMLElement* owner_;
    int position_;
    bool nodeInArena_ = false;
    bool textInside_ = false;
    StoredText text_;
};

} // namespace xml

// An attribute.
class XMLVariable : public xml::LeafNode<XMLVariable> {
public:
    XMLVariable(const char* name, const char* value, bool raw);
    // Both texts already in stored form, kept as given, from the heap.
    XMLVariable(std::string_view storedName, std::string_view storedValue);
    // As above in the arena (the parser's attributes), with both texts kept inside the
    // attribute, its last member.
    static XMLVariable* NewPlaced(std::string_view storedName, std::string_view storedValue,
                                  xml::Arena& arena);
    ~XMLVariable();
    XMLVariable(const XMLVariable&) = delete;
    XMLVariable& operator=(const XMLVariable&) = delete;

    std::size_t GetName(char* buffer, bool raw) const;
    std::size_t GetValue(char* buffer, bool raw) const;
    void SetName(const char* name, bool raw);
    void SetValue(const char* value, bool raw);
    // Answers the previous owner.
    XMLElement* SetOwnerElement(XMLElement* owner);
    XMLElement* GetOwnerElement() const {
        return reinterpret_cast<XMLElement*>(ownerWord_ & ~kFlags);
    }
    void Clear();
    std::size_t GetMemorySize() const;

private:
    friend class XMLElement;
    friend class xml::LeafNode<XMLVariable>;
    explicit XMLVariable(std::uintptr_t flags) : ownerWord_(flags) {}
    bool inArena() const { return ownerWord_ & kInArena; }
    bool textsInside() const { return ownerWord_ & kTextsInside; }
    std::string_view name() const { return textsInside() ? texts_.firstInside() : texts_.first(); }
    std::string_view value() const {
        return textsInside() ? texts_.secondInside() : texts_.second();
    }
    void setOwner(XMLElement* owner) {
        ownerWord_ = reinterpret_cast<std::uintptr_t>(owner) | (ownerWord_ & kFlags);
    }
    // Texts set later come from the heap.
    void replaceTexts(std::string_view name, std::string_view value);

    // The owner, with flags in the low bits of its address: a flag of its own would cost the
    // attribute a word.
    static constexpr std::uintptr_t kInArena = 1;
    static constexpr std::uintptr_t kTextsInside = 2;
    static constexpr std::uintptr_t kFlags = kInArena | kTextsInside;
    std::uintptr_t ownerWord_ = 0;
    // Name and value.
    xml::StoredTextPair texts_;
};

// Text between tags. Its position is the number of the owner's child elements before it.
class XMLContent : public xml::PositionedText<XMLContent> {
public:
    XMLContent(XMLElement* owner, int position, const char* text, bool raw);
    // The text already in stored form (the parser's contents), kept as given, in the arena with
    // the text right behind the content.
    static XMLContent* NewPlaced(XMLElement* owner, int position, std::string_view stored,
                                 xml::Arena& arena) {
        return new (arena, placedSize(stored)) XMLContent(owner, position, stored, Placed{});
    }

    std::size_t GetValue(char* buffer, bool raw) const;
    void SetValue(const char* text, bool raw);
    std::size_t GetMemorySize() const;

private:
    friend class XMLElement;
    using PositionedText::PositionedText;
};

// A comment (or processing instruction); its text is kept and returned unchanged. A comment of
// the header has no owner and position 0 (before the root element) or 1 (after it).
class XMLComment : public xml::PositionedText<XMLComment> {
public:
    XMLComment(XMLElement* owner, int position, const char* text);
    // From the heap.
    XMLComment(XMLElement* owner, int position, std::string_view text)
        : PositionedText(owner, position, text) {}
    // In the arena, the text right behind the comment (the parser's comments).
    static XMLComment* NewPlaced(XMLElement* owner, int position, std::string_view text,
                                 xml::Arena& arena) {
        return new (arena, placedSize(text)) XMLComment(owner, position, text, Placed{});
    }

    const char* GetText() const { return c_str(); }
    std::size_t GetMemorySize() const;

private:
    using PositionedText::PositionedText;
};

// A CDATA section; its text is kept and returned unchanged.
class XMLCData : public xml::PositionedText<XMLCData> {
public:
    XMLCData(XMLElement* owner, int position, const char* text);
    // In the arena, the text right behind the section (the parser's sections).
    static XMLCData* NewPlaced(XMLElement* owner, int position, std::string_view text,
                               xml::Arena& arena) {
        return new (arena, placedSize(text)) XMLCData(owner, position, text, Placed{});
    }

    const char* GetText() const { return c_str(); }
    std::size_t GetMemorySize() const;

private:
    using PositionedText::PositionedText;
};

// The declaration and the comments outside the root element.
class XMLHeader {
public:
    explicit XMLHeader(const char* declaration);
    ~XMLHeader();
    XMLHeader(const XMLHeader&) = delete;
    XMLHeader& operator=(const XMLHeader&) = delete;

    // Frees the declaration and the comments.
    void Clear();
    const char* GetDeclaration() const { return declaration_.c_str(); }
    // The declaration becomes the standard one with the given encoding name.
    void SetEncoding(const char* name);
    // Takes ownership; answers the new count.
    int AddComment(XMLComment* comment, int position);
    XMLComment* const* GetComments() const { return comments_.data(); }
    int GetCommentCount() const { return static_cast<int>(comments_.size()); }
    void RemoveAllComments();

    // Position 0: the declaration and CR LF; then, for either position, each comment of that
    // position on a line of its own.
    void Export(XMLOutput& target, int position, int mode) const;
    std::size_t GetMemorySize() const;

private:
    std::string declaration_;
    std::vector<XMLComment*> comments_;
};
