/*
 * Checks xml::EndTagIndex against a plain tag-by-tag walk. walkToEndTag gives the reference answer
 * for one start position. expectSameAsWalk builds one index per text and asks it about every '<',
 * first forward and then backward, comparing the end tag's position and the position behind its
 * '>'. One test feeds hand-picked texts with quotes, comments, CDATA and stray tags; the other
 * feeds thousands of seeded random texts.
 */
#include "xml/end_tags.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The walk as stated, tag by tag from the start tag: the reference for the index.
std::optional<std::size_t> walkToEndTag(std::string_view text, std::size_t at) {
    // Counts the open elements seen so far. The start tag at `at` raises the count to 1, so the
    // end tag met while it is 1 is the answer. For "<a><b></b></a>" from 0: <a> gives 1, <b> gives
    // 2, </b> drops it to 1, and </a> at 10 is returned.
    int count = 0;
    while (at != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        std::size_t after;
        if (rest.starts_with("</")) {
            const std::size_t close = text.find('>', at);
            // An end tag without a '>' ends the walk with no answer, even one that would have
            // matched.
            if (close == std::string_view::npos) return std::nullopt;
            if (count == 1) return at;
            --count;
            after = close + 1;
        } else if (rest.starts_with("<![CDATA[")) {
            // The search for "]]>" starts behind the nine characters of "<![CDATA[".
            const std::size_t close = text.find("]]>", at + 9);
            if (close == std::string_view::npos) return std::nullopt;
            after = close + 3;
        } else {
            bool quoted = false;
            std::size_t i = at + 1;
            // The tag ends at the first '>' or at a '/' outside double quotes; single quotes never
            // toggle.
            while (i < text.size() && !((text[i] == '/' && !quoted) || text[i] == '>')) {
                if (text[i] == '"') quoted = !quoted;
                ++i;
            }
            if (i == text.size()) return std::nullopt;
            // A tag is self-closing when the scan stopped on '/', or on a '>' right behind one.
            const bool selfClosing = text[i] == '/' || text[i - 1] == '/';
            // Comments and processing instructions never count. The walk resumes behind the
            // stopping character, so anything later inside a comment is walked as tags.
            if (!selfClosing && !rest.starts_with("<!--") && !rest.starts_with("<?")) ++count;
            after = i + 1;
        }
        at = text.find('<', after);
    }
    return std::nullopt;
}

void expectSameAsWalk(const std::string& text) {
    const xml::EndTagIndex index(text, 0);
    // Asked in text order, then backwards, as the answers must not depend on the order.
    std::vector<std::size_t> starts;
    // Every '<' is asked about, including those inside comments, CDATA and attribute values.
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
        starts.push_back(at);
    std::vector<std::size_t> asked = starts;
    asked.insert(asked.end(), starts.rbegin(), starts.rend());
    for (const std::size_t at : asked) {
        const auto expected = walkToEndTag(text, at);
        const auto found = index.find(at);
        ASSERT_EQ(found.has_value(), expected.has_value()) << text << " from " << at;
        if (found) {
            EXPECT_EQ(found->start, *expected) << text << " from " << at;
            EXPECT_EQ(found->after, text.find('>', *expected) + 1);
        }
    }
}

TEST(EndTags, MatchesTheWalkFromEveryTag) {
    for (const char* text : {"<a><b></b><c/></a>", "<a><!-- x/y --><?p?><![CDATA[</a>]]></a>",
                             "<a x=\"1/2\"><b x/y></b></a></a>", "<a></p><b><c></d></e></f>",
                             "<a x=\"/>\"></a>", "<a \"<b/\" <c>></a></a>", "<<<</>>>"})
        expectSameAsWalk(text);
}

TEST(EndTags, MatchesTheWalkOnRandomTexts) {
    // Short texts over the characters that steer the walk, with the markers as whole fragments;
    // then texts of whole tags only, where every tag leads to the next.
    const std::vector<std::vector<std::string_view>> fragmentSets = {
        {"<", ">", "/", "\"", "a", " ", "</", "/>", "<?", "<!--", "<![CDATA[", "]]>", "<a>",
         "</a>"},
        {"<a>", "</a>", "<b/>", "</b>", "<c x=\"1\">", "<!--c-->", "<?p?>", "x", "\r\n"},
    };
    // The fixed seed makes any failing text come back on every run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> length(1, 40);
    for (const auto& fragments : fragmentSets) {
        std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            for (int n = length(random); n > 0; --n)
                text += fragments[pick(random)];
            expectSameAsWalk(text);
            // Stops at the first failure rather than repeating it over thousands of rounds.
            if (HasFailure()) return;
        }
    }
}

} // namespace
