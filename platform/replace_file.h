// Writing a whole file so that a failure, a full disk, a kill or a power loss at any moment
// leaves either the old content or the new one: the bytes go to a temporary file beside the file,
// are synced, and the temporary file is renamed over it; then the folder is synced, so that the
// rename itself lasts. A kill leaves at most a hidden temporary file named
// ".lettora-" + 12 hexadecimal digits + ".tmp" in the file's folder.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

struct FileReplaceResult {
    enum class Step {
        Done,
        // Nothing was written: the file refuses writing as a direct write would be refused
        // (write protection, another owner, a read-only mount), a link on the way cannot be read
        // or never ends, another process holds a lease on the file and did not let go of it
        // within FileHolderWait (`error` is EWOULDBLOCK), or no file can be made in its folder
        // for another reason than the folder itself (the disk is full).
        Create,
        // Nothing was written: the link `path` lies in a folder that every user may write and
        // only owners may delete from (a shared temporary folder), and was made by someone who
        // is neither this user nor the folder's owner; it is not followed, as the system itself
        // does not follow such links where it guards them.
        UntrustedLink,
        // Nothing was written: `path` exists and is neither a regular file nor a folder (a pipe,
        // a device, a socket), and is left as it is.
        NotAFile,
        // Nothing was written: the folder `path` does not exist (`error` is ENOENT or ENOTDIR),
        // or does not let this user make files in it.
        FolderRefuses,
        // Writing, syncing or renaming failed; the old file is as it was.
        Write,
        // The new content is in place, but the folder's sync failed: the rename may not outlast
        // a power loss.
        FolderSync,
    };
    Step step = Step::Done;
    int error = 0;    // the failed call's errno
    std::string path; // what the failure concerns: the file, the link or the folder

    bool ok() const { return step == Step::Done; }
    // Whether the file now holds the new content.
    bool written() const { return step == Step::Done || step == Step::FolderSync; }
};

// How long a save waits at most for another process that holds a lease on the file (a file
// server serving it: an NFS server's delegation, Samba's kernel oplock) to let go of it once
// asked. The save runs on the window's thread, so the wait is kept to a few seconds, long enough
// for a holder that answers over a slow network; the system itself takes an unanswered lease back
// only after /proc/sys/fs/lease-break-time (45 s by default).
inline constexpr std::chrono::seconds FileHolderWait{3};

// Makes `bytes` the content of `path`. Through a link (or a chain of links) the file it points
// to is written, in that file's folder: the link stays a link, and a dangling one creates the
// file it names. A file that is replaced keeps its permissions, and its owner and group where the
// process may give them; a new file is made as the system makes any file (0666 less the umask,
// or the folder's default access list). The process's umask is never changed. A file another
// process holds a lease on is waited for until the holder lets go, at most FileHolderWait.
FileReplaceResult ReplaceFile(const std::string& path, std::string_view bytes);

// Whether ReplaceFile could make `path` in its folder, asked before a long job so that it is
// refused at its start rather than at its end: done, or the refusal ReplaceFile would answer for
// the links on the way (followed as it follows them) or for the folder they lead to (missing, or
// not letting this user make files in it). Nothing is made, and the file itself is not looked at.
FileReplaceResult CheckFolderTakesFile(const std::string& path);

// Why `result` is not done, as a sentence for a message that names the file itself: the system's
// reason, and the link or folder concerned where it is not the file. Empty when it is done.
std::string FileReplaceReason(const FileReplaceResult& result);

} // namespace platform
