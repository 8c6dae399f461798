// Finding the end tag that closes an element, by walking the tags behind its start tag with a
// nesting count: an end tag closes when the count before it is 1; comments, processing
// instructions, CDATA sections and tags with a '/' outside quotes do not nest. End-tag names are
// not compared.
//
// Walking from every start tag would rescan each element's whole content (time n x depth), so
// the walks from every '<' of the text are answered at once, in time linear in the number of
// tags. A walk goes from tag to tag, each tag deciding where the next one starts, so the walks
// form a forest with an edge from each tag to the next. With P the potential along the edges
// (P(next) = P(tag) + 1 behind a nesting start tag, - 1 behind an end tag), the walk from s stops
// at the first end tag e on its way with P(e) = P(s) + 1: one depth-first pass over the forest,
// remembering the nearest end tag of each potential on the way, finds it for every s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace xml {

class EndTagIndex {
public:
    // Indexes the tags of `text` from `start`.
    EndTagIndex(std::string_view text, std::size_t start);

    struct EndTag {
        std::size_t start; // its '<'
        std::size_t after; // behind its '>'
    };
    // The end tag that closes the tag whose '<' is at `tagStart`, or none.
    // Fastest when asked in text order.
    std::optional<EndTag> find(std::size_t tagStart) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    enum class Kind : std::uint8_t { Neutral, Open, End, Last };

    std::vector<Kind> scanTags(std::string_view text);
    void matchAll(const std::vector<Kind>& kinds);

    std::vector<std::size_t> starts_; // every '<' from the start position
    std::vector<std::size_t> afters_; // behind each tag
    std::vector<std::uint32_t> matches_;
    mutable std::size_t cursor_ = 0; // where the last search ended
};

} // namespace xml
