#include "editor/project_file.h"

#include "model/data.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_streams.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int32_t MaxSignLength = 255;
// A full project of eight lines of 100 letters takes about 22 KB; a file far beyond that is
// refused before it is read into memory.
constexpr std::int64_t MaxProjectFileSize = 1 << 20;
// No spacing or letter distance of a gravestone comes near ten metres, as for the faces' files;
// beyond it a file is broken, and printing it would tile without end.
constexpr double LargestMillimetres = 10000.0;

bool Plausible(double millimetres) {
    return std::fabs(millimetres) <= LargestMillimetres;
}

// Lengths within reach and no line longer than its line editor holds.
bool WithinBounds(const TScriptProject& project) {
    if (!Plausible(project.FixedSpacing.GetValue())) return false;
    for (int l = 0; l < project.Lines->GetCount(); ++l) {
        TTextLine* line = project.Lines->ItemT(l);
        if (!Plausible(line->LineSpacing.GetValue())) return false;
        if (line->Characters->GetCount() > ProjectLineLength) return false;
        for (int c = 0; c < line->Characters->GetCount(); ++c) {
            TCharacter* character = line->Characters->ItemT(c);
            if (!Plausible(character->SpaceBefore.GetValue()) ||
                !Plausible(character->SpaceAfter.GetValue()))
                return false;
        }
    }
    return true;
}

[[noreturn]] void ThrowDamaged(const std::string& path) {
    throw vcl::EReadError("The file \"" + path + "\" is not a Lettora project or it is damaged.");
}

// Writes all of `size` bytes, going on after interrupted or partial writes.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The replaced file's permissions, or those a newly created file would get.
mode_t FileMode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::unique_ptr<TScriptProject> NewScriptProject() {
    TFontCatalogue* catalogue = GetFontCatalogue(); // also hands the model's factory over
    auto project = std::make_unique<TScriptProject>();
    for (int i = 0; i < ProjectLineCount; ++i)
        project->Lines->NewItemT();
    TFontFace* face = catalogue->GetDefaultFace();
    if (!face) face = catalogue->Faces->ItemT(0);
    if (face) project->FontFaceId.SetValue(face->Id.GetValue());
    project->SetUndoLimit(ProjectUndoLimit);
    project->SetRedoLimit(ProjectUndoLimit);
    return project;
}

std::vector<std::uint8_t> ProjectFileImage(const TScriptProject& project, const std::string& sign) {
    vcl::TMemoryStream image;
    const std::int32_t length = static_cast<std::int32_t>(sign.size());
    image.WriteBuffer(&length, sizeof length);
    image.WriteBuffer(sign.data(), length);
    if (!project.SaveToStream(image)) throw vcl::EWriteError("The project could not be streamed.");
    return image.Bytes();
}

void WriteProjectFile(const std::string& path, const TScriptProject& project,
                      const std::string& sign) {
    const std::vector<std::uint8_t> image = ProjectFileImage(project, sign);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw vcl::EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    ::fchmod(fd, FileMode(path));
    const bool written = WriteAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = written ? errno : error;
        ::unlink(temporary.c_str());
        throw vcl::EWriteError("The project could not be written to \"" + path + "\". " +
                               std::strerror(reason));
    }
}

std::unique_ptr<TScriptProject> ReadProjectStream(vcl::TStream& stream,
                                                  const std::string& fileName) {
    std::int32_t length = 0;
    if (stream.Read(&length, sizeof length) != sizeof length || length < 0 ||
        length > MaxSignLength || length > stream.GetRemaining())
        ThrowDamaged(fileName);
    std::string sign(static_cast<std::size_t>(length), '\0');
    stream.ReadBuffer(sign.data(), length);

    std::unique_ptr<TScriptProject> project = NewScriptProject();
    if (!project->LoadFromStream(stream, sign) || stream.GetRemaining() != 0 ||
        project->Lines->GetCount() != ProjectLineCount || !WithinBounds(*project))
        ThrowDamaged(fileName);
    return project;
}

std::unique_ptr<TScriptProject> ReadProjectFile(const std::string& path) {
    vcl::TMemoryStream stream;
    {
        vcl::TFileStream file(path, vcl::fmOpenRead);
        if (file.GetSize() > MaxProjectFileSize) ThrowDamaged(path);
        stream.LoadFromStream(file);
    }
    stream.SetPosition(0);
    return ReadProjectStream(stream, path);
}
