#include "xml/arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Short texts are copied in overlapping words, and a length takes one byte below 255: every
// length around the word sizes and around that bound must come back byte for byte, terminated,
// in an arena, on the heap and placed behind a node.
TEST(StoredText, KeepsEveryLengthByteForByte) {
    xml::Arena arena;
    std::string source;
    for (int i = 0; i < 300; ++i)
        source += static_cast<char>('A' + i % 40);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 40; ++size)
        sizes.push_back(size);
    for (std::size_t size = 250; size <= 260; ++size)
        sizes.push_back(size);
    for (const std::size_t size : sizes) {
        const std::string expected = source.substr(0, size);
        xml::StoredText inArena(expected, &arena);
        EXPECT_EQ(inArena.view(), expected) << size;
        EXPECT_EQ(inArena.c_str()[size], '\0') << size;
        xml::StoredText onHeap(expected, nullptr);
        EXPECT_EQ(onHeap.view(), expected) << size;
        onHeap.release(nullptr);
        // Placed behind a node: exactly the bytes it asked for.
        std::vector<char> block(*xml::StoredText::placedSize(expected));
        xml::StoredText placed;
        EXPECT_EQ(placed.place(expected, block.data()), block.data() + block.size()) << size;
        EXPECT_EQ(placed.view(), expected) << size;
        EXPECT_EQ(placed.c_str()[size], '\0') << size;
    }
}

} // namespace
