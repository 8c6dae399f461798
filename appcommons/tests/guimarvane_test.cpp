/*
 * Exercises the MRV_LngStr wrappers by pointing the library's lookup pointers at fakes. The fakes
 * record what they receive in lastCall and echo it back as text. The fixture installs the two
 * string fakes before each test and nulls them afterwards, so no fake reaches another suite. The
 * checks cover how many arguments pass through, how unused slots arrive as null pointers, the
 * buffer size passed and what a result without a terminating NUL gives.
 */
#include "appcommons/guimarvane.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// What the last lookup handed to the library.
struct Call {
    std::string section, key;
    std::vector<std::string> args; // "(null)" for a null pointer
    int count = -1;
    int size = 0;
};
// Shared by all the fakes and overwritten on every call.
Call lastCall;
// When set, the fakes fill the whole buffer and leave out the terminator.
bool fillWithoutNul = false;

// Records every slot up to MRV_MAX_ARGS, not only count, so tests can see the empty ones. Writes
// "section/key" plus ":arg" for each of the first count arguments. Example: "INIT",
// "ErrorCantLoadLibrary" and "libzolvex.so" give "INIT/ErrorCantLoadLibrary:libzolvex.so".
void STDCALL fakeGetString(const char* section, const char* key, const char* const* args,
                           int32_t count, char* buffer, int32_t size) {
    lastCall = {section, key, {}, count, size};
    for (int i = 0; args != nullptr && i < MRV_MAX_ARGS; ++i)
        lastCall.args.push_back(args[i] != nullptr ? args[i] : "(null)");
    if (fillWithoutNul) {
        std::memset(buffer, 'x', size_t(size));
        return;
    }
    std::string text = std::string(section) + "/" + key;
    for (int i = 0; i < count; ++i)
        text += std::string(":") + (args[i] ? args[i] : "");
    std::strncpy(buffer, text.c_str(), size_t(size));
}

// Ignores section and key and starts the text with "W". Unlike the 8-bit fake, it does not record
// args. copy_n copies the terminator only when it fits, and with fillWithoutNul the text is
// exactly size characters, so none is written.
void STDCALL fakeGetStringW(const char* section, const char* key, const char16_t* const* args,
                            int32_t count, char16_t* buffer, int32_t size) {
    lastCall = {section, key, {}, count, size};
    std::u16string text = u"W";
    for (int i = 0; i < count; ++i)
        text += std::u16string(u":") + (args[i] ? args[i] : u"");
    if (fillWithoutNul) text = std::u16string(size_t(size), u'y');
    std::copy_n(text.begin(), std::min<size_t>(text.size() + 1, size_t(size)), buffer);
}

class LngStr : public ::testing::Test {
protected:
    void SetUp() override {
        MRV_GetString = fakeGetString;
        MRV_GetStringW = fakeGetStringW;
        fillWithoutNul = false;
    }
    void TearDown() override {
        MRV_GetString = nullptr;
        MRV_GetStringW = nullptr;
        MRV_ClearArgs();
    }
};

// The plain form passes a null array and count 0. A single argument fills slot 0 and leaves the
// rest null. An array of nine strings given with count 12 reaches the library as count 9.
TEST_F(LngStr, ThreeFormsPassTheirArgumentsThroughTheSlots) {
    EXPECT_EQ(MRV_LngStr("MAINWND", "OSUnknown"), "MAINWND/OSUnknown");
    EXPECT_EQ(lastCall.count, 0);
    EXPECT_TRUE(lastCall.args.empty()); // null array
    EXPECT_EQ(lastCall.size, MRV_BUFFER_SIZE);

    EXPECT_EQ(MRV_LngStr("INIT", "ErrorCantLoadLibrary", "libzolvex.so"),
              "INIT/ErrorCantLoadLibrary:libzolvex.so");
    EXPECT_EQ(lastCall.count, 1);
    EXPECT_EQ(lastCall.args[0], "libzolvex.so");
    EXPECT_EQ(lastCall.args[1], "(null)"); // empty slots go as null pointers

    EXPECT_EQ(MRV_LngStr("PrintPreviewWnd", "Page", MRV_StrArgsA("2", "5"), 2),
              "PrintPreviewWnd/Page:2:5");
    EXPECT_EQ(lastCall.args[2], "(null)");
    EXPECT_EQ(MRV_LngStr("S", "K", MRV_StrArgsA("1", "2", "3", "4", "5", "6", "7", "8", "9"), 12),
              "S/K:1:2:3:4:5:6:7:8:9");
    EXPECT_EQ(lastCall.count, 9);
}

TEST_F(LngStr, SixteenBitForms) {
    // An empty argument still gets its ":" separator, so x, "" and z give "W:x::z".
    EXPECT_EQ(MRV_LngStrW("A", "B"), u"W");
    EXPECT_EQ(MRV_LngStrW("A", "B", u"Łódź"), u"W:Łódź");
    EXPECT_EQ(MRV_LngStrW("A", "B", MRV_StrArgsW(u"x", u"", u"z"), 3), u"W:x::z");
    EXPECT_EQ(lastCall.size, MRV_BUFFER_SIZE);
}

// With no NUL in the buffer, each wrapper returns exactly MRV_BUFFER_SIZE characters.
TEST_F(LngStr, ResultWithoutNulKeepsTheWholeBuffer) {
    fillWithoutNul = true;
    EXPECT_EQ(MRV_LngStr("A", "B"), std::string(MRV_BUFFER_SIZE, 'x'));
    EXPECT_EQ(MRV_LngStrW("A", "B"), std::u16string(MRV_BUFFER_SIZE, u'y'));
}

int lastShell = -1;
int lastResId = -1;

// Records the shell number, then behaves as fakeGetString.
void STDCALL fakeGetString_2(int32_t shell, const char* section, const char* key,
                             const char* const* args, int32_t count, char* buffer, int32_t size) {
    lastShell = shell;
    fakeGetString(section, key, args, count, buffer, size);
}

// Records the resource id; the text comes from fakeGetStringW with an empty section and key.
void STDCALL fakeGetStringResW(int32_t resId, const char16_t* const* args, int32_t count,
                               char16_t* buffer, int32_t size) {
    lastResId = resId;
    fakeGetStringW("", "", args, count, buffer, size);
}

// Pads the number with spaces, a tab, CR and LF so the test sees the wrappers trim them: 4 gives
// "[4]".
void STDCALL fakeSectionName(int32_t section, char* buffer, int32_t size) {
    std::snprintf(buffer, size_t(size), " \t[%d]\r\n ", section);
}

// These four fakes are installed for this test alone and nulled at its end, because TearDown
// resets only the two string lookups.
TEST_F(LngStr, ShellAndResourceFormsAndTrimmedNames) {
    MRV_GetString_2 = fakeGetString_2;
    MRV_GetStringResW = fakeGetStringResW;
    MRV_GetSectionName = fakeSectionName;
    MRV_GetValueName = [](int32_t, int32_t value, char* buffer, int32_t size) {
        fakeSectionName(value, buffer, size);
    };
    EXPECT_EQ(MRV_LngStr_2(3, "ABOUTWND", "BHelp", "x"), "ABOUTWND/BHelp:x");
    EXPECT_EQ(lastShell, 3);
    EXPECT_EQ(MRV_LngStrW(10003, MRV_StrArgsW(u"a", u"b"), 2), u"W:a:b");
    EXPECT_EQ(lastResId, 10003);
    EXPECT_EQ(MRV_GetSectionName2(4), "[4]");
    EXPECT_EQ(MRV_GetValueName2(0, 7), "[7]");
    MRV_GetString_2 = nullptr;
    MRV_GetStringResW = nullptr;
    MRV_GetSectionName = nullptr;
    MRV_GetValueName = nullptr;
}

} // namespace
