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

// An attribute.
class XMLVariable : public xml::ArenaNode {
public:
    XMLVariable(const char* name, const char* value, bool raw);
    // Both texts already in stored form, kept as given (the parser's attributes); allocated in
    // the arena when one is given, else on the heap.
    XMLVariable(std::string_view storedName, std::string_view storedValue, xml::Arena* arena)
        : name_(storedName, arena), value_(storedValue, arena), ownerWord_(arena ? kInArena : 0) {}
    // As above in the arena, with both texts placed right behind the attribute.
    static XMLVariable* NewPlaced(std::string_view storedName, std::string_view storedValue,
                                  xml::Arena& arena) {
        const auto nameSize = xml::StoredText::placedSize(storedName);
        const auto valueSize = xml::StoredText::placedSize(storedValue);
        if (!nameSize || !valueSize)
            return new (arena) XMLVariable(storedName, storedValue, &arena);
        auto* variable = new (arena, *nameSize + *valueSize) XMLVariable(arena);
        char* at = reinterpret_cast<char*>(variable + 1);
        at = variable->name_.place(storedName, at);
        variable->value_.place(storedValue, at);
        return variable;
    }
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
        return reinterpret_cast<XMLElement*>(ownerWord_ & ~kInArena);
    }
    void Clear();
    std::size_t GetMemorySize() const;

private:
    friend class XMLElement;
    // Empty, in the arena; for NewPlaced.
    explicit XMLVariable(xml::Arena&) : ownerWord_(kInArena) {}
    xml::Arena* arena() const { return ownerWord_ & kInArena ? xml::arenaOf(this) : nullptr; }
    void setOwner(XMLElement* owner) {
        ownerWord_ = reinterpret_cast<std::uintptr_t>(owner) | (ownerWord_ & kInArena);
    }

    xml::StoredText name_;
    xml::StoredText value_;
    // The owner, with the lowest bit set when the attribute lives in an arena: a flag of its
    // own would cost the attribute a word.
    static constexpr std::uintptr_t kInArena = 1;
    std::uintptr_t ownerWord_ = 0;
};

// Text between tags. Its position is the number of the owner's child elements before it.
class XMLContent : public xml::ArenaNode {
public:
    XMLContent(XMLElement* owner, int position, const char* text, bool raw);
    // The text already in stored form, kept as given (the parser's contents); allocated in the
    // arena when one is given, else on the heap.
    XMLContent(XMLElement* owner, int position, std::string_view stored, xml::Arena* arena)
        : owner_(owner), position_(position), inArena_(arena != nullptr), text_(stored, arena) {}
    // As above in the arena, with the text placed right behind the content.
    static XMLContent* NewPlaced(XMLElement* owner, int position, std::string_view stored,
                                 xml::Arena& arena) {
        const auto textSize = xml::StoredText::placedSize(stored);
        if (!textSize) return new (arena) XMLContent(owner, position, stored, &arena);
        auto* content = new (arena, *textSize) XMLContent(owner, position, arena);
        content->text_.place(stored, reinterpret_cast<char*>(content + 1));
        return content;
    }
    ~XMLContent();
    XMLContent(const XMLContent&) = delete;
    XMLContent& operator=(const XMLContent&) = delete;

    std::size_t GetValue(char* buffer, bool raw) const;
    void SetValue(const char* text, bool raw);
    void SetParent(XMLElement* owner, int position);
    XMLElement* GetParent() const { return owner_; }
    int GetPosition() const { return position_; }
    std::size_t GetMemorySize() const;

private:
    friend class XMLElement;
    // With an empty text, in the arena; for NewPlaced.
    XMLContent(XMLElement* owner, int position, xml::Arena&)
        : owner_(owner), position_(position), inArena_(true) {}

    XMLElement* owner_;
    int position_;
    bool inArena_ = false;
    xml::StoredText text_;
};

// A comment (or processing instruction); its text is kept and returned unchanged. A comment of
// the header has no owner and position 0 (before the root element) or 1 (after it).
class XMLComment : public xml::ArenaNode {
public:
    XMLComment(XMLElement* owner, int position, const char* text);
    // Allocated in the arena when one is given, else on the heap.
    XMLComment(XMLElement* owner, int position, std::string_view text, xml::Arena* arena);
    ~XMLComment();
    XMLComment(const XMLComment&) = delete;
    XMLComment& operator=(const XMLComment&) = delete;

    const char* GetText() const { return text_.c_str(); }
    void SetParent(XMLElement* owner, int position);
    XMLElement* GetParent() const { return owner_; }
    int GetPosition() const { return position_; }
    std::size_t GetMemorySize() const;

private:
    XMLElement* owner_;
    int position_;
    bool inArena_ = false;
    xml::StoredText text_;
};

// A CDATA section; its text is kept and returned unchanged.
class XMLCData : public xml::ArenaNode {
public:
    XMLCData(XMLElement* owner, int position, const char* text);
    // Allocated in the arena when one is given, else on the heap.
    XMLCData(XMLElement* owner, int position, std::string_view text, xml::Arena* arena);
    ~XMLCData();
    XMLCData(const XMLCData&) = delete;
    XMLCData& operator=(const XMLCData&) = delete;

    const char* GetText() const { return text_.c_str(); }
    void SetParent(XMLElement* owner, int position);
    XMLElement* GetParent() const { return owner_; }
    int GetPosition() const { return position_; }
    std::size_t GetMemorySize() const;

private:
    XMLElement* owner_;
    int position_;
    bool inArena_ = false;
    xml::StoredText text_;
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
