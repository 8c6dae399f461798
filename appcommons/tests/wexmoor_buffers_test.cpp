// The buffers the string wrappers hand to the library, seen through a recording library.
#include "appcommons/wexmoor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What the last fake call saw.
struct Seen {
    bool called = false;
    bool libraryAllocates = false; // the output pointer arrived null
    uint32_t size = 0;
};
Seen seen;
// Every pointer given to Wexmoor_FreeMemory, so a test can count the releases.
std::vector<void*> freed;

// Writes "ab", a NUL and "cd" into a caller buffer, or allocates "ab" when asked to.
template <typename Char> void answer(Char** output, uint32_t size) {
    seen = {true, *output == nullptr, size};
    // The NUL in the middle shows whether a wrapper cuts at the first terminator instead of using
    // the buffer length.
    static const Char text[] = {'a', 'b', 0, 'c', 'd', 0};
    if (*output == nullptr) {
        *output = static_cast<Char*>(std::malloc(3 * sizeof(Char)));
        std::memcpy(*output, text, 3 * sizeof(Char));
    } else {
        // Never copies past the six units of text, nor past the size the wrapper passed.
        std::memcpy(*output, text, std::min<size_t>(size, 6) * sizeof(Char));
    }
}

class WrapperBuffers : public ::testing::Test {
protected:
    void SetUp() override {
        Wexmoor_UTF8ToUnicode = [](const char*, char16_t** out, uint32_t size) {
            answer(out, size);
        };
        Wexmoor_UnicodeToUTF8 = [](const char16_t*, char** out, uint32_t size) {
            answer(out, size);
        };
        Wexmoor_FilterEntitiesOut = [](const char16_t*, char16_t** out, uint32_t size) {
            answer(out, size);
        };
        Wexmoor_FilterEntitiesIn = [](const char16_t*, char16_t** out, uint32_t size, uint8_t) {
            answer(out, size);
        };
        Wexmoor_CodeToCharset = [](uint8_t, char* out, uint32_t size) {
            seen = {true, false, size};
            // The padding around the name shows that CodeToCharset trims whitespace from the
            // buffer.
            std::strncpy(out, " \tWindows1250\r\n", size);
        };
        Wexmoor_AsciiToUnicode = [](const char*, char16_t** out, uint32_t size, uint8_t) {
            answer(out, size);
        };
        Wexmoor_ConvertFromUnicode = [](const char16_t*, char** out, uint32_t size,
                                        uint8_t) -> uint8_t {
            answer(out, size);
            return 1;
        };
        Wexmoor_EncodeHttpPost = [](const char*, char** out, uint32_t size) { answer(out, size); };
        Wexmoor_FreeMemory = [](void* buffer) {
            freed.push_back(buffer);
            std::free(buffer);
        };
        seen = {};
        freed.clear();
    }
    // Resets every Wexmoor binding so the fakes do not leak into other tests.
    void TearDown() override { WEXMOOR_EXPORTS(BINDING_RESET_TYPED) }
};

TEST_F(WrapperBuffers, CallerBuffersHaveTheirSizesAndAreCutAtTheFirstNul) {
    EXPECT_EQ(UTF8ToUnicode_2("abcde"), u"ab");
    EXPECT_EQ(seen.size, 6u); // bytes + 1
    EXPECT_FALSE(seen.libraryAllocates);
    EXPECT_EQ(UnicodeToUTF8_2(u"abc"), "ab");
    EXPECT_EQ(seen.size, 19u); // characters * 6 + 1
    EXPECT_EQ(FilterEntitiesOut_2(u"abcd"), u"ab");
    EXPECT_EQ(seen.size, 5u); // characters + 1
    EXPECT_EQ(CodeToCharset(11), "Windows1250");
    EXPECT_EQ(seen.size, 256u);
    // Caller-owned buffers are never handed to FreeMemory.
    EXPECT_TRUE(freed.empty());
}

TEST_F(WrapperBuffers, LibraryAllocatedResultsAreTakenOverAndReleased) {
    // These wrappers pass a null output, take over the library's string and release it through
    // FreeMemory, four times in all.
    EXPECT_EQ(FilterEntitiesIn_2(u"\u03B5", 4), u"ab");
    EXPECT_TRUE(seen.libraryAllocates);
    EXPECT_EQ(AsciiToUnicode_2("x", 11), u"ab");
    EXPECT_TRUE(seen.libraryAllocates);
    std::string bytes;
    EXPECT_TRUE(ConvertFromUnicode(u"x", bytes, 11));
    EXPECT_EQ(bytes, "ab");
    EXPECT_EQ(EncodeHttpPost_2("a b"), "ab");
    EXPECT_EQ(freed.size(), 4u);
}

TEST_F(WrapperBuffers, EmptyInputsCallNothing) {
    // Empty input returns an empty result without calling the library; ConvertFromUnicode also
    // empties its output and returns false.
    EXPECT_EQ(UTF8ToUnicode_2(""), u"");
    EXPECT_EQ(UnicodeToUTF8_2(u""), "");
    EXPECT_EQ(FilterEntitiesIn_2(u"", 0), u"");
    EXPECT_EQ(FilterEntitiesOut_2(u""), u"");
    EXPECT_EQ(AsciiToUnicode_2("", 11), u"");
    std::string bytes = "old";
    EXPECT_FALSE(ConvertFromUnicode(u"", bytes, 11));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(seen.called);
}

} // namespace
