// Replacing a whole file: through links (to the file they lead to, created when missing), never
// over write protection, with the old or the new content after a full disk or a kill at any sync,
// and the folder synced after the rename.
#include "platform/replace_file.h"
#include "platform/tests/unprivileged_scope.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_ini_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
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
    int failFolderSync = 0;         // folder syncs fail with this errno; 0: never
    std::vector<bool> closedOnExec; // for each file synced, whether it closes on exec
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
    if (folder) {
        watch.folders.push_back(info.st_ino);
    } else {
        ++watch.files;
        watch.closedOnExec.push_back((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    if (watch.killAtSync == int(watch.folders.size()) + watch.files) ::raise(SIGKILL);
    if (folder && watch.failFolderSync != 0) {
        errno = watch.failFolderSync;
        return -1;
    }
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
    // The owner and group only where the process may give them: as root.
    const bool root = ::geteuid() == 0;
    const std::string path = dir_ + "theirs";
    for (const mode_t mode : {0640, 0604, 0600, 0777}) {
        SCOPED_TRACE(mode);
        Write(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), UnprivilegedScope::User, UnprivilegedScope::User), 0);
        }
        ASSERT_TRUE(platform::ReplaceFile(path, "new").ok());
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(Read(path), "new");
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(info.st_uid, root ? UnprivilegedScope::User : ::geteuid());
        EXPECT_EQ(info.st_gid, root ? UnprivilegedScope::User : ::getegid());
    }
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

// What InChild answers for a child that had not ended when its time was up, and was killed.
constexpr int TimedOut = -1;

// Runs `replace` in a child process and answers how the child ended: its exit code, or 128 plus
// the signal that ended it, or TimedOut. A test never waits on a child for longer than `limit`.
int InChild(const std::function<void()>& replace,
            std::chrono::seconds limit = std::chrono::seconds(60)) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
        replace();
        ::_exit(0);
    }
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return TimedOut;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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

TEST_F(ReplaceFileTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links as other users";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0); // the other users reach the shared folder
    constexpr uid_t Planter = UnprivilegedScope::User;
    constexpr uid_t FolderOwner = 65533;
    // The user's own file, which a link may lead to.
    fs::create_directories(dir_ + "mine");
    const std::string mine = dir_ + "mine/names.ltp";
    const struct Case {
        const char* name;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
        // Saved through a link of the user's own in a private folder, which leads on to the one
        // in the shared folder.
        bool throughOwnLink = false;
    } cases[] = {
        {"another user's link in a shared folder", 01777, Planter, false},
        {"another user's link reached through the user's own", 01777, Planter, false, true},
        {"the folder owner's link", 01777, FolderOwner, true},
        {"the user's own link", 01777, 0, true},
        {"another user's link in a folder without the sticky bit", 0777, Planter, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(mine, "mine");
        const std::string shared = dir_ + "shared";
        fs::create_directories(shared);
        ASSERT_EQ(::chown(shared.c_str(), FolderOwner, FolderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string planted = shared + "/grave.ltp";
        // A child process becomes the link's owner to make it.
        ASSERT_EQ(InChild([&] {
                      if (c.linkOwner != 0 &&
                          (::setgid(c.linkOwner) != 0 || ::setuid(c.linkOwner) != 0))
                          ::_exit(1);
                      ::_exit(::symlink(mine.c_str(), planted.c_str()) == 0 ? 0 : 2);
                  }),
                  0);
        const std::string own = dir_ + "mine/own.ltp";
        if (c.throughOwnLink) {
            ASSERT_EQ(::symlink(planted.c_str(), own.c_str()), 0);
        }

        const platform::FileReplaceResult result =
            platform::ReplaceFile(c.throughOwnLink ? own : planted, "new");
        if (c.followed) {
            EXPECT_TRUE(result.ok());
            EXPECT_EQ(Read(mine), "new");
        } else {
            EXPECT_EQ(result.step, Step::UntrustedLink);
            EXPECT_EQ(result.error, EACCES);
            EXPECT_EQ(result.path, planted);
            EXPECT_EQ(Read(mine), "mine");
        }
        EXPECT_TRUE(IsLink(planted));
        EXPECT_EQ(Names(shared), std::set<std::string>{"grave.ltp"});
        fs::remove_all(shared);
        fs::remove(own);
    }
}

// The process's umask for as long as it lives, then the one before, however the test ends.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : before_(::umask(mask)) {}
    ~UmaskScope() { ::umask(before_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t before_;
};

TEST_F(ReplaceFileTest, FilesMadeByAnotherThreadDuringSavesGetTheUsualMode) {
    const UmaskScope umask(027);
    fs::create_directories(dir_ + "other");
    std::atomic<int> made = 0, madeWrong = 0;
    // Stopped and joined however the saves end, before the umask is restored.
    std::jthread maker([&](std::stop_token stop) {
        const std::string path = dir_ + "other/made";
        while (!stop.stop_requested()) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            struct stat info {};
            if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != 0640) ++madeWrong;
            ::close(fd);
            ::unlink(path.c_str());
            ++made;
        }
    });
    // Every save makes a new file: its mode comes from the umask too.
    const std::string path = dir_ + "saved";
    int wrongModes = 0;
    for (int save = 0; save < 2000 && !HasFailure(); ++save) {
        ASSERT_TRUE(platform::ReplaceFile(path, "new").ok());
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        if ((info.st_mode & 07777) != 0640) ++wrongModes;
        ::unlink(path.c_str());
    }
    maker.request_stop();
    maker.join();
    EXPECT_GT(made, 0);
    EXPECT_EQ(madeWrong, 0) << "of " << made << " files made by the other thread";
    EXPECT_EQ(wrongModes, 0);
}

TEST_F(ReplaceFileTest, AnyValidNameIsSavedThroughAHiddenTemporaryFileClosedOnExec) {
    for (const std::size_t length : {1, 200, 251, 255}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        Write(dir_ + name, "old");
        const platform::FileReplaceResult result = platform::ReplaceFile(dir_ + name, "new");
        EXPECT_TRUE(result.ok()) << std::strerror(result.error);
        EXPECT_EQ(Read(dir_ + name), "new");
        EXPECT_EQ(Names(dir_), std::set<std::string>{name});
        fs::remove(dir_ + name);
    }
    EXPECT_EQ(Watch().closedOnExec, std::vector<bool>(4, true));

    // A kill before the rename leaves the old file and one recognisable hidden file.
    const std::string name(251, 'n');
    Write(dir_ + name, "old");
    EXPECT_EQ(InChild([&] {
                  Watch() = SyncWatch{};
                  Watch().killAtSync = 1;
                  platform::ReplaceFile(dir_ + name, "new");
              }),
              128 + SIGKILL);
    EXPECT_EQ(Read(dir_ + name), "old");
    std::set<std::string> names = Names(dir_);
    EXPECT_EQ(names.size(), 2u);
    names.erase(name);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(*names.begin(), std::regex(R"(\.lettora-[0-9a-f]{12}\.tmp)")))
        << *names.begin();
}

TEST_F(ReplaceFileTest, APipeOrADeviceIsNotReplaced) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0); // reached by the unprivileged user too
    const struct Case {
        const char* name;
        mode_t type;
        bool throughLink = false;
        bool withReader = false; // a reader holds the pipe open, so that it opens at once
        mode_t permissions = 0666;
    } cases[] = {
        {"a pipe", S_IFIFO},
        {"a link to a pipe", S_IFIFO, true},
        {"a pipe with a reader", S_IFIFO, false, true},
        {"a pipe the user may not write", S_IFIFO, false, false, 0444},
        {"a socket", S_IFSOCK},
        {"a device", S_IFCHR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string node = dir_ + "node.ltp";
        // The numbers of the null device.
        if (::mknod(node.c_str(), c.type | 0600, c.type == S_IFCHR ? ::makedev(1, 3) : 0) != 0) {
            ASSERT_EQ(c.type, S_IFCHR) << std::strerror(errno);
            std::cout << "[  SKIPPED ] " << c.name << ": making a device node needs root\n";
            continue;
        }
        ASSERT_EQ(::chmod(node.c_str(), c.permissions), 0); // whatever the umask
        const std::string saved = c.throughLink ? dir_ + "link.ltp" : node;
        if (c.throughLink) {
            ASSERT_EQ(::symlink("node.ltp", saved.c_str()), 0);
        }
        const std::set<std::string> before = Names(dir_);
        const int reader = c.withReader ? ::open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        ASSERT_EQ(reader >= 0, c.withReader) << std::strerror(errno);

        platform::FileReplaceResult result;
        {
            const UnprivilegedScope unprivileged;
            result = platform::ReplaceFile(saved, "new");
        }
        if (reader >= 0) ::close(reader);
        EXPECT_EQ(result.step, Step::NotAFile);
        EXPECT_EQ(result.path, node);
        struct stat info {};
        ASSERT_EQ(::lstat(node.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
        EXPECT_EQ(Names(dir_), before);
        for (const std::string& name : before)
            fs::remove(dir_ + name);
    }
}

// Another process that may write the folder keeps swapping a pipe in at the file's name and a
// file back. Each save replaces what is there or refuses the pipe; none waits for the pipe's
// reader, which never comes. The saves run in a child with a deadline, so that a save that
// waits fails the test instead of hanging it.
TEST_F(ReplaceFileTest, ASaveNeverWaitsOnAPipeSwappedInAtTheName) {
    const std::string path = dir_ + "grave.ltp", pipe = dir_ + "swap.pipe",
                      file = dir_ + "swap.file";
    Write(path, "old");
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0) << std::strerror(errno);
    if (swapper == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
        for (;;) {
            ::mkfifo(pipe.c_str(), 0666);
            ::rename(pipe.c_str(), path.c_str());
            ::close(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
            ::rename(file.c_str(), path.c_str());
        }
    }

    constexpr auto SavingTime = std::chrono::seconds(2);
    // Far beyond the saving time even for a slow, instrumented build.
    constexpr auto Limit = SavingTime + std::chrono::seconds(20);
    const int saved = InChild(
        [&] {
            int replaced = 0, refused = 0;
            for (const auto end = std::chrono::steady_clock::now() + SavingTime;
                 std::chrono::steady_clock::now() < end;) {
                const platform::FileReplaceResult result = platform::ReplaceFile(path, "new");
                if (result.ok()) {
                    ++replaced;
                } else if (result.step == Step::NotAFile && result.path == path) {
                    ++refused;
                } else {
                    std::cerr << "unexpected: step " << int(result.step) << ", "
                              << std::strerror(result.error) << '\n';
                    ::_exit(1);
                }
            }
            // Both were met, or the swapping did not reach the saves.
            ::_exit(replaced > 0 && refused > 0 ? 0 : 2);
        },
        Limit);
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(saved, 0) << (saved == TimedOut
                                ? "a save still waited when the time was up"
                                : "1: an unexpected result, 2: no pipe or no file met");
}

// The seconds after which the system itself takes back a lease whose holder does not let go.
int LeaseBreakSeconds() {
    std::ifstream setting("/proc/sys/fs/lease-break-time");
    int seconds = -1;
    setting >> seconds;
    return seconds;
}

// A file server (an NFS server's delegations, Samba's kernel oplocks) holds a lease on a file it
// serves; opening the file for writing asks it to let go. A holder that lets go after a moment
// gets the save through; one that never does gets a refusal once the save's wait is over, well
// before the system would take the lease back itself.
TEST_F(ReplaceFileTest, ASaveWaitsBrieflyForAFileServerToLetGoOfTheFile) {
    const std::string path = dir_ + "grave.ltp";
    constexpr auto HolderDelay = std::chrono::milliseconds(200);
    for (const bool letsGo : {true, false}) {
        SCOPED_TRACE(letsGo ? "a holder that lets go" : "a holder that never lets go");
        if (!letsGo && LeaseBreakSeconds() <= platform::FileHolderWait.count()) {
            std::cout << "[  SKIPPED ] the system takes leases back after " << LeaseBreakSeconds()
                      << " s, before the save stops waiting\n";
            continue;
        }
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0) << std::strerror(errno);
        if (holder == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
            // A lease needs the file's owner and no writer anywhere: the holder makes the file
            // and keeps it open for reading only.
            Write(path, "old");
            sigset_t breakSignal;
            ::sigemptyset(&breakSignal);
            ::sigaddset(&breakSignal, SIGIO);
            ::sigprocmask(SIG_BLOCK, &breakSignal, nullptr);
            if (!letsGo) ::signal(SIGIO, SIG_IGN);
            const int fd = ::open(path.c_str(), O_RDONLY);
            const int leased = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 0 : errno;
            if (::write(ready[1], &leased, sizeof leased) != sizeof leased || leased != 0)
                ::_exit(1);
            if (!letsGo) {
                for (;;)
                    ::pause();
            }
            const timespec patience{30, 0};
            if (::sigtimedwait(&breakSignal, nullptr, &patience) != SIGIO) ::_exit(2);
            std::this_thread::sleep_for(HolderDelay);
            ::_exit(::fcntl(fd, F_SETLEASE, F_UNLCK) == 0 ? 0 : 3);
        }
        ::close(ready[1]);
        int leased = -1;
        const bool reported = ::read(ready[0], &leased, sizeof leased) == sizeof leased;
        ::close(ready[0]);
        if (!reported || leased != 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
            ASSERT_TRUE(reported) << "the holder ended before taking the lease";
            GTEST_SKIP() << "no lease can be taken on " << dir_ << ": " << std::strerror(leased);
        }

        const auto started = std::chrono::steady_clock::now();
        const int saved = InChild(
            [&] {
                const platform::FileReplaceResult result = platform::ReplaceFile(path, "new");
                if (result.ok()) ::_exit(0);
                if (result.step == Step::Create && result.error == EWOULDBLOCK) ::_exit(1);
                std::cerr << "refused: step " << int(result.step) << ", "
                          << std::strerror(result.error) << '\n';
                ::_exit(2);
            },
            platform::FileHolderWait + std::chrono::seconds(20));
        const auto took = std::chrono::steady_clock::now() - started;
        int held = 0;
        if (!letsGo) ::kill(holder, SIGKILL);
        ::waitpid(holder, &held, 0);

        if (letsGo) {
            EXPECT_EQ(saved, 0) << "0: saved, 1: refused as held, 2: refused otherwise";
            EXPECT_EQ(Read(path), "new");
            EXPECT_TRUE(WIFEXITED(held) && WEXITSTATUS(held) == 0)
                << "the holder was not asked to let go, or could not";
            EXPECT_GE(took, HolderDelay);
        } else {
            EXPECT_EQ(saved, 1) << (saved == TimedOut ? "the save still waited when the time was up"
                                                      : "0: saved, 2: refused otherwise");
            EXPECT_EQ(Read(path), "old");
            EXPECT_GE(took, platform::FileHolderWait);
            EXPECT_LT(took, platform::FileHolderWait + std::chrono::seconds(5));
        }
        EXPECT_EQ(Names(dir_), std::set<std::string>{"grave.ltp"});
        fs::remove(path);
    }
}

TEST_F(ReplaceFileTest, AFolderThatRefusesNewFilesIsNamed) {
    // The file may be written, its folder takes no new names.
    const std::string folder = dir_ + "ro";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string existing = folder + "/ro.ltp";
    Write(existing, "old");
    ASSERT_EQ(::chmod(existing.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    for (const std::string& path : {existing, folder + "/new.ltp"}) {
        SCOPED_TRACE(path);
        UnprivilegedScope unprivileged;
        ASSERT_TRUE(unprivileged.Unprivileged()) << "cannot leave root's override";
        const platform::FileReplaceResult result = platform::ReplaceFile(path, "new");
        EXPECT_EQ(result.step, Step::FolderRefuses);
        EXPECT_EQ(result.error, EACCES);
        EXPECT_EQ(result.path, folder);
    }
    EXPECT_EQ(Read(existing), "old");
    EXPECT_EQ(Names(folder), std::set<std::string>{"ro.ltp"});
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

// Asked before a long job, the folder check answers as the save itself would, in the same words,
// and makes nothing.
TEST_F(ReplaceFileTest, TheFolderCheckAnswersAsTheSave) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string gone = dir_ + "gone", plain = dir_ + "plain", locked = dir_ + "locked",
                      open = dir_ + "open";
    Write(plain, "plain");
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0); // whatever the umask
    ASSERT_EQ(::symlink("gone/file", (dir_ + "away").c_str()), 0);
    const std::string doesNotExist = "\" does not exist.";
    const struct Case {
        std::string saved;
        Step step;
        int error;
        std::string path, reason;
    } cases[] = {
        {gone + "/file", Step::FolderRefuses, ENOENT, gone, "The folder \"" + gone + doesNotExist},
        {plain + "/file", Step::FolderRefuses, ENOTDIR, plain,
         "The folder \"" + plain + doesNotExist},
        {dir_ + "away", Step::FolderRefuses, ENOENT, gone, "The folder \"" + gone + doesNotExist},
        {locked + "/file", Step::FolderRefuses, EACCES, locked,
         "The folder \"" + locked + "\" does not allow new files. " + std::strerror(EACCES)},
        {open + "/file", Step::Done, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        const std::set<std::string> before = Names(dir_);
        const UnprivilegedScope unprivileged;
        ASSERT_TRUE(unprivileged.Unprivileged()) << "cannot leave root's override";
        const platform::FileReplaceResult check = platform::CheckFolderTakesFile(c.saved);
        EXPECT_EQ(Names(dir_), before);
        EXPECT_TRUE(Names(open).empty());
        const platform::FileReplaceResult saved = platform::ReplaceFile(c.saved, "new");
        for (const platform::FileReplaceResult& result : {check, saved}) {
            EXPECT_EQ(result.step, c.step);
            EXPECT_EQ(result.error, c.error);
            EXPECT_EQ(result.path, c.path);
            EXPECT_EQ(platform::FileReplaceReason(result), c.reason);
        }
    }
    EXPECT_EQ(Read(open + "/file"), "new");
}

TEST_F(ReplaceFileTest, AFailedFolderSyncAfterTheRenameLeavesTheNewContentSaved) {
    const std::string path = dir_ + "file";
    Write(path, "old");
    Watch().failFolderSync = EIO;
    const platform::FileReplaceResult result = platform::ReplaceFile(path, "new");
    EXPECT_EQ(result.step, Step::FolderSync);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(result.path, dir_.substr(0, dir_.size() - 1));
    EXPECT_TRUE(result.written());
    EXPECT_EQ(Read(path), "new");

    // The settings are written as well: nothing is reported lost that is in place.
    vcl::TMemIniFile ini(path);
    ini.WriteString("S", "K", "v");
    EXPECT_NO_THROW(ini.UpdateFile());
    EXPECT_EQ(Read(path), "new\r\n[S]\r\nK=v\r\n");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"file"});
}

} // namespace
