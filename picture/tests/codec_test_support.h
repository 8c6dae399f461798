// How the codec tests read their fixtures and feed a file held in memory to the picture library,
// and the size-only and cancel answers every reader owes.
#pragma once

#include "picture/picture.h"
#include "picture/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A file of the tests' data folder; empty when it cannot be read.
inline std::vector<uint8_t> readFixture(const char* name) {
    std::ifstream in(std::string(LETTORA_TEST_DATA) + "data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bool decodeBytes(CPicture& picture, std::vector<uint8_t> bytes, int formatId) {
    CPictureMemFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
    return picture.Decode(&file, formatId);
}

// Escape -1 answers the size without pixels; any other non-zero escape cancels.
inline void expectSizeOnlyAndCancel(const std::vector<uint8_t>& file, int formatId, int width,
                                    int height) {
    CPicture sized;
    sized.SetEscape(-1);
    ASSERT_TRUE(decodeBytes(sized, file, formatId));
    EXPECT_EQ(sized.GetWidth(), width);
    EXPECT_EQ(sized.GetHeight(), height);
    EXPECT_FALSE(sized.IsValid());
    CPicture cancelled;
    cancelled.SetEscape(1);
    EXPECT_FALSE(decodeBytes(cancelled, file, formatId));
    EXPECT_STREQ(cancelled.LastError(), "Cancelled");
}
