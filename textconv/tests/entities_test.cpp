/*
 * Tests the entity table and the two filters built on it. The table is checked as a whole (size,
 * order of its groups, unique names and codes) and through sample rows. filterEntitiesIn turns
 * characters into names for the five XML characters plus whichever groups a bit mask selects.
 * filterEntitiesOut turns names back, looking them up in lower case. The last tests tie the two
 * filters together and bound the cost of scanning long runs of '&'.
 */
#include "textconv/entities.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace textconv;

namespace {

TEST(EntityTable, GroupsInOrderWithUniqueNamesAndCodes) {
    const auto table = entityTable();
    // 226 rows, which the run sizes below add up to: 5 + 22 + 49 + 59 + 80 + 11.
    ASSERT_EQ(table.size(), 226u);
    // Consecutive runs of groups with their sizes, in table order.
    std::vector<std::pair<int, int>> runs;
    for (const Entity& entity : table) {
        // A new run opens whenever a row's group differs from the previous row's, so a group split
        // across two places would show up as two runs.
        if (runs.empty() || runs.back().first != entity.group) runs.push_back({entity.group, 0});
        ++runs.back().second;
    }
    // Groups are not in ascending order: 2 follows 8. Group 0 has five rows, matching the five
    // characters that mask 0 converts below.
    const std::vector<std::pair<int, int>> expected = {{0, 5},  {1, 22}, {4, 49},
                                                       {8, 59}, {2, 80}, {16, 11}};
    EXPECT_EQ(runs, expected);

    std::set<std::string_view> names;
    std::set<char16_t> codes;
    for (const Entity& entity : table) {
        EXPECT_TRUE(entity.name.starts_with('&') && entity.name.ends_with(';')) << entity.name;
        names.insert(entity.name);
        codes.insert(entity.code);
    }
    // Set sizes equal to the row count mean that no name and no code appears twice.
    EXPECT_EQ(names.size(), 226u);
    EXPECT_EQ(codes.size(), 226u);
}

TEST(EntityTable, SampleRowsCarryTheirCodes) {
    std::map<std::string_view, char16_t> byName;
    for (const Entity& entity : entityTable())
        byName[entity.name] = entity.code;
    const std::pair<const char*, char16_t> samples[] = {
        {"&quot;", 0x22},     {"&apos;", 0x27},     {"&nbsp;", 0xA0},    {"&euro;", 0x20AC},
        {"&dagger;", 0x2020}, {"&Dagger;", 0x2021}, {"&sigmaf;", 0x3C2}, {"&Omega;", 0x3A9},
        {"&macr;", 0xAF},     {"&sdot;", 0x22C5},   {"&iquest;", 0xBF},  {"&yuml;", 0xFF},
        {"&Yuml;", 0x178},    {"&bdquo;", 0x201E},  {"&larr;", 0x2190},  {"&hArr;", 0x21D4}};
    // operator[] inserts code 0 for a name that is missing, so an absent sample fails as a
    // mismatch against 0 instead of throwing.
    for (const auto& [name, code] : samples)
        EXPECT_EQ(byName[name], code) << name;
}

TEST(FilterEntitiesIn, ConvertsTheXmlGroupAndTheMaskedGroups) {
    const struct {
        std::u16string text;
        uint8_t mask;
        std::u16string expected;
    } cases[] = {
        {u"x<y&z", 0, u"x&lt;y&amp;z"},
        {u"\"'>", 0, u"&quot;&apos;&gt;"},
        {u"\u00E9", 0, u"\u00E9"},
        {u"\u00E9", 2, u"&eacute;"},
        {u"\u00A9\u20AC", 1, u"&copy;&euro;"},
        {u"\u00A9\u20AC\u03B1", 4, u"\u00A9\u20AC&alpha;"},
        {u"\u2264\u21D2", 8, u"&le;\u21D2"},
        {u"\u2264\u21D2", 8 | 16, u"&le;&rArr;"},
        {u"\u00A9\u00E9\u03B1\u2264\u2190&", 0xFF, u"&copy;&eacute;&alpha;&le;&larr;&amp;"},
        {u"\u2660", 0xFF, u"\u2660"}, // not in the table
        {u"", 0xFF, u""},
    };
    // Mask 0 still converts the XML characters, and each further bit adds one group. For example,
    // 8 converts ≤ but 16 is also needed for ⇒, and 0xFF converts every listed character yet
    // leaves ♠ alone.
    for (const auto& c : cases)
        EXPECT_EQ(filterEntitiesIn(c.text, c.mask), c.expected);
}

TEST(FilterEntitiesOut, DecodesLowerCasedCandidates) {
    const struct {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"&amp;", u"&"},
        {u"&lt;&gt;", u"<>"},
        {u"a & b", u"a & b"}, // no ';'
        {u"&;", u"&;"},       // nothing between
        {u"&&amp;", u"&&"},
        {u"&foo;&amp;", u"&foo;&"},
        {u"&Dagger;", u"\u2020"}, // through the lower-case row
        {u"&Alpha;", u"\u03B1"},
        {u"&AMP;", u"&"},
        {u"&ETH;", u"\u00F0"},
        {u"&epsilon;", u"\u03B5"},      // the longest names
        {u"&thetasym;", u"&thetasym;"}, // not in the table
        {u"&amp", u"&amp"},
        {u"x&eacute;y&lArr;", u"x\u00E9y\u2190"},
        {u"&am;p;", u"&am;p;"},
    };
    // A candidate restarts at each '&' and needs at least one character before the next ';'.
    // Unknown names such as &foo; are copied unchanged. Upper-case names decode through their
    // lower-case row, so &Dagger; gives U+2020, not U+2021.
    for (const auto& c : cases)
        EXPECT_EQ(filterEntitiesOut(c.text), c.expected);
}

TEST(FilterEntitiesOut, UndoesEveryLowerCaseEntityOfFilterEntitiesIn) {
    for (const Entity& entity : entityTable()) {
        const std::u16string character(1, entity.code);
        const std::u16string encoded = filterEntitiesIn(character, 0xFF);
        // Only names without capitals are checked: an upper-case name such as &Dagger; decodes
        // through its lower-case row, so it cannot return to its own character.
        const bool lowerCaseName = std::none_of(entity.name.begin(), entity.name.end(),
                                                [](char c) { return c >= 'A' && c <= 'Z'; });
        if (lowerCaseName) {
            EXPECT_EQ(filterEntitiesOut(encoded), character) << entity.name;
        }
    }
}

// A long run of '&' without any ';' must not make each '&' search to the end.
TEST(FilterEntitiesOut, LongRunsOfAmpersandsStayLinear) {
    const std::u16string text(4'000'000, u'&');
    // Every candidate ends at the single final ';', and the last one, "&;", has nothing between,
    // so the whole text must come back unchanged.
    EXPECT_EQ(filterEntitiesOut(text + u";"), text + u";");
}

} // namespace
