/*
 * Tests the CSV helpers. The encoder joins values with the separator followed by a blank. It
 * quotes a value holding the separator, a quote or a line break, and doubles any inner quotes. The
 * decoder reads one record from a list of lines, starting at a line index, and skips empty lines
 * before the record. A quoted field may run over several lines, which are joined with CR LF, and
 * the index is left on the last line the record used. The round-trip test links the two by storing
 * an encoded record as lines and decoding it back.
 */
#include "textconv/csv.h"

#include <gtest/gtest.h>

#include <vector>

using namespace textconv;

namespace {

// The braced value list binds to the vector of views, and ';' is the default separator, so each
// expectation names only the values.
std::string encode(std::vector<std::string_view> values, char separator = ';') {
    return csvEncodeValues(values, separator);
}

TEST(CsvEncode, QuotesWhereNeededAndJoinsWithSeparatorAndBlank) {
    // An empty value is written as a single blank. After its separator and blank, the record
    // therefore ends in two blanks, while the inner blank of "b c" needs no quotes.
    EXPECT_EQ(encode({"a", "b c", "x;y", ""}), "a; b c; \"x;y\";  ");
    // A lone quote is wrapped in quotes and doubled inside, giving four quote characters in all.
    EXPECT_EQ(encode({"\""}), "\"\"\"\"");
    EXPECT_EQ(encode({"say \"hi\""}), "\"say \"\"hi\"\"\"");
    // Only the active separator forces quotes: with ',' the comma value is quoted, and with the
    // default ';' the same value stays bare.
    EXPECT_EQ(encode({"a,b", "c"}, ','), "\"a,b\", c");
    EXPECT_EQ(encode({"a,b"}), "a,b");
    // Both CR LF and the reversed LF CR are kept verbatim inside the quotes.
    EXPECT_EQ(encode({"l1\r\nl2"}), "\"l1\r\nl2\"");
    EXPECT_EQ(encode({"l1\n\rl2"}), "\"l1\n\rl2\"");
    // One empty value gives one blank, and no values give an empty string with no separator at
    // all.
    EXPECT_EQ(encode({""}), " ");
    EXPECT_EQ(encode({}), "");
}

// A lone line break would split the record when it is stored line by line.
TEST(CsvEncode, QuotesLoneLineBreaks) {
    EXPECT_EQ(encode({"a\nb", "c\rd"}), "\"a\nb\"; \"c\rd\"");
}

// The position is read as the starting line index and written back as the index of the last line
// the record used.
std::vector<std::u16string> decode(std::vector<std::u16string_view> lines, int32_t& position,
                                   char16_t separator = u';') {
    return csvDecodeValues(lines, position, separator);
}

using Fields = std::vector<std::u16string>;

TEST(CsvDecode, ReadsOneLineRecords) {
    int32_t position = 0;
    EXPECT_EQ(decode({u"a; b"}, position), (Fields{u"a", u"b"}));
    // A one-line record leaves the position on its own line, not after it.
    EXPECT_EQ(position, 0);

    position = 1;
    // Leading blanks and tabs before a field are dropped and trailing ones kept, giving "q;1 " and
    // "2 ". The quoted ';' stays in its field, the trailing separator adds an empty last field,
    // and the lines before and after the start are ignored.
    EXPECT_EQ(decode({u"x", u"  \"q;1\" , \t2 ,", u"y"}, position, u','),
              (Fields{u"q;1 ", u"2 ", u""}));
    EXPECT_EQ(position, 1);

    position = 0;
    // Doubled quotes inside a quoted field become one quote, while a quote in the middle of an
    // unquoted field is an ordinary character.
    EXPECT_EQ(decode({u"\"say \"\"hi\"\"\"; x\"y\""}, position),
              (Fields{u"say \"hi\"", u"x\"y\""}));

    position = 0;
    // Text right after a closing quote is appended to the same field, so "ab"cd reads as abcd.
    EXPECT_EQ(decode({u"\"ab\"cd;e"}, position), (Fields{u"abcd", u"e"}));

    position = 0; // an inner CR is an ordinary character
    EXPECT_EQ(decode({u"a\rb;c"}, position), (Fields{u"a\rb", u"c"}));
}

TEST(CsvDecode, PassesOverEmptyLinesBeforeTheRecord) {
    int32_t position = 0;
    EXPECT_EQ(decode({u"", u"", u"a"}, position), (Fields{u"a"}));
    // Both empty lines are passed over, and the position ends on index 2, the line that held the
    // record.
    EXPECT_EQ(position, 2);
}

TEST(CsvDecode, QuotedFieldsRunOverLines) {
    int32_t position = 0;
    EXPECT_EQ(decode({u"\"line0", u"line1\"; z", u"next"}, position),
              (Fields{u"line0\r\nline1", u"z"}));
    EXPECT_EQ(position, 1);
}

TEST(CsvDecode, KeepsEmptyLinesInsideAQuote) {
    int32_t position = 0;
    // The empty middle line lies inside the quote, so it adds a second CR LF instead of being
    // skipped as it would be before a record.
    EXPECT_EQ(decode({u"\"a", u"", u"b\""}, position), (Fields{u"a\r\n\r\nb"}));
    EXPECT_EQ(position, 2);
}

TEST(CsvDecode, AnUnclosedQuoteDropsTheUnfinishedField) {
    int32_t position = 0;
    EXPECT_EQ(decode({u"a; \"b", u"c"}, position), (Fields{u"a"}));
    // The quote never closes, so the decoder runs through every line and only the finished field a
    // survives. The position ends at 2, one past the last index of these two lines.
    EXPECT_EQ(position, 2);
}

TEST(CsvDecode, PositionsOutsideTheLinesReadNothing) {
    // Negative starts and starts at or past the line count (three lines here) read no fields and
    // leave the position exactly as given.
    for (const int32_t start : {-1, -1000, 3, 1000}) {
        int32_t position = start;
        EXPECT_TRUE(decode({u"a", u"b", u"c"}, position).empty());
        EXPECT_EQ(position, start);
    }
}

// What the encoder writes, split into lines the way it would be stored, reads back.
TEST(CsvRoundTrip, EncodedRecordsDecodeToTheirValues) {
    const std::vector<std::vector<std::string_view>> records = {
        {"plain", "two words", "semi;colon", "\"quoted\""},
        {"multi\r\nline", "x"},
        {"lone\nbreak", "and\rreturn"},
        {"blank\r\n\r\nline"},
    };
    for (const auto& values : records) {
        const std::string record = csvEncodeValues(values, ';');
        // Storage starts with one empty line. A CR LF pair or a lone break opens a new line
        // without keeping the break. Every other byte is widened one to one, which is enough
        // because all values here are ASCII.
        std::vector<std::u16string> stored(1);
        for (size_t i = 0; i < record.size(); ++i) {
            if (record[i] == '\r' && i + 1 < record.size() && record[i + 1] == '\n') {
                stored.emplace_back();
                ++i;
            } else if (record[i] == '\n' || record[i] == '\r') {
                stored.emplace_back(); // a lone break splits too, losing itself
            } else {
                stored.back() += static_cast<char16_t>(record[i]);
            }
        }
        std::vector<std::u16string_view> lines(stored.begin(), stored.end());
        int32_t position = 0;
        const Fields fields = csvDecodeValues(lines, position, u';');
        ASSERT_EQ(fields.size(), values.size()) << record;
        for (size_t i = 0; i < values.size(); ++i) {
            std::string expected(values[i]);
            // Lone breaks come back as CR LF: the line split cannot tell them apart.
            std::string normalised;
            // For example "lone\nbreak" is expected back as "lone\r\nbreak", and
            // "blank\r\n\r\nline" keeps its two pairs.
            for (size_t j = 0; j < expected.size(); ++j) {
                const bool pair =
                    j + 1 < expected.size() && expected[j] == '\r' && expected[j + 1] == '\n';
                if (pair || expected[j] == '\n' || expected[j] == '\r') {
                    normalised += "\r\n";
                    if (pair) ++j;
                } else {
                    normalised += expected[j];
                }
            }
            EXPECT_EQ(fields[i], std::u16string(normalised.begin(), normalised.end())) << record;
        }
        // The position ends on the last stored line: 0 for the first record, 1 for the second, and
        // 2 for the third and fourth, which each hold two breaks.
        EXPECT_EQ(position, static_cast<int32_t>(stored.size()) - 1);
    }
}

} // namespace
