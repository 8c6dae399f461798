#include "xml/arena.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Short texts are copied in overlapping words, and a length takes one byte below 255: every
// length around the word sizes and around that bound must come back byte for byte, terminated,
// in an arena, on the heap and kept inside a node.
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
        xml::StoredText inArena;
        inArena.assign(expected, &arena);
        EXPECT_EQ(inArena.view(), expected) << size;
        EXPECT_EQ(inArena.c_str()[size], '\0') << size;
        xml::StoredText onHeap;
        onHeap.assign(expected, nullptr);
        EXPECT_EQ(onHeap.view(), expected) << size;
        onHeap.release(false);
        // Kept inside: within exactly the bytes it asked for.
        std::vector<char> block(xml::StoredText::insideSize(expected));
        auto* inside = new (block.data()) xml::StoredText;
        xml::StoredText::placeAt(block.data(), expected);
        EXPECT_EQ(inside->viewInside(), expected) << size;
        EXPECT_EQ(inside->viewInside().data()[size], '\0') << size;
        inside->replaceInside(source);
        EXPECT_EQ(inside->view(), source) << size;
        inside->release(false);
    }
}

// The second text of a pair is found behind the first, whatever length form the first takes,
// and a pair kept inside stays within the bytes it asked for.
TEST(StoredTextPair, KeepsBothTextsWhateverTheirLengths) {
    const std::size_t sizes[] = {0, 1, 254, 255, 300};
    for (const std::size_t firstSize : sizes)
        for (const std::size_t secondSize : sizes) {
            const std::string first(firstSize, 'n');
            const std::string second(secondSize, 'v');
            std::vector<char> block(xml::StoredTextPair::insideSize(first, second));
            auto* pair = new (block.data()) xml::StoredTextPair;
            xml::StoredTextPair::placeAt(block.data(), first, second);
            EXPECT_EQ(pair->firstInside(), first) << firstSize << " " << secondSize;
            EXPECT_EQ(pair->secondInside(), second) << firstSize << " " << secondSize;
            // Replaced from the heap: the second becomes the first and the other way round.
            pair->assignOnHeap(second, first, true);
            EXPECT_EQ(pair->first(), second) << firstSize << " " << secondSize;
            EXPECT_EQ(pair->second(), first) << firstSize << " " << secondSize;
            pair->release();
        }
}

} // namespace
