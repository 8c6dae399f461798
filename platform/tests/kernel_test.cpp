/*
 * Checks the kernel calls against values the test knows beforehand: loading the library named by
 * the TEST_MODULE_PATH macro and calling its export, null or FALSE for bad arguments, the
 * program's path and directory, the temporary directory taken from TMPDIR, and the local clock.
 */
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace win;

TEST(Kernel, LoadsLibraryByPathAndResolvesExports) {
    HMODULE module = LoadLibraryA(TEST_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "test_module_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "no_such_export"), nullptr);

    char path[4096];
    // GetModuleFileNameA returns the length it copied, so the string built from that length must
    // equal the path the library was loaded from.
    EXPECT_EQ(std::string(path, GetModuleFileNameA(module, path, sizeof path)), TEST_MODULE_PATH);
    EXPECT_EQ(FreeLibrary(module), TRUE);
}

TEST(Kernel, FailuresAnswerNull) {
    EXPECT_EQ(LoadLibraryA("/no/such/library.so"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

TEST(Kernel, ProgramDirectoryEndsWithSlashAndHoldsTheProgram) {
    const std::string dir = platform::programDirectory();
    const std::string path = platform::programPath();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(path.rfind(dir, 0), 0u);
    EXPECT_EQ(path.find('/', dir.size()), std::string::npos);

    char buffer[8];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // With an 8-byte buffer, a path that does not fit gives the buffer size as the result and
    // leaves its first 7 characters plus a null.
    EXPECT_EQ(n, path.size() < sizeof buffer ? path.size() : sizeof buffer);
    EXPECT_EQ(std::string(buffer), path.substr(0, sizeof buffer - 1));
}

TEST(Kernel, TempPathFollowsTmpdirAndReportsNeededSize) {
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    char buffer[64];
    // "/var/tmp/" is 9 characters: a slash is appended and the null is not counted. Given only 5
    // bytes, the call instead answers 10, the size needed including the null.
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 9u);
    EXPECT_STREQ(buffer, "/var/tmp/");
    EXPECT_EQ(GetTempPathA(5, buffer), 10u);
    unsetenv("TMPDIR");
    EXPECT_STREQ(platform::tempDirectory().c_str(), "/tmp/");
    // TMPDIR is put back only if it was set before; otherwise it stays unset.
    if (saved) setenv("TMPDIR", restore.c_str(), 1);
}

TEST(Kernel, LocalTimeIsPlausible) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_GE(t.wYear, 2024);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
    EXPECT_LE(t.wDayOfWeek, 6);
    EXPECT_LT(t.wMilliseconds, 1000);
    GetLocalTime(nullptr);
}
