/*
 * Tests the Base64 encoder, its length helper and the decoder. The decoder writes into a caller's
 * buffer and returns the byte count, or -1 when the bytes do not fit. A seeded random round trip
 * ties the three together.
 */
#include "textconv/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace textconv;

namespace {

TEST(Base64Encode, PadsTheLastGroup) {
    EXPECT_EQ(base64Encode(""), "");
    EXPECT_EQ(base64Encode("a"), "YQ==");
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    EXPECT_EQ(base64Encode("abc"), "YWJj");
    EXPECT_EQ(base64Encode(std::string("\0\xFF\xFE\x3E\x3F", 5)), "AP/+Pj8=");
    EXPECT_EQ(base64EncodedLength(0), 0u);
    EXPECT_EQ(base64EncodedLength(4), 8u);
    // ceil(4294967295 / 3) = 1431655765 groups of four characters give 5726623060, which needs a
    // 64-bit result.
    EXPECT_EQ(base64EncodedLength(0xFFFFFFFFull), 5'726'623'060ull); // beyond 32 bits
}

// room is the output buffer's size, result the expected return (-1 when the bytes do not fit), and
// bytes the expected start of the buffer.
struct DecodeCase {
    std::string text;
    size_t room;
    int64_t result;
    std::string bytes;
};

TEST(Base64Decode, IsLenientAndStopsAtTheFirstShortGroup) {
    const DecodeCase cases[] = {
        {"YWJj", 16, 3, "abc"},
        {"YW\r\nJj", 16, 3, "abc"},
        {" Y W J j ", 16, 3, "abc"},
        {"YQ==", 16, 1, "a"},
        {"YWI", 16, 2, "ab"},
        {"YWI=YWJj", 16, 2, "ab"}, // ends after the short group
        {"Y=Jj", 16, 0, ""},       // '=' before alphabet characters spoils the group
        {"YWJjY=Jj", 16, 3, "abc"},
        {"YWJjYW", 16, 4, "abca"},
        {"YWJjY", 16, 3, "abc"}, // one character makes no byte
        {"", 16, 0, ""},
        {"====", 16, 0, ""},
        {"!!!", 16, 0, ""},
        {"YWJj", 2, -1, ""},
        {"YWJjYWJj", 5, -1, "abc"}, // the first group stays written
        {"YWJj", 3, 3, "abc"},
        {"YQ==", 0, -1, ""},
        {"", 0, 0, ""},
        {"AP/+Pj8=", 16, 5, std::string("\0\xFF\xFE\x3E\x3F", 5)},
    };
    for (const DecodeCase& c : cases) {
        // Filled with '#' so that any byte written after the expected ones shows up in the loop
        // below.
        std::vector<char> output(c.room, '#');
        const int64_t result = base64Decode(c.text, output);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(std::string(output.data(), c.bytes.size()), c.bytes) << c.text;
        for (size_t i = c.bytes.size(); i < c.room; ++i) {
            EXPECT_EQ(output[i], '#') << c.text << " wrote past its result at " << i;
        }
    }
}

TEST(Base64RoundTrip, RandomBytes) {
    // A fixed seed gives the same random inputs on every run.
    std::mt19937 random(3);
    for (size_t length = 0; length <= 10; ++length) {
        for (int round = 0; round < 20; ++round) {
            std::string bytes(length, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random());
            const std::string text = base64Encode(bytes);
            ASSERT_EQ(text.size(), base64EncodedLength(length));
            // The buffer is exactly as long as the input, so decoding must fit with no spare room.
            std::vector<char> output(length);
            ASSERT_EQ(base64Decode(text, output), static_cast<int64_t>(length));
            EXPECT_EQ(std::string(output.begin(), output.end()), bytes);
        }
    }
}

} // namespace
