#include "xml/end_tags.h"

#include <algorithm>
#include <array>

namespace xml {

namespace {

constexpr auto npos = std::string_view::npos;

// The bytes the sweep below looks at; all others are passed over at once.
constexpr auto kMarks = [] {
    std::array<bool, 256> marks{};
    for (const char c : {'<', '>', ']', '/', '"'})
        marks[static_cast<unsigned char>(c)] = true;
    return marks;
}();

} // namespace

// One sweep from the end of the text keeps the nearest '>', "]]>" and '/' of either quote
// parity behind the sweep position, so each tag's extent is known when its '<' is reached.
// A tag ends at the first '>' or at the first '/' outside double quotes; an end tag at its '>';
// a CDATA section behind its "]]>".
std::vector<EndTagIndex::Kind> EndTagIndex::scanTags(std::string_view text) {
    const std::size_t count = starts_.size();
    std::vector<Kind> kinds(count, Kind::Last);
    afters_.assign(count, text.size());
    if (count == 0) return kinds;

    const auto totalQuotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    std::size_t quotesFromHere = 0; // double quotes from the sweep position to the end
    std::size_t nearestClose = npos;
    std::size_t nearestCDataEnd = npos;
    std::size_t nearestSlash[2] = {npos, npos}; // by parity of the quotes before the '/'
    std::size_t tag = count;
    for (std::size_t i = text.size(); i-- > starts_.front();) {
        const char c = text[i];
        if (!kMarks[static_cast<unsigned char>(c)]) continue;
        if (c == '>') nearestClose = i;
        if (c == ']' && text.substr(i, 3) == "]]>") nearestCDataEnd = i;
        if (c == '/') nearestSlash[(totalQuotes - quotesFromHere) & 1] = i;
        if (c == '"') ++quotesFromHere;
        if (c != '<') continue;

        --tag;
        const std::string_view rest = text.substr(i);
        std::size_t end = npos;
        Kind kind = Kind::Last;
        if (rest.starts_with("</")) {
            end = nearestClose;
            kind = Kind::End;
        } else if (rest.starts_with("<![CDATA[")) {
            end = nearestCDataEnd == npos ? npos : nearestCDataEnd + 2;
            kind = Kind::Neutral;
        } else {
            const std::size_t slash = nearestSlash[(totalQuotes - quotesFromHere) & 1];
            end = std::min(slash, nearestClose);
            const bool selfClosing = end == slash || (end != npos && text[end - 1] == '/');
            const bool comment = rest.starts_with("<!--") || rest.starts_with("<?");
            kind = selfClosing || comment ? Kind::Neutral : Kind::Open;
        }
        if (end != npos) {
            kinds[tag] = kind;
            afters_[tag] = end + 1;
        }
    }
    return kinds;
}

void EndTagIndex::matchAll(const std::vector<Kind>& kinds) {
    const std::size_t count = starts_.size();
    matches_.assign(count, kNone);

    // The next tag of each tag, and the potential, from the last tag backwards.
    std::vector<std::uint32_t> next(count, kNone);
    std::vector<std::int32_t> potential(count, 0);
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    for (std::size_t k = count; k-- > 0;) {
        if (kinds[k] != Kind::Last) {
            // Mostly the next '<' starts the next tag.
            if (k + 1 < count && starts_[k + 1] >= afters_[k]) {
                next[k] = static_cast<std::uint32_t>(k + 1);
            } else {
                const auto found = std::lower_bound(
                    starts_.begin() + static_cast<std::ptrdiff_t>(k), starts_.end(), afters_[k]);
                if (found != starts_.end())
                    next[k] = static_cast<std::uint32_t>(found - starts_.begin());
            }
        }
        if (next[k] == kNone) continue;
        const std::int32_t step = kinds[k] == Kind::Open ? 1 : kinds[k] == Kind::End ? -1 : 0;
        potential[k] = potential[next[k]] - step;
        lowest = std::min(lowest, potential[k]);
        highest = std::max(highest, potential[k]);
    }

    const auto slot = [&](std::int32_t p) { return static_cast<std::size_t>(p - lowest); };
    std::vector<std::uint32_t> nearestEnd(slot(highest) + 2, kNone);
    // Mostly every tag leads to the next one: the forest is one walk, from the last tag back to
    // the first, and no end tag seen on it ever needs to be forgotten.
    bool oneWalk = true;
    for (std::size_t k = 0; oneWalk && k + 1 < count; ++k)
        oneWalk = next[k] == k + 1;
    if (oneWalk) {
        for (std::size_t k = count; k-- > 0;) {
            if (kinds[k] == Kind::End)
                nearestEnd[slot(potential[k])] = static_cast<std::uint32_t>(k);
            matches_[k] = nearestEnd[slot(potential[k]) + 1];
        }
        return;
    }

    // The tags reached from each tag, grouped per tag.
    std::vector<std::uint32_t> firstFrom(count + 1, 0);
    for (std::uint32_t to : next)
        if (to != kNone) ++firstFrom[to + 1];
    for (std::size_t k = 0; k < count; ++k)
        firstFrom[k + 1] += firstFrom[k];
    std::vector<std::uint32_t> from(firstFrom.back());
    std::vector<std::uint32_t> fill(firstFrom.begin(), firstFrom.end() - 1);
    for (std::size_t k = 0; k < count; ++k)
        if (next[k] != kNone) from[fill[next[k]]++] = static_cast<std::uint32_t>(k);

    // Depth-first from the last tag of every walk back towards its first tags; `nearestEnd` holds
    // per potential the end tag nearest ahead on the current walk.
    struct Visit {
        std::uint32_t tag;
        std::uint32_t restore; // for leaving an end tag: the entry it replaced
        bool leaving;
    };
    std::vector<Visit> stack;
    for (std::size_t root = 0; root < count; ++root) {
        if (next[root] != kNone) continue;
        stack.push_back({static_cast<std::uint32_t>(root), kNone, false});
        while (!stack.empty()) {
            const Visit visit = stack.back();
            stack.pop_back();
            const std::uint32_t k = visit.tag;
            if (visit.leaving) {
                nearestEnd[slot(potential[k])] = visit.restore;
                continue;
            }
            if (kinds[k] == Kind::End) {
                stack.push_back({k, nearestEnd[slot(potential[k])], true});
                nearestEnd[slot(potential[k])] = k;
            }
            matches_[k] = nearestEnd[slot(potential[k]) + 1];
            for (std::uint32_t i = firstFrom[k]; i < firstFrom[k + 1]; ++i)
                stack.push_back({from[i], kNone, false});
        }
    }
}

EndTagIndex::EndTagIndex(std::string_view text, std::size_t start) {
    for (std::size_t at = text.find('<', start); at != npos; at = text.find('<', at + 1))
        starts_.push_back(at);
    // Tag numbers are 32-bit; a text with more tags than that has nothing matched.
    if (starts_.size() >= kNone) {
        matches_.assign(starts_.size(), kNone);
        return;
    }
    matchAll(scanTags(text));
}

std::optional<EndTagIndex::EndTag> EndTagIndex::find(std::size_t tagStart) const {
    // The parser asks in text order, so the answer lies at or shortly behind the previous one.
    if (cursor_ >= starts_.size() || starts_[cursor_] > tagStart) cursor_ = 0;
    constexpr std::size_t kScan = 64;
    for (std::size_t steps = 0; cursor_ < starts_.size() && starts_[cursor_] < tagStart; ++steps) {
        if (steps == kScan) {
            cursor_ = static_cast<std::size_t>(
                std::lower_bound(starts_.begin() + static_cast<std::ptrdiff_t>(cursor_),
                                 starts_.end(), tagStart) -
                starts_.begin());
            break;
        }
        ++cursor_;
    }
    if (cursor_ == starts_.size() || starts_[cursor_] != tagStart) return std::nullopt;
    const std::uint32_t match = matches_[cursor_];
    if (match == kNone) return std::nullopt;
    return EndTag{starts_[match], afters_[match]};
}

} // namespace xml
