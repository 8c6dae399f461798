// The memory stream and the stdio wrapper.
#include "picture/streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(PictureMemFile, WriteSeekReadAndPositions) {
    CPictureMemFile f;
    ASSERT_TRUE(f.OpenNew());
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    // Three items of two bytes. The return counts items, while Size and Tell count bytes.
    EXPECT_EQ(f.Write(six, 2, 3), 3u);
    EXPECT_EQ(f.Size(), 6);
    EXPECT_EQ(f.Tell(), 6);
    EXPECT_TRUE(f.Seek(0, 0));
    uint8_t in[8] = {};
    // Four 2-byte items are asked for but only six bytes remain, so three whole items are read.
    EXPECT_EQ(f.Read(in, 2, 4), 3u);
    EXPECT_EQ(f.Tell(), 6);
    EXPECT_EQ(std::memcmp(in, six, 6), 0);

    EXPECT_TRUE(f.Seek(4, 0));
    // Seeking -10 from position 4 would reach -6. The position is clamped to 0 and the seek still
    // succeeds.
    EXPECT_TRUE(f.Seek(-10, 1));
    EXPECT_EQ(f.Tell(), 0);
    // Seeking past the end succeeds. HasError then gives 1, AtEnd is true and reads give nothing.
    EXPECT_TRUE(f.Seek(100, 0));
    EXPECT_EQ(f.HasError(), 1);
    EXPECT_TRUE(f.AtEnd());
    EXPECT_EQ(f.Read(in, 1, 1), 0u);
    // Origin 3 is refused.
    EXPECT_FALSE(f.Seek(0, 3));

    // Writing past the end leaves a gap that reads as zeros.
    EXPECT_EQ(f.Write(six, 1, 1), 1u);
    // Writing one byte at 100 extends the size to 101. Bytes 6..99 were never written.
    EXPECT_EQ(f.Size(), 101);
    std::vector<uint8_t> all(101, 0xEE);
    f.Seek(0, 0);
    EXPECT_EQ(f.Read(all.data(), 1, 101), 101u);
    for (int i = 6; i < 100; ++i)
        ASSERT_EQ(all[i], 0) << i;
    EXPECT_EQ(all[100], 1);

    CPictureMemFile none;
    // A stream never opened gives -1 from Tell and HasError and refuses writes and seeks.
    EXPECT_EQ(none.Tell(), -1);
    EXPECT_EQ(none.HasError(), -1);
    EXPECT_EQ(none.Write(six, 1, 1), 0u);
    EXPECT_FALSE(none.Seek(0, 0));
}

TEST(PictureMemFile, GrowsInSteps) {
    struct Case {
        int64_t reserve;
        int32_t allocated;
    };
    // Allocation grows in 65536-byte blocks, always one more block than the size fills. So 65536
    // needs 2 blocks, while 65535 and 10 need 1.
    for (const Case& c : {Case{65536, 131072}, Case{65535, 65536}, Case{10, 65536}}) {
        CPictureMemFile f;
        ASSERT_TRUE(f.OpenNew());
        EXPECT_TRUE(f.Reserve(c.reserve));
        EXPECT_EQ(f.Allocated(), c.allocated) << c.reserve;
    }
    CPictureMemFile f;
    ASSERT_TRUE(f.OpenNew());
    std::vector<uint8_t> block(70000, 9);
    EXPECT_EQ(f.Write(block.data(), 1, 10), 10u);
    EXPECT_EQ(f.Allocated(), 65536);
    // 70010 bytes is one full block plus 4474, so two blocks: 131072.
    EXPECT_EQ(f.Write(block.data(), 1, block.size()), block.size());
    EXPECT_EQ(f.Allocated(), 131072);
    for (int i = 0; i < 65536; ++i)
        ASSERT_TRUE(f.PutChar(1));
    // 135546 bytes fills two blocks, so a third is added: 196608.
    EXPECT_EQ(f.Allocated(), 196608);
    EXPECT_EQ(f.Size(), 70010 + 65536);

    // A detached buffer is the caller's to free.
    uint8_t* detached = f.Buffer(true);
    // After Buffer(true) hands the buffer over, Close leaves it readable, and the test releases it
    // with free.
    f.Close();
    EXPECT_EQ(detached[0], 9);
    std::free(detached);
}

TEST(PictureMemFile, CharactersAndLines) {
    struct Case {
        const char* data;
        int capacity;
        const char* line; // null: ReadLine gives null
    };
    // As with fgets, capacity 5 gives at most 4 characters plus the terminator, and a line feed
    // ends the line early.
    const Case cases[] = {
        {"ab\ncd", 5, "ab\n"},
        {"abcdefg", 5, "abcd"},
        {"", 5, nullptr},
        {"xyz", 10, nullptr}, // a last line without a line feed is dropped
    };
    for (const Case& c : cases) {
        const size_t n = std::strlen(c.data);
        auto* bytes = static_cast<uint8_t*>(std::malloc(n + 1));
        std::memcpy(bytes, c.data, n + 1);
        {
            // The stream reads a malloc'd copy that the test frees itself after the stream is
            // gone.
            CPictureMemFile f(bytes, static_cast<int32_t>(n));
            char buffer[16];
            char* line = f.ReadLine(buffer, c.capacity);
            if (c.line == nullptr)
                EXPECT_EQ(line, nullptr) << c.data;
            else
                EXPECT_STREQ(line, c.line);
        }
        std::free(bytes);
    }
    uint8_t ff[1] = {0xFF};
    CPictureMemFile f(ff, 1);
    // 0xFF comes back as 255, so a byte cannot be confused with the -1 that marks the end.
    EXPECT_EQ(f.GetChar(), 255);
    EXPECT_EQ(f.GetChar(), -1);
}

TEST(PictureIOFile, LeavesAHandedInStreamOpen) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        // Wraps an open FILE. Close leaves that FILE open, as the fgetc after the block shows.
        CPictureIOFile f(stream);
        EXPECT_TRUE(f.PutChar('A'));
        EXPECT_EQ(f.Write("BC", 1, 2), 2u);
        EXPECT_EQ(f.Size(), 3);
        EXPECT_TRUE(f.Seek(0, 0));
        EXPECT_EQ(f.GetChar(), 'A');
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(stream), 'A'); // still open and usable
    std::fclose(stream);
    // With no FILE, every query gives its failure value.
    CPictureIOFile none(nullptr);
    EXPECT_EQ(none.Size(), -1);
    EXPECT_EQ(none.GetChar(), -1);
    EXPECT_TRUE(none.AtEnd());
}
