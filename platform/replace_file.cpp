#include "platform/replace_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using Step = FileReplaceResult::Step;

// As many links in a row as the system follows before it gives up.
constexpr int MaxLinkHops = 40;
// Tries at a free temporary name before giving up; another process would have to hold every one
// of the names drawn.
constexpr int TemporaryNameTries = 100;
// How often a save asks again whether the holder of a lease on the file has let go of it: short
// beside a holder's answer over the network, long beside an open that fails at once.
constexpr auto LeaseRetryInterval = std::chrono::milliseconds(10);

// The folder part of `path` with its slash, or "" for a name in the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder as a user reads its name: without the closing slash, "." for the current one.
std::string FolderName(const std::string& folder) {
    if (folder.empty()) return ".";
    if (folder == "/") return folder;
    return folder.substr(0, folder.size() - 1);
}

// Why `target` could not be made in `folder` when the system answered `error`: the folder is
// named where it is missing or refuses this user new files, the file otherwise.
FileReplaceResult CreateRefusal(const std::string& folder, const std::string& target, int error) {
    if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS)
        return {Step::FolderRefuses, error, FolderName(folder)};
    return {Step::Create, error, target};
}

// Whether the system, guarding links, would follow the link `link` (described by `info`): not
// when it lies in a sticky folder that every user may write, unless this user or the folder's
// owner made it. Another user could otherwise plant a link there to any of this user's files,
// and the save would replace that file.
bool TrustedLink(const std::string& link, const struct stat& info) {
    const std::string folder = FolderName(FolderOf(link));
    struct stat shared {};
    if (::stat(folder.c_str(), &shared) != 0) return true; // the path itself fails further on
    const bool sharedFolder = (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH);
    return !sharedFolder || info.st_uid == ::geteuid() || info.st_uid == shared.st_uid;
}

// Follows the links at the end of `path` to the name of the file they lead to, which need not
// exist. Answers Step::Done, or why the chain cannot be followed with the link concerned.
FileReplaceResult FollowLinks(std::string& path) {
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
        if (!TrustedLink(path, info)) return {Step::UntrustedLink, EACCES, path};
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return {Step::Create, length < 0 ? errno : ENAMETOOLONG, path};
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : FolderOf(path) + target;
    }
    return {Step::Create, ELOOP, path};
}

// Opens `target` for writing without ever waiting inside the system (see ProbeTarget). A regular
// file that another process holds a lease on answers EWOULDBLOCK, and that open has already asked
// the holder to let go: the same open is tried again until the holder has, or FileHolderWait is
// over. Each try may meet a pipe swapped in meanwhile, so none may wait. Answers the descriptor,
// or -1 with errno set.
int OpenWithoutWaiting(const std::string& target) {
    const auto giveUp = std::chrono::steady_clock::now() + FileHolderWait;
    for (;;) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EWOULDBLOCK) return fd;
        struct stat info {};
        const bool regular = ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        if (!regular || std::chrono::steady_clock::now() >= giveUp) {
            errno = EWOULDBLOCK;
            return -1;
        }
        std::this_thread::sleep_for(LeaseRetryInterval);
    }
}

// What is at `target`, as the save must treat it: nothing or a folder (left to the temporary file
// and the rename, which make the file or refuse), a regular file this user may write (`replaced`
// then describes it), or a refusal. A write-protected file refuses a direct write, and so it
// refuses the rename that would replace it. Anything but a regular file (a pipe, a device, a
// socket) would be replaced by a plain file, and its reader or node lost.
// The type comes from the descriptor opened, not from the name beforehand: another process that
// may write the folder can put a pipe at the name in between, and an open that waits would wait
// for a reader for ever. Nothing is read, written or truncated through the descriptor.
FileReplaceResult ProbeTarget(const std::string& target, std::optional<struct stat>& replaced) {
    const int probe = OpenWithoutWaiting(target);
    if (probe >= 0) {
        struct stat info {};
        const bool regular = ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
        ::close(probe);
        if (!regular) return {Step::NotAFile, 0, target};
        replaced = info;
        return {};
    }
    const int error = errno;
    // A pipe without a reader, a socket or a device without its driver: none is a file.
    if (error == ENXIO) return {Step::NotAFile, 0, target};
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    // A pipe or a device this user may not write is still no file.
    if (!S_ISREG(info.st_mode)) return {Step::NotAFile, 0, target};
    return {Step::Create, error, target};
}

// Makes a new, empty temporary file in `folder` under a name of the same length whatever the
// file's own name, so that a name the system takes is never made too long; it is closed on exec,
// and made with 0666 so that the system applies the umask or the folder's default access list.
// Answers the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& folder, std::string& temporary) {
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        char name[32];
        std::snprintf(name, sizeof name, ".lettora-%02x%02x%02x%02x%02x%02x.tmp", random[0],
                      random[1], random[2], random[3], random[4], random[5]);
        temporary = folder + name;
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The replaced file's owner and group on the new one, where the process may give them (as root,
// or a group it belongs to).
void KeepOwnership(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
    // Neither: the new file is the process's own, as every file it makes.
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Syncs `folder`, so that a rename in it lasts. A folder that cannot be opened for reading, or a
// file system that cannot sync folders, is left as it is.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(FolderName(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

FileReplaceResult ReplaceFile(const std::string& path, std::string_view bytes) {
    std::string target = path;
    if (FileReplaceResult followed = FollowLinks(target); !followed.ok()) return followed;

    std::optional<struct stat> replaced;
    if (FileReplaceResult found = ProbeTarget(target, replaced); !found.ok()) return found;

    const std::string folder = FolderOf(target);
    std::string temporary;
    const int fd = CreateTemporary(folder, temporary);
    if (fd < 0) return CreateRefusal(folder, target, errno);
    if (replaced) {
        KeepOwnership(fd, *replaced);
        // After the owner: giving one clears the set-id bits.
        ::fchmod(fd, replaced->st_mode & 07777);
    }

    int error = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return {Step::Write, error, target};
    }
    error = SyncFolder(folder);
    if (error != 0) return {Step::FolderSync, error, FolderName(folder)};
    return {};
}

FileReplaceResult CheckFolderTakesFile(const std::string& path) {
    std::string target = path;
    if (FileReplaceResult followed = FollowLinks(target); !followed.ok()) return followed;
    const std::string folder = FolderOf(target);
    const std::string name = FolderName(folder);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) return CreateRefusal(folder, target, errno);
    if (!S_ISDIR(info.st_mode)) return CreateRefusal(folder, target, ENOTDIR);
    if (::faccessat(AT_FDCWD, name.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return CreateRefusal(folder, target, errno);
    return {};
}

std::string FileReplaceReason(const FileReplaceResult& result) {
    const std::string reason = std::strerror(result.error);
    switch (result.step) {
    case Step::Done:
        return {};
    case Step::UntrustedLink:
        return "The link \"" + result.path +
               "\" was made by another user in a folder that every user may write, and it is not "
               "followed.";
    case Step::NotAFile:
        return "It is not a regular file.";
    case Step::FolderRefuses:
        if (result.error == ENOENT || result.error == ENOTDIR)
            return "The folder \"" + result.path + "\" does not exist.";
        return "The folder \"" + result.path + "\" does not allow new files. " + reason;
    case Step::FolderSync:
        return "The folder \"" + result.path +
               "\" could not be synced, so the file may not survive a power loss. " + reason;
    case Step::Create:
    case Step::Write:
        break;
    }
    return reason;
}

} // namespace platform
