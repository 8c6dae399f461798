#include "editor/project_file.h"

#include "model/data.h"
#include "platform/regular_file.h"
#include "platform/replace_file.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_streams.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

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

std::string WriteProjectFile(const std::string& path, const TScriptProject& project,
                             const std::string& sign) {
    using Step = platform::FileReplaceResult::Step;
    const std::vector<std::uint8_t> image = ProjectFileImage(project, sign);
    const platform::FileReplaceResult result = platform::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    const std::string reason = platform::FileReplaceReason(result);
    switch (result.step) {
    case Step::Done:
        return {};
    case Step::Create:
    case Step::UntrustedLink:
    case Step::NotAFile:
    case Step::FolderRefuses:
        // Refused as a direct write of the file would be.
        throw vcl::EFCreateError("Cannot create file \"" + path + "\". " + reason);
    case Step::Write:
        throw vcl::EWriteError("The project could not be written to \"" + path + "\". " + reason);
    case Step::FolderSync:
        break;
    }
    return "The project was saved to \"" + path + "\". " + reason;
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
    // Only a regular file: a pipe would wait for a writer or end at once, a device might never end.
    platform::RegularFile file(path.c_str());
    if (!file.isOpen())
        throw vcl::EFOpenError(
            "Cannot open file \"" + path + "\". " +
            (file.error() != 0 ? std::strerror(file.error()) : "It is not a regular file."));
    if (static_cast<std::int64_t>(file.size()) > MaxProjectFileSize) ThrowDamaged(path);
    std::string bytes;
    if (!file.read(bytes, static_cast<std::size_t>(MaxProjectFileSize) + 1))
        throw vcl::EReadError("Cannot read file \"" + path + "\". " + std::strerror(file.error()));
    if (static_cast<std::int64_t>(bytes.size()) > MaxProjectFileSize) ThrowDamaged(path);
    vcl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    return ReadProjectStream(stream, path);
}
