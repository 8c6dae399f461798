#include "xml/parser.h"

#include "xml/arena.h"
#include "xml/document.h"
#include "xml/end_tags.h"
#include "xml/find_byte.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace xml {

namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::size_t kReservedSlotsAtMost = std::size_t{4} << 20;

// Parses the levels of a text, each element's content in a level of its own. An element ends at
// the end tag that the walk of EndTagIndex finds for it. A single pass finds it too, by nesting,
// as long as the parser reads every tag as the walk does; at the first tag it does not (or when
// an element stays open or nests too deep) the single pass gives up and the text is parsed again
// with the index, which answers every such case as before.
class Parser {
public:
    // Without an index the parser makes a single pass.
    Parser(std::string_view text, int& status, Arena& arena, const EndTagIndex* endTags)
        : text_(text), status_(status), arena_(arena), endTags_(endTags) {
        // Reserved, not touched: a level of very many children then never moves its stack, and
        // pages are only backed as the stack reaches them. Every child and content takes at least
        // four bytes of text. The reservation is bounded so that a huge text asks for no more
        // address space up front than a few tens of megabytes; beyond it the stacks grow.
        const std::size_t slots = std::min(text.size() / 4, kReservedSlotsAtMost);
        children_.reserve(slots);
        contents_.reserve(slots);
    }

    std::unique_ptr<XMLElement> parseTop(std::size_t first) {
        std::size_t pos = first;
        return parseLevel(nullptr, pos, text_.size(), 1);
    }
    bool gaveUp() const { return gaveUp_; }
    // The comments outside the root element, for the header.
    std::vector<std::unique_ptr<XMLComment>>& outerComments() { return outerComments_; }

private:
    // Where each level's nodes begin on the scratch stacks; a level's nodes are copied into its
    // element's arrays, sized once, when the level ends.
    struct Marks {
        std::size_t children, contents, comments, cdatas;
    };

    std::unique_ptr<XMLElement> parseLevel(XMLElement* parent, std::size_t& pos, std::size_t end,
                                           int level);
    std::unique_ptr<XMLElement> parseTags(XMLElement* parent, std::size_t& pos, std::size_t end,
                                          int level, const Marks& marks);

    // Searches stay inside the text of the level being parsed.
    std::size_t find(char c, std::size_t from, std::size_t end) const {
        return findByte(text_.substr(0, end), c, from);
    }
    std::size_t find(std::string_view s, std::size_t from, std::size_t end) const {
        return text_.substr(0, end).find(s, from);
    }
    void offerContent(XMLElement* parent, std::size_t from, std::size_t to, int position);
    // The first '<' from `from` that lies before `end`. The answer of the last search over the
    // whole text is kept: finding a tag's end looks for the next '<' anyway, where the next tag
    // then starts.
    std::size_t findOpen(std::size_t from, std::size_t end) {
        if (from < openFrom_ || from > openAt_) {
            openFrom_ = from;
            openAt_ = findByte(text_, '<', from);
        }
        return openAt_ < end ? openAt_ : npos;
    }
    struct TagScan {
        std::size_t close = npos; // its '>'
        bool holdsOpen = false;   // a '<' behind the first
    };
    TagScan scanTag(std::size_t open, std::size_t end);
    static bool slashOutsideQuotes(std::string_view tag);
    static bool readAsWalked(std::string_view tag, const TagScan& scan, bool endTag, bool opens);
    void fail() { status_ = XML::kUnterminated; }
    std::unique_ptr<XMLElement> newElement(XMLElement* parent, std::string_view tag) {
        // A top-level element is the root or is dropped; only what lies below it is the arena's.
        if (!parent) return std::make_unique<XMLElement>(nullptr, tag, nullptr);
        return std::unique_ptr<XMLElement>(new (arena_) XMLElement(parent, tag, &arena_));
    }

    std::string_view text_;
    int& status_;
    Arena& arena_;
    const EndTagIndex* endTags_;
    bool gaveUp_ = false;
    // The '>' of the end tag that closed the last level of a single pass.
    std::size_t endTagClose_ = 0;
    std::size_t openFrom_ = npos;
    std::size_t openAt_ = 0;
    std::vector<XMLElement*> children_;
    std::vector<XMLContent*> contents_;
    std::vector<XMLComment*> comments_;
    std::vector<XMLCData*> cdatas_;
    std::vector<std::unique_ptr<XMLComment>> outerComments_;
};

// Only tabs are trimmed: line breaks and blanks between tags stay contents.
void Parser::offerContent(XMLElement* parent, std::size_t from, std::size_t to, int position) {
    if (!parent) return;
    while (from < to && text_[from] == '\t')
        ++from;
    while (to > from && text_[to - 1] == '\t')
        --to;
    if (from == to) return;
    contents_.push_back(
        XMLContent::NewPlaced(parent, position, text_.substr(from, to - from), arena_));
}

// A tag other than CDATA ends at its first '>'.
Parser::TagScan Parser::scanTag(std::size_t open, std::size_t end) {
    TagScan scan;
    const std::size_t nextOpen = findOpen(open + 1, end);
    scan.close = find('>', open + 1, nextOpen == npos ? end : nextOpen);
    if (scan.close == npos && nextOpen != npos) {
        scan.holdsOpen = true;
        scan.close = find('>', nextOpen, end);
    }
    return scan;
}

// Most tags hold no '/' at all; only those that do need their quotes followed.
bool Parser::slashOutsideQuotes(std::string_view tag) {
    if (findByte(tag, '/', 0) == npos) return false;
    bool quoted = false;
    for (const char c : tag) {
        if (c == '"') quoted = !quoted;
        if (c == '/' && !quoted) return true;
    }
    return false;
}

// The walk of EndTagIndex ends a tag that is no end tag at its first '/' outside double quotes
// when that comes before its '>', and takes such a tag as one that does not nest; it starts the
// next tag at the next '<'. The parser reads the same when the tag holds no '<' and both agree on
// whether it nests.
bool Parser::readAsWalked(std::string_view tag, const TagScan& scan, bool endTag, bool opens) {
    if (scan.holdsOpen) return false;
    if (endTag) return true;
    const bool comment = tag.starts_with("<!--") || tag.starts_with("<?");
    const bool walkOpens = !comment && tag[tag.size() - 2] != '/' &&
                           !slashOutsideQuotes(tag.substr(1, tag.size() - 2));
    return walkOpens == opens;
}

std::unique_ptr<XMLElement> Parser::parseLevel(XMLElement* parent, std::size_t& pos,
                                               std::size_t end, int level) {
    const Marks marks{children_.size(), contents_.size(), comments_.size(), cdatas_.size()};
    std::unique_ptr<XMLElement> built = parseTags(parent, pos, end, level, marks);
    if (parent) {
        parent->AdoptParsed(children_.data() + marks.children, children_.size() - marks.children,
                            contents_.data() + marks.contents, contents_.size() - marks.contents,
                            comments_.data() + marks.comments, comments_.size() - marks.comments,
                            cdatas_.data() + marks.cdatas, cdatas_.size() - marks.cdatas);
    }
    children_.resize(marks.children);
    contents_.resize(marks.contents);
    comments_.resize(marks.comments);
    cdatas_.resize(marks.cdatas);
    return built;
}

// In a single pass an inner level ends at the end tag that closes it, left at `pos` for the level
// above; with the index it ends at `end`.
std::unique_ptr<XMLElement> Parser::parseTags(XMLElement* parent, std::size_t& pos, std::size_t end,
                                              int level, const Marks& marks) {
    // At the top level the element that becomes the root; below it the element whose end tag
    // comes next and attaches it to the parent.
    std::unique_ptr<XMLElement> built;
    const bool singlePass = !endTags_;
    const auto childCount = [&] { return static_cast<int>(children_.size() - marks.children); };
    for (std::size_t open; (open = findOpen(pos, end)) != npos;) {
        offerContent(parent, pos, open, childCount());
        const std::string_view rest = text_.substr(open, end - open);
        const bool cdata = rest.starts_with(kCDataStart);
        TagScan scan;
        if (!cdata) scan = scanTag(open, end);
        std::size_t close = cdata ? find("]]>", open + kCDataStart.size(), end) : scan.close;
        if (close == npos) {
            gaveUp_ = singlePass;
            return built;
        }
        if (cdata) close += 2;
        const std::string_view tag = text_.substr(open, close + 1 - open);
        const bool comment = tag.starts_with("<!--") || tag.starts_with("<?");
        const bool endTag = !cdata && !comment && tag.starts_with("</");
        const bool empty =
            !cdata && !comment && !endTag && tag.size() >= 3 && tag[tag.size() - 2] == '/';
        const bool opens = !cdata && !comment && !endTag && !empty;
        if (singlePass && !cdata && !readAsWalked(tag, scan, endTag, opens)) {
            gaveUp_ = true;
            return built;
        }
        if (singlePass && endTag && parent) {
            // The end tag that closes this level.
            pos = open;
            endTagClose_ = close;
            return built;
        }
        pos = close + 1;
        const int position = childCount();

        if (comment) {
            // The text leaves out the first four characters and the two before '>'; shorter tags
            // give an empty text.
            const std::string_view body = tag.size() >= 7 ? tag.substr(4, tag.size() - 7) : "";
            if (parent) {
                comments_.push_back(XMLComment::NewPlaced(parent, position, body, arena_));
            } else {
                const int outerPosition = built ? 1 : 0;
                outerComments_.push_back(
                    std::make_unique<XMLComment>(nullptr, outerPosition, body));
            }
        } else if (cdata) {
            // A CDATA section outside the root element belongs nowhere and is skipped.
            if (parent) {
                const std::string_view body =
                    tag.substr(kCDataStart.size(), tag.size() - kCDataStart.size() - 3);
                cdatas_.push_back(XMLCData::NewPlaced(parent, position, body, arena_));
            }
        } else if (endTag) {
            if (parent && built) children_.push_back(built.release());
        } else if (empty) {
            if (level > XML::kMaxDepth) {
                gaveUp_ = singlePass;
                fail();
                return built;
            }
            auto element = newElement(parent, tag);
            if (parent)
                children_.push_back(element.release());
            else if (!built)
                built = std::move(element);
        } else {
            if (level > XML::kMaxDepth) {
                gaveUp_ = singlePass;
                fail();
                return built;
            }
            std::size_t innerEnd = end;
            if (!singlePass) {
                const auto endTag = endTags_->find(open);
                // The end tag must lie inside this level's text, behind the start tag.
                if (!endTag || endTag->start < pos || endTag->after > end) {
                    fail();
                    return built;
                }
                innerEnd = endTag->start;
            }
            auto element = newElement(parent, tag);
            parseLevel(element.get(), pos, innerEnd, level + 1);
            if (gaveUp_) return built;
            if (singlePass) {
                // The inner level stopped at its end tag, which attaches the element.
                pos = endTagClose_ + 1;
                if (parent)
                    children_.push_back(element.release());
                else
                    built = std::move(element);
                continue;
            }
            // Parsing goes on at the end tag, which attaches the element.
            pos = innerEnd;
            built = std::move(element);
        }
    }
    // In a single pass an inner level that meets the end of the text has no end tag.
    if (singlePass && parent) {
        gaveUp_ = true;
        return built;
    }
    offerContent(parent, pos, end, childCount());
    return built;
}

} // namespace

std::unique_ptr<XMLElement> parseElements(std::string_view text, std::size_t start,
                                          XMLHeader& header, int& status, EndTagSearch search) {
    const std::size_t first = text.find('<', start);
    if (first == npos) return nullptr;
    std::optional<EndTagIndex> endTags;
    if (search == EndTagSearch::Index) endTags.emplace(text, first);
    while (true) {
        auto arena = std::make_unique<Arena>();
        int parseStatus = status;
        Parser parser(text, parseStatus, *arena, endTags ? &*endTags : nullptr);
        std::unique_ptr<XMLElement> root = parser.parseTop(first);
        if (parser.gaveUp()) {
            // Everything built goes before the arena it lies in.
            root.reset();
            endTags.emplace(text, first);
            continue;
        }
        status = parseStatus;
        for (auto& comment : parser.outerComments()) {
            const int position = comment->GetPosition();
            header.AddComment(comment.release(), position);
        }
        if (root) root->OwnArena(std::move(arena));
        return root;
    }
}

} // namespace xml
