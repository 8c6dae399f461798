/*
 * Checks that encodeHttpPost keeps ASCII letters and digits and writes other bytes, even '-', '.',
 * '_', '~' and bytes above 0x7F, as upper-case %XX.
 */
#include "textconv/httppost.h"

#include <gtest/gtest.h>

using textconv::encodeHttpPost;

namespace {

TEST(HttpPost, KeepsLettersAndDigitsOnly) {
    EXPECT_EQ(encodeHttpPost("a b&c"), "a%20b%26c");
    EXPECT_EQ(encodeHttpPost("AZaz09"), "AZaz09");
    EXPECT_EQ(encodeHttpPost("-._~+/"), "%2D%2E%5F%7E%2B%2F");
    EXPECT_EQ(encodeHttpPost("\xC4\x85\xFF\x01"), "%C4%85%FF%01");
    EXPECT_EQ(encodeHttpPost(""), "");
}

} // namespace
