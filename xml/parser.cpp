#include "xml/parser.h"

#include "xml/arena.h"
#include "xml/document.h"
#include "xml/end_tags.h"

#include <string>

namespace xml {

namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view kCDataStart = "<![CDATA[";

class Parser {
public:
    Parser(std::string_view text, std::size_t start, XMLHeader& header, int& status, Arena& arena)
        : text_(text), header_(header), status_(status), endTags_(text, start), arena_(arena) {}

    std::unique_ptr<XMLElement> parseLevel(XMLElement* parent, std::size_t begin, std::size_t end,
                                           int level);

private:
    // Searches stay inside the text of the level being parsed.
    std::size_t find(char c, std::size_t from, std::size_t end) const {
        return text_.substr(0, end).find(c, from);
    }
    std::size_t find(std::string_view s, std::size_t from, std::size_t end) const {
        return text_.substr(0, end).find(s, from);
    }
    void offerContent(XMLElement* parent, std::size_t from, std::size_t to);
    void fail() { status_ = XML::kUnterminated; }
    std::unique_ptr<XMLElement> newElement(XMLElement* parent, std::string_view tag) {
        if (!parent) return std::make_unique<XMLElement>(nullptr, tag, &arena_);
        return std::unique_ptr<XMLElement>(new (arena_) XMLElement(parent, tag, &arena_));
    }

    std::string_view text_;
    XMLHeader& header_;
    int& status_;
    EndTagIndex endTags_;
    // Everything below the top level comes from it; a top-level element is the root or is
    // dropped, so only its texts and arrays do.
    Arena& arena_;
};

// Only tabs are trimmed: line breaks and blanks between tags stay contents.
void Parser::offerContent(XMLElement* parent, std::size_t from, std::size_t to) {
    if (!parent) return;
    while (from < to && text_[from] == '\t')
        ++from;
    while (to > from && text_[to - 1] == '\t')
        --to;
    if (from == to) return;
    const int position = parent->GetChildElementCount();
    parent->AddContent(new (arena_)
                           XMLContent(parent, position, text_.substr(from, to - from), &arena_),
                       position);
}

std::unique_ptr<XMLElement> Parser::parseLevel(XMLElement* parent, std::size_t begin,
                                               std::size_t end, int level) {
    // At the top level the element that becomes the root; below it the element whose end tag
    // comes next and attaches it to the parent.
    std::unique_ptr<XMLElement> built;
    std::size_t pos = begin;
    for (std::size_t open; (open = find('<', pos, end)) != npos;) {
        offerContent(parent, pos, open);
        const std::string_view rest = text_.substr(open, end - open);
        const bool cdata = rest.starts_with(kCDataStart);
        std::size_t close =
            cdata ? find("]]>", open + kCDataStart.size(), end) : find('>', open, end);
        if (close == npos) return built;
        if (cdata) close += 2;
        const std::string_view tag = text_.substr(open, close + 1 - open);
        pos = close + 1;
        const int childCount = parent ? parent->GetChildElementCount() : 0;

        if (tag.starts_with("<!--") || tag.starts_with("<?")) {
            // The text leaves out the first four characters and the two before '>'; shorter tags
            // give an empty text.
            const std::string_view body = tag.size() >= 7 ? tag.substr(4, tag.size() - 7) : "";
            if (parent)
                parent->AddComment(new (arena_) XMLComment(parent, childCount, body, &arena_),
                                   childCount);
            else
                header_.AddComment(new XMLComment(nullptr, built ? 1 : 0, body, nullptr),
                                   built ? 1 : 0);
        } else if (cdata) {
            // A CDATA section outside the root element belongs nowhere and is skipped.
            if (parent) {
                const std::string_view body =
                    tag.substr(kCDataStart.size(), tag.size() - kCDataStart.size() - 3);
                parent->AddCData(new (arena_) XMLCData(parent, childCount, body, &arena_),
                                 childCount);
            }
        } else if (tag.starts_with("</")) {
            if (parent && built) parent->AddElement(built.release());
        } else if (tag.size() >= 3 && tag[tag.size() - 2] == '/') {
            if (level > XML::kMaxDepth) {
                fail();
                return built;
            }
            auto element = newElement(parent, tag);
            if (parent)
                parent->AddElement(element.release());
            else if (!built)
                built = std::move(element);
        } else {
            if (level > XML::kMaxDepth) {
                fail();
                return built;
            }
            const auto endTag = endTags_.find(open);
            // The end tag must lie inside this level's text, behind the start tag.
            if (!endTag || endTag->start < pos || endTag->after > end) {
                fail();
                return built;
            }
            auto element = newElement(parent, tag);
            parseLevel(element.get(), pos, endTag->start, level + 1);
            built = std::move(element);
            pos = endTag->start;
        }
    }
    offerContent(parent, pos, end);
    return built;
}

} // namespace

std::unique_ptr<XMLElement> parseElements(std::string_view text, std::size_t start,
                                          XMLHeader& header, int& status) {
    const std::size_t first = text.find('<', start);
    if (first == npos) return nullptr;
    auto arena = std::make_unique<Arena>();
    Parser parser(text, first, header, status, *arena);
    std::unique_ptr<XMLElement> root = parser.parseLevel(nullptr, first, text.size(), 1);
    if (root) root->OwnArena(std::move(arena));
    return root;
}

} // namespace xml
