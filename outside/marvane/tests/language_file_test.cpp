// Loading language files through the exports: only regular files up to the size limit are read,
// and a path that is not such a file fails without waiting.
#include "appcommons/langheader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" uint8_t MRV_LoadShellHdr(const char* path, TLangHeader* header);
extern "C" uint8_t MRV_LoadShell(const char* path);

namespace {

class LanguageFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "marvane.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// Both loaders on `path`, each on a thread; when one has not ended after a while, a writer opens
// and closes the pipe at `path` so that a reader blocked on it sees its end, and the test fails
// instead of hanging.
std::pair<int, int> loadWithoutWaiting(const std::string& path) {
    auto loaded = std::async(std::launch::async, [&] {
        TLangHeader header{};
        const int headerLoaded = MRV_LoadShellHdr(path.c_str(), &header);
        return std::make_pair(headerLoaded, int(MRV_LoadShell(path.c_str())));
    });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << ": loading did not end";
        do {
            if (const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close(writer);
        } while (loaded.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    }
    return loaded.get();
}

TEST_F(LanguageFile, OnlyRegularFilesWithinTheLimitLoad) {
    const std::string english = std::string(LANGUAGE_DIR) + "en.txt";
    EXPECT_EQ(loadWithoutWaiting(english), std::make_pair(1, 1));

    // A language file padded beyond 16 MB is not one, even though it starts like one.
    std::filesystem::copy_file(english, path("large.txt"));
    std::ofstream(path("large.txt"), std::ios::app) << std::string(16 * 1024 * 1024, '\n');
    ASSERT_EQ(::mkfifo(path("pipe.txt").c_str(), 0600), 0);
    for (const std::string& notALanguage :
         {path("pipe.txt"), dir_.string(), std::string("/dev/zero"), path("large.txt")})
        EXPECT_EQ(loadWithoutWaiting(notALanguage), std::make_pair(0, 0)) << notALanguage;
}

} // namespace
