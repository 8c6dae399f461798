// Writing a whole file so that a failure, a full disk, a kill or a power loss at any moment
// leaves either the old content or the new one: the bytes go to a temporary file beside the file,
// are synced, and the temporary file is renamed over it; then the folder is synced, so that the
// rename itself lasts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct FileReplaceResult {
    enum class Step {
        Done,
        // Nothing was written: the file refuses writing as a direct write would be refused
        // (write protection, another owner, a read-only mount), or no file can be made in its
        // folder.
        Create,
        // Writing, syncing or renaming failed; the old file is as it was, or, when only the
        // folder's sync failed, the new content is in place but may not outlast a power loss.
        Write,
    };
    Step step = Step::Done;
    int error = 0; // the failed call's errno

    bool ok() const { return step == Step::Done; }
};

// Makes `bytes` the content of `path`. Through a link (or a chain of links) the file it points
// to is written, in that file's folder: the link stays a link, and a dangling one creates the
// file it names. A file that is replaced keeps its permissions, and its owner and group where the
// process may give them; a new file gets 0666 less the umask.
FileReplaceResult ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace platform
