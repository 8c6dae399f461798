// Replacing a whole file: through links (to the file they lead to, created when missing), never
// over write protection, with the old or the new content after a full disk or a kill at any sync,
// and the folder synced after the rename.
#include "platform/replace_file.h"
#include "platform/tests/unprivileged_scope.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_ini_file.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Every fsync of this test program passes through here (it takes the place of the C library's
// for the libraries too), so that a test sees what is synced, in which order, and can end the
// process at a sync as a kill would.
struct SyncWatch {
    std::vector<ino_t> folders; // inodes of the folders synced, in order
    int files = 0;
    int killAtSync = 0; // the process ends at this sync (counting from 1); 0: never
    std::function<void()> onFolderSync;
};

SyncWatch& Watch() {
    static SyncWatch watch;
    return watch;
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    SyncWatch& watch = Watch();
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (folder)
        watch.folders.push_back(info.st_ino);
    else
        ++watch.files;
    if (watch.killAtSync == int(watch.folders.size()) + watch.files) ::raise(SIGKILL);
    const int result = real(fd);
    if (folder && watch.onFolderSync) watch.onFolderSync();
    return result;
}

namespace {

namespace fs = std::filesystem;
using Step = platform::FileReplaceResult::Step;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "replace_file_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        Watch() = SyncWatch{};
    }
    void TearDown() override {
        Watch() = SyncWatch{};
        fs::remove_all(dir_);
    }

    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // The names in a folder: a temporary file left behind shows here.
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    static bool IsLink(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }

    std::string dir_;
};

TEST_F(ReplaceFileTest, ALinkLeadsTheWriteToItsTargetAndStaysALink) {
    const struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // link, what it points to
        const char* saved;                                      // the path written
        const char* target;                                     // the file that must change
        bool targetExists;
    } cases[] = {
        {"a link", {{"link", "real"}}, "link", "real", true},
        {"a chain of links", {{"first", "second"}, {"second", "real"}}, "first", "real", true},
        {"a relative link into another folder",
         {{"a/link", "../b/real"}},
         "a/link",
         "b/real",
         true},
        {"an absolute link", {{"link", "ABSOLUTE"}}, "link", "real", true},
        {"a dangling link", {{"link", "made"}}, "link", "made", false},
        {"a dangling link into another folder",
         {{"a/link", "../b/made"}},
         "a/link",
         "b/made",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(dir_ + "a");
        fs::create_directories(dir_ + "b");
        if (c.targetExists) Write(dir_ + c.target, "old");
        for (const auto& [link, to] : c.links) {
            const std::string points = std::string(to) == "ABSOLUTE" ? dir_ + c.target : to;
            ASSERT_EQ(::symlink(points.c_str(), (dir_ + link).c_str()), 0);
        }
        const std::set<std::string> before = Names(dir_), beforeA = Names(dir_ + "a"),
                                    beforeB = Names(dir_ + "b");

        EXPECT_TRUE(platform::ReplaceFile(dir_ + c.saved, "new").ok());
        EXPECT_EQ(Read(dir_ + c.target), "new");
        for (const auto& link : c.links)
            EXPECT_TRUE(IsLink(dir_ + link.first)) << link.first;
        // Nothing else appears: no temporary file is left in either folder.
        const std::string made = fs::path(c.target).filename().string();
        auto expect = [&](std::set<std::string> names, const std::string& folder) {
            if (!c.targetExists && fs::path(dir_ + c.target).parent_path() == fs::path(folder))
                names.insert(made);
            EXPECT_EQ(Names(folder), names) << folder;
        };
        expect(before, dir_.substr(0, dir_.size() - 1));
        expect(beforeA, dir_ + "a");
        expect(beforeB, dir_ + "b");
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove_all(entry.path());
    }
}

TEST_F(ReplaceFileTest, ALinkThatNeverEndsIsRefused) {
    ASSERT_EQ(::symlink("loop", (dir_ + "loop").c_str()), 0);
    const platform::FileReplaceResult result = platform::ReplaceFile(dir_ + "loop", "new");
    EXPECT_EQ(result.step, Step::Create);
    EXPECT_EQ(result.error, ELOOP);
    EXPECT_TRUE(IsLink(dir_ + "loop"));
}

TEST_F(ReplaceFileTest, AFileTheUserMayNotWriteIsNotReplaced) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0); // the folder itself would let it be replaced
    const struct Case {
        const char* name;
        mode_t mode;
        bool ownedByTheUser;
    } cases[] = {
        {"write-protected", 0444, true},
        {"another user's", 0644, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "protected";
        Write(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.ownedByTheUser && ::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), UnprivilegedScope::User, UnprivilegedScope::User), 0);
        }
        if (!c.ownedByTheUser && ::geteuid() != 0) GTEST_SKIP() << "needs root to own a file";
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        {
            UnprivilegedScope unprivileged;
            ASSERT_TRUE(unprivileged.Unprivileged()) << "cannot leave root's override";
            const platform::FileReplaceResult result = platform::ReplaceFile(path, "new");
            EXPECT_EQ(result.step, Step::Create);
            EXPECT_EQ(result.error, EACCES);
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(Names(dir_), std::set<std::string>{"protected"});
        fs::remove(path);
    }
}

TEST_F(ReplaceFileTest, AReplacedFileKeepsItsModeAndOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const std::string path = dir_ + "theirs";
    Write(path, "old");
    ASSERT_EQ(::chown(path.c_str(), UnprivilegedScope::User, UnprivilegedScope::User), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(platform::ReplaceFile(path, "new").ok());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, UnprivilegedScope::User);
    EXPECT_EQ(info.st_gid, UnprivilegedScope::User);
}

TEST_F(ReplaceFileTest, TheFolderIsSyncedAfterTheRename) {
    struct stat folder {};
    ASSERT_EQ(::stat(dir_.c_str(), &folder), 0);
    // The project writer and the ini writer both end this way.
    const std::string path = dir_ + "file";
    std::vector<std::string> seenAtFolderSync;
    Watch().onFolderSync = [&] { seenAtFolderSync.push_back(Read(path)); };
    Write(path, "old");
    ASSERT_TRUE(platform::ReplaceFile(path, "new").ok());
    vcl::TMemIniFile ini(path);
    ini.WriteString("S", "K", "v");
    ini.UpdateFile();
    EXPECT_EQ(Watch().folders, (std::vector<ino_t>{folder.st_ino, folder.st_ino}));
    EXPECT_EQ(Watch().files, 2); // each temporary file before its rename
    // At each folder sync the file already held what was written.
    EXPECT_EQ(seenAtFolderSync, (std::vector<std::string>{"new", "new\r\n[S]\r\nK=v\r\n"}));
}

// Runs `replace` in a child process and answers how the child ended: its exit code, or 128 plus
// the signal that ended it.
int InChild(const std::function<void()>& replace) {
    const pid_t child = ::fork();
    if (child == 0) {
        replace();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST_F(ReplaceFileTest, AFullDiskOrAKillLeavesTheOldFileOrTheNewOne) {
    const std::string path = dir_ + "file";
    const std::string bytes(100000, 'n');

    // A full disk: the file system takes 4 KiB and no more.
    Write(path, "old");
    EXPECT_EQ(InChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{4096, 4096};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  const platform::FileReplaceResult result = platform::ReplaceFile(path, bytes);
                  ::_exit(result.step == Step::Write && result.error == EFBIG ? 0 : 1);
              }),
              0);
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"file"});

    // Killed when every byte is written but not yet renamed: the old file.
    EXPECT_EQ(InChild([&] {
                  Watch().killAtSync = 1;
                  platform::ReplaceFile(path, bytes);
              }),
              128 + SIGKILL);
    EXPECT_EQ(Read(path), "old");

    // Killed after the rename, before the folder is synced: the whole new file.
    EXPECT_EQ(InChild([&] {
                  Watch().killAtSync = 2;
                  platform::ReplaceFile(path, bytes);
              }),
              128 + SIGKILL);
    EXPECT_EQ(Read(path), bytes);
}

} // namespace
