// Finding the end tag that closes an element, by walking the tags behind its start tag with a
// nesting count: an end tag closes when the count before it is 1; comments, processing
// instructions, CDATA sections and tags with a '/' outside quotes do not nest. End-tag names are
// not compared.
//
// The walk from every start tag would rescan the element's whole content, so the tags of the
// text are walked once and indexed: with P the running nesting count along that walk, the end
// tag of a start tag s is the first end tag t behind s with P(t) = P(s) + 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace xml {

class EndTagIndex {
public:
    // Walks the tags of `text` from the first '<' at or behind `start`.
    EndTagIndex(std::string_view text, std::size_t start);

    struct EndTag {
        std::size_t start; // its '<'
        std::size_t after; // behind its '>'
    };
    // The end tag that closes the tag whose '<' is at `tagStart`, or none.
    std::optional<EndTag> find(std::size_t tagStart) const;

private:
    enum class Kind : std::int8_t { Neutral, Open, End, Last };
    struct Tag {
        Kind kind;
        std::size_t after; // behind the tag; for an end tag behind its '>'
        std::size_t next;  // the next '<', or npos
    };
    Tag scan(std::size_t at) const;
    std::optional<EndTag> firstEndAtLevel(std::size_t fromIndex, std::int64_t level) const;

    std::string_view text_;
    std::vector<std::size_t> starts_;  // '<' of each tag along the walk
    std::vector<std::int64_t> levels_; // nesting count before each tag
    std::vector<std::size_t> afters_;  // behind each tag
    std::int64_t minLevel_ = 0;
    // End-tag indices grouped by level, ascending within each group.
    std::vector<std::size_t> groupStart_;
    std::vector<std::size_t> endsByLevel_;
};

} // namespace xml
