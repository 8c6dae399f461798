// Project files (".ltp"): a length-prefixed version sign followed by the project in the object
// stream form. Reading never touches a project the caller already has: it builds a fresh one
// and hands it over only when the whole file read well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TScriptProject;

namespace vcl {
class TStream;
}

// Every project the editor shows has exactly this many lines.
constexpr int ProjectLineCount = 8;
// The most letters a line of a project holds: as many as its line editor takes.
constexpr int ProjectLineLength = 100;
constexpr int ProjectUndoLimit = 50;

// A project with eight empty lines in the catalogue's default face (its first face when none is
// marked; unset when it has none) and undo and redo limits of 50.
std::unique_ptr<TScriptProject> NewScriptProject();

// Writes `sign` and `project` to `path` through a temporary file that replaces the old file only
// when every byte was written and synced; through a link, the file it points to is written (a
// dangling link creates it), unless another user planted the link in a folder that every user
// may write. Throws vcl::EFCreateError, naming the file, with the reason a direct write would
// give, when the file may not be written, is not a regular file, is reached through such a link,
// or nothing can be created beside it (naming the folder when it refuses new files); and
// vcl::EWriteError when writing or replacing failed; the old file is then left as it was. Answers
// "" when the file is saved, or, when only the folder's sync failed after the file was put in
// place, a note that the saved file may not survive a power loss.
std::string WriteProjectFile(const std::string& path, const TScriptProject& project,
                             const std::string& sign);

// The bytes of a project file: the sign's length and bytes, then the project's stream form.
// Throws vcl::EWriteError when the project cannot be streamed.
std::vector<std::uint8_t> ProjectFileImage(const TScriptProject& project, const std::string& sign);

// Reads the bytes of a project file (from `stream`'s position to its end) into a new project.
// Throws vcl::EReadError, naming `fileName`, for the damaged files ReadProjectFile refuses.
std::unique_ptr<TScriptProject> ReadProjectStream(vcl::TStream& stream,
                                                  const std::string& fileName);

// Reads a project file into a new project. Any sign is accepted. Throws vcl::EFOpenError, naming
// the file, when it cannot be opened or is not a regular file (a pipe is never waited on), and
// vcl::EReadError when it ends early, carries trailing bytes, has a sign longer than 255 bytes,
// other than eight lines, a line of more than ProjectLineLength letters or a length beyond 10,000
// mm either way; a file over 1 MiB is refused unread.
std::unique_ptr<TScriptProject> ReadProjectFile(const std::string& path);
