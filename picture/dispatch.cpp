// Loading and saving: choosing a format's reader or writer and running it on a temporary object,
// so that the caller's picture changes only when a reader succeeded.
#include "picture/codecs.h"
#include "picture/picture.h"
#include "picture/streams.h"

#include <cstring>
#include <memory>

namespace {

// The order in which IMAGE_ANY tries formats; ids that have no built codec are skipped.
constexpr int kProbeOrder[] = {IMAGE_BMP, IMAGE_JPG, IMAGE_ICO, IMAGE_GIF,  IMAGE_PNG,
                               IMAGE_TIF, IMAGE_TGA, IMAGE_PCX, IMAGE_WBMP, IMAGE_WMF};

constexpr const char* kUnknownDecode = "Decode: Unknown or wrong format";

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

} // namespace

// A format id for which FormatIndex gives nonzero is tried first on its own open of the file. If
// that fails, the file is opened again and every format is probed. When a specific id was asked
// for and the probe fails too, the first reader's error message is put back, so the caller sees
// why that format failed rather than the generic unknown-format text.
bool CPicture::LoadFile(const char* fileName, int formatId) {
    if (fileName == nullptr) return false;
    if (FormatIndex(formatId) != 0) {
        File file(std::fopen(fileName, "rb"));
        if (!file) return false;
        if (DecodeStdioFile(file.get(), formatId)) return true;
    }
    // Copied after the first attempt, so it holds that reader's message.
    char remembered[sizeof info_.lastError];
    std::memcpy(remembered, info_.lastError, sizeof remembered);
    File file(std::fopen(fileName, "rb"));
    if (!file) return false;
    const bool decoded = DecodeStdioFile(file.get(), IMAGE_ANY);
    if (!decoded && formatId != IMAGE_ANY) SetLastError(remembered);
    return decoded;
}

bool CPicture::SaveFile(const char* fileName, int formatId) {
    if (fileName == nullptr) return false;
    File file(std::fopen(fileName, "wb"));
    if (!file) return false;
    bool encoded = EncodeStdioFile(file.get(), formatId);
    // A file that cannot be completed on disk is not a saved picture.
    if (std::fclose(file.release()) != 0 && encoded) {
        // Set only when the encoder itself succeeded, so an encoder's own error message is never
        // overwritten.
        SetLastError("Error writing file");
        encoded = false;
    }
    return encoded;
}

bool CPicture::DecodeStdioFile(FILE* stream, int formatId) {
    // A null stream still goes through Decode, which records the null-handler message.
    if (stream == nullptr) return Decode(nullptr, formatId);
    CPictureIOFile file(stream);
    return Decode(&file, formatId);
}

bool CPicture::EncodeStdioFile(FILE* stream, int formatId) {
    if (stream == nullptr) return Encode(nullptr, formatId);
    CPictureIOFile file(stream);
    return Encode(&file, formatId);
}

// Each reader runs on a fresh object of its format that starts from this picture's info via
// CopyInfo. Only a successful reader's object is moved in by Transfer, so a failed read leaves
// this picture's image as it was.
bool CPicture::Decode(CPictureFile* stream, int formatId) {
    if (stream == nullptr) {
        SetLastError("null file handler");
        return false;
    }
    if (formatId == IMAGE_ANY) {
        // Every probe starts from the same position: the stream is sought back here after each
        // failed reader, so bytes one reader consumed do not shift the next one.
        const int32_t start = stream->Tell();
        for (int id : kProbeOrder) {
            const PictureCodec* codec = FindPictureCodec(id);
            if (codec == nullptr) continue;
            std::unique_ptr<CPicture> temporary(codec->make());
            temporary->CopyInfo(*this);
            if (codec->decode(*temporary, stream)) return Transfer(*temporary, true);
            stream->Seek(start, 0);
        }
        SetLastError(kUnknownDecode);
        return false;
    }
    const PictureCodec* codec =
        formatId >= 1 && formatId <= 10 ? FindPictureCodec(formatId) : nullptr;
    if (codec == nullptr) {
        SetLastError(kUnknownDecode);
        return false;
    }
    std::unique_ptr<CPicture> temporary(codec->make());
    temporary->CopyInfo(*this);
    if (codec->decode(*temporary, stream)) return Transfer(*temporary, true);
    SetLastError(temporary->LastError());
    // For these three formats, the frame count found by the failed reader is still copied into
    // info_.
    if (formatId == IMAGE_GIF || formatId == IMAGE_ICO || formatId == IMAGE_TIF)
        info_.frameCount = temporary->FrameCount();
    return false;
}

bool CPicture::Encode(CPictureFile* stream, int formatId) {
    const PictureCodec* codec =
        formatId >= 1 && formatId <= 10 ? FindPictureCodec(formatId) : nullptr;
    if (codec == nullptr) {
        SetLastError("Encode: Unknown format");
        return false;
    }
    std::unique_ptr<CPicture> temporary(codec->make());
    // Ghost sets the format object up from this picture before its writer runs, and a failed
    // writer's message is copied back to this picture.
    temporary->Ghost(this);
    const bool encoded = codec->encode(*temporary, stream);
    if (!encoded) SetLastError(temporary->LastError());
    return encoded;
}

// Returns true when encoding cannot go on, with the reason set: there is no stream, or dib_ holds
// no image. False means both are present.
bool CPicture::CheckEncodeTarget(CPictureFile* stream) {
    if (stream == nullptr) {
        SetLastError("null file handler");
        return true;
    }
    if (dib_ == nullptr) {
        SetLastError("null image!!!");
        return true;
    }
    return false;
}
