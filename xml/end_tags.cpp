#include "xml/end_tags.h"

#include <algorithm>

namespace xml {

namespace {
constexpr auto npos = std::string_view::npos;
}

EndTagIndex::Tag EndTagIndex::scan(std::size_t at) const {
    const std::string_view rest = text_.substr(at);
    std::size_t after = npos;
    Kind kind = Kind::Neutral;
    if (rest.starts_with("</")) {
        const std::size_t close = text_.find('>', at);
        if (close == npos) return {Kind::Last, text_.size(), npos};
        kind = Kind::End;
        after = close + 1;
    } else if (rest.starts_with("<![CDATA[")) {
        const std::size_t close = text_.find("]]>", at + 9);
        if (close == npos) return {Kind::Last, text_.size(), npos};
        after = close + 3;
    } else {
        bool quoted = false;
        std::size_t i = at + 1;
        for (; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"') quoted = !quoted;
            if ((c == '/' && !quoted) || c == '>') break;
        }
        if (i == text_.size()) return {Kind::Last, text_.size(), npos};
        const bool selfClosing = text_[i] == '/' || text_[i - 1] == '/';
        const bool comment = rest.starts_with("<!--") || rest.starts_with("<?");
        kind = selfClosing || comment ? Kind::Neutral : Kind::Open;
        after = i + 1;
    }
    return {kind, after, text_.find('<', after)};
}

EndTagIndex::EndTagIndex(std::string_view text, std::size_t start) : text_(text) {
    std::vector<std::size_t> endIndices;
    std::int64_t level = 0;
    std::int64_t maxLevel = 0;
    for (std::size_t at = text.find('<', start); at != npos;) {
        const Tag tag = scan(at);
        starts_.push_back(at);
        levels_.push_back(level);
        afters_.push_back(tag.after);
        if (tag.kind == Kind::End) endIndices.push_back(starts_.size() - 1);
        if (tag.kind == Kind::Open) ++level;
        if (tag.kind == Kind::End) --level;
        minLevel_ = std::min(minLevel_, level);
        maxLevel = std::max(maxLevel, level);
        at = tag.kind == Kind::Last ? npos : tag.next;
    }

    // Counting sort of the end tags by level keeps them ascending within a level.
    const std::size_t levels = static_cast<std::size_t>(maxLevel - minLevel_ + 1);
    groupStart_.assign(levels + 1, 0);
    for (std::size_t index : endIndices)
        ++groupStart_[levels_[index] - minLevel_ + 1];
    for (std::size_t k = 1; k <= levels; ++k)
        groupStart_[k] += groupStart_[k - 1];
    endsByLevel_.resize(endIndices.size());
    std::vector<std::size_t> fill(groupStart_.begin(), groupStart_.end() - 1);
    for (std::size_t index : endIndices)
        endsByLevel_[fill[levels_[index] - minLevel_]++] = index;
}

std::optional<EndTagIndex::EndTag> EndTagIndex::firstEndAtLevel(std::size_t fromIndex,
                                                                std::int64_t level) const {
    if (level < minLevel_ || level - minLevel_ + 1 >= static_cast<std::int64_t>(groupStart_.size()))
        return std::nullopt;
    const std::size_t group = static_cast<std::size_t>(level - minLevel_);
    const auto first = endsByLevel_.begin() + static_cast<std::ptrdiff_t>(groupStart_[group]);
    const auto last = endsByLevel_.begin() + static_cast<std::ptrdiff_t>(groupStart_[group + 1]);
    const auto found = std::lower_bound(first, last, fromIndex);
    if (found == last) return std::nullopt;
    return EndTag{starts_[*found], afters_[*found]};
}

std::optional<EndTagIndex::EndTag> EndTagIndex::find(std::size_t tagStart) const {
    // A walk that starts off the indexed one (the parser can meet a '<' that the walk stepped
    // over) goes tag by tag until it joins it.
    std::int64_t count = 0;
    for (std::size_t at = tagStart; at != npos;) {
        const auto indexed = std::lower_bound(starts_.begin(), starts_.end(), at);
        if (indexed != starts_.end() && *indexed == at) {
            const auto index = static_cast<std::size_t>(indexed - starts_.begin());
            return firstEndAtLevel(index, levels_[index] + 1 - count);
        }
        const Tag tag = scan(at);
        if (tag.kind == Kind::End && count == 1) return EndTag{at, tag.after};
        if (tag.kind == Kind::Open) ++count;
        if (tag.kind == Kind::End) --count;
        at = tag.kind == Kind::Last ? npos : tag.next;
    }
    return std::nullopt;
}

} // namespace xml
