#include "platform/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As many links in a row as the system follows before it gives up.
constexpr int MaxLinkHops = 40;

// The folder part of `path` with its slash, or "" for a name in the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the links at the end of `path` to the name of the file they lead to, which need not
// exist. False with `error` set when a link cannot be read or the chain does not end.
bool FollowLinks(std::string& path, int& error) {
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : FolderOf(path) + target;
    }
    error = ELOOP;
    return false;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

// Syncs the folder that holds `path`, so that a rename in it lasts. A folder that cannot be opened
// for reading, or a file system that cannot sync folders, is left as it is.
int SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

FileReplaceResult ReplaceFile(const std::string& path, std::string_view bytes) {
    using Step = FileReplaceResult::Step;
    std::string target = path;
    int error = 0;
    if (!FollowLinks(target, error)) return FileReplaceResult{Step::Create, error};

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing) {
        // The rename would replace a file that the user may not write; a direct write would be
        // refused, and so is this one.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) return {Step::Create, errno};
        ::close(probe);
    }

    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return {Step::Create, errno};
    if (replacing) KeepOwnership(fd, old);
    // After the owner: giving one clears the set-id bits.
    ::fchmod(fd, replacing ? (old.st_mode & 07777) : NewFileMode());

    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return FileReplaceResult{Step::Write, error};
    }
    error = SyncFolderOf(target);
    return error == 0 ? FileReplaceResult{} : FileReplaceResult{Step::Write, error};
}

} // namespace platform
