// An element: name, attributes, child elements, contents, comments and CDATA sections. An
// element owns everything below it. Getters of texts follow the buffer and `raw` rules of
// nodes.h.
#pragma once

#include "xml/nodes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XMLCoder;
class XMLHeader;
class XMLOutput;

class XMLElement : public xml::ArenaNode {
public:
    // Builds the element from start-tag text (see SetElementName).
    XMLElement(XMLElement* parent, const char* startTag, int nameMode);
    // Name mode 0 from start-tag text that need not end in a zero byte; allocated in the arena
    // when one is given (its texts, arrays and attributes come from it too), else on the heap.
    XMLElement(XMLElement* parent, std::string_view startTag, xml::Arena* arena);
    ~XMLElement();
    XMLElement(const XMLElement&) = delete;
    XMLElement& operator=(const XMLElement&) = delete;

    // Deletes the attributes, children and comments, then takes the name and the attributes
    // from the text. Name mode 1: the whole text is the name, stored as given. Name mode 0: the
    // text is a start tag; the name runs to the first blank, tab, '"', '/' or '>' (every '<' left
    // out) and is stored entity-encoded; attributes follow as name="value" and are stored as they
    // stand.
    void SetElementName(const char* startTag, int nameMode);
    std::size_t GetElementName(char* buffer, bool raw) const;

    XMLElement* GetParent() const { return reinterpret_cast<XMLElement*>(parentWord_ & ~kFlags); }
    void SetParent(XMLElement* parent) {
        parentWord_ = reinterpret_cast<std::uintptr_t>(parent) | (parentWord_ & kFlags);
    }
    // The number of ancestors.
    int GetDepth() const;

    // The arrays in document order. A null child slot stands for a child swapped out to a file.
    XMLElement* const* GetChildElements() const { return children_.data(); }
    int GetChildElementCount() const { return static_cast<int>(children_.size()); }
    XMLVariable* const* GetVariables() const { return variables_.data(); }
    int GetVariableCount() const { return static_cast<int>(variables_.size()); }
    XMLContent* const* GetContents() const { return contents_.data(); }
    int GetContentCount() const { return static_cast<int>(contents_.size()); }
    XMLComment* const* GetComments() const { return rareOrNone().comments.data(); }
    int GetCommentCount() const { return static_cast<int>(rareOrNone().comments.size()); }
    XMLCData* const* GetCDatas() const { return rareOrNone().cdatas.data(); }
    int GetCDataCount() const { return static_cast<int>(rareOrNone().cdatas.size()); }

    // Index among the children, or -1.
    int FindElement(const XMLElement* child) const;
    // Index of the first attribute whose decoded name equals `name` byte for byte, or -1.
    int FindVariable(const char* name) const;
    // The first attribute whose decoded name equals `name`; when there is none and `create` is
    // true, a new attribute with the name and the default value (both encoded) is appended.
    XMLVariable* GetVariable(const char* name, bool create, const char* defaultValue);

    // Each takes ownership, sets the node's owner (and position) and answers the new count.
    // A null child appends an empty slot (a child swapped out to a file); other null nodes are
    // not added.
    int AddElement(XMLElement* child);
    int AddVariable(XMLVariable* variable);
    int AddComment(XMLComment* comment, int position);
    int AddContent(XMLContent* content, int position);
    int AddCData(XMLCData* cdata, int position);

    // Each deletes every item of its kind, last first. Empty child slots first have their swap
    // file deleted.
    void RemoveAllElements();
    void RemoveAllVariables();
    void RemoveAllComments();
    void RemoveAllContents();
    void RemoveAllCDatas();

    // Writer settings: the indentation unit is `count` tabs, or `count` blanks when
    // `withBlanks` is set (by default one tab).
    void SetIndentation(bool withBlanks, int count);

    // Writes the element and everything below it with the header's parts around it (mode 0
    // UTF-8 text, 1 memory, 3 UTF-16LE text). With a coder the text goes through its Encode
    // first (modes 0 and 1 only). Swapped-out elements anywhere below are reloaded first. Names,
    // values and contents are written in stored form, so the output is well-formed whatever they
    // hold; `raw` is accepted for callers of the original interface. Answers false when nothing
    // could be written or a write failed.
    bool Export(XMLOutput& target, bool writeChildren, bool raw, int mode, XMLHeader* header,
                XMLCoder* coder);
    // The text of one element at `depth` and everything below it.
    static void ExportText(XMLOutput& target, XMLElement* element, int depth, bool writeChildren,
                           bool raw, int mode);
    // An estimate of the exported size: the lengths of all texts plus an allowance per node and
    // per reserved array slot.
    std::size_t GetMemorySize() const;

    // The child indices from the root to this element, each followed by '-' ("2-0-" for the
    // first child of the root's third child; empty for the root). Answers the length; writes it
    // with a terminator when a buffer is given.
    std::size_t GetPathString(char* buffer) const;

    // Swap files: child slot i is kept in "<path>-<i>.xmltmp" (or "<i>.xmltmp" for the root),
    // relative to the current directory, with the path string's final '-' left out.
    bool DeleteTempFile(int index) const;
    // Answers 1 when slot `index` holds a child afterwards (reloaded from its swap file, which is
    // then deleted), 0 otherwise.
    int ReloadElement(int index);
    void ReloadAllElements();

    // The arena the tree below this element was parsed into, freed with the element (its root).
    // The element must come from plain `new`, as the parser's roots do: the arena is named in the
    // word in front of it.
    void OwnArena(std::unique_ptr<xml::Arena> arena);
    // For the parser: the element's empty arrays become copies of these, sized to them. The
    // nodes already name the element as their owner.
    void AdoptParsed(XMLElement* const* children, std::size_t childCount,
                     XMLContent* const* contents, std::size_t contentCount,
                     XMLComment* const* comments, std::size_t commentCount, XMLCData* const* cdatas,
                     std::size_t cdataCount) {
        xml::Arena* own = ownArena();
        if (childCount) children_.assignExactly(children, childCount, own);
        if (contentCount) contents_.assignExactly(contents, contentCount, own);
        if (commentCount) rare().comments.assignExactly(comments, commentCount, own);
        if (cdataCount) rare().cdatas.assignExactly(cdatas, cdataCount, own);
    }

private:
    // Where the element's own texts and arrays live: its arena, or the heap.
    xml::Arena* ownArena() const { return parentWord_ & kInArena ? xml::arenaOf(this) : nullptr; }
    // The arena of the tree the element belongs to, if any.
    xml::Arena* treeArena() const {
        xml::Arena* owned = ownedArena();
        return owned ? owned : ownArena();
    }
    // The arena this element owns: the one its tree was parsed into, when it is the root.
    xml::Arena* ownedArena() const {
        return parentWord_ & kOwnsArena ? xml::ownedArenaOf(this) : nullptr;
    }
    void setElementName(std::string_view startTag, int nameMode);
    // Notes in the element's arena when an element that is not its own joins the tree (or an
    // empty slot).
    void noteAdded(const XMLElement* child);
    // A leaf does not tell which arena it comes from: any leaf that joins the tree, or a leaf of
    // the tree that takes memory of the heap, has the tree freed destructor by destructor.
    void noteLeafAdded();
    friend void xml::markTreeMixed(XMLElement* element);
    std::string pathString() const;
    std::string swapFileName(int index) const;
    void appendIndentation(std::string& line, int depth) const;
    static void writeText(XMLOutput& target, const XMLElement& element, int depth,
                          bool writeChildren, int mode, std::string& line);

    // What few elements have, in one block made when first needed, where the element's own
    // arrays live: comments, CDATA sections and writer settings other than the default.
    struct Rare {
        xml::NodeList<XMLComment> comments;
        xml::NodeList<XMLCData> cdatas;
        int indentCount = 1;
        bool indentWithBlanks = false;
    };
    static const Rare kNoRare;
    const Rare& rareOrNone() const { return rare_ ? *rare_ : kNoRare; }
    Rare& rare();

    // The parent, with the element's flags in the low bits of its address: whether the element
    // lives in an arena, and whether it owns one (the root of a parsed tree).
    static constexpr std::uintptr_t kInArena = 1;
    static constexpr std::uintptr_t kOwnsArena = 2;
    static constexpr std::uintptr_t kFlags = kInArena | kOwnsArena;

    xml::StoredText name_;
    std::uintptr_t parentWord_;
    xml::NodeList<XMLElement> children_;
    xml::NodeList<XMLVariable> variables_;
    xml::NodeList<XMLContent> contents_;
    Rare* rare_ = nullptr;
};
