// Feeds arbitrary bytes to the picture loader as a file in memory.
#include "picture/picture.h"
#include "picture/streams.h"

#include <vector>

namespace {

// Pictures up to the memory limit are valid, but a few of them would take all the run time;
// their sizes are read first and the pixels skipped.
constexpr int64_t kMaxFuzzPixels = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> copy(data, data + size);
    CPictureMemFile file(copy.data(), static_cast<int32_t>(size));
    CPicture picture;
    picture.SetEscape(-1);
    if (!picture.Decode(&file, IMAGE_ANY)) return 0;
    if (static_cast<int64_t>(picture.GetWidth()) * picture.GetHeight() > kMaxFuzzPixels) return 0;
    // The full decode asks the format that answered the size query: probing afresh could pass
    // that format over and land on another whose size was never checked.
    const int formatId = static_cast<int>(picture.FormatId());
    if (formatId < IMAGE_BMP || formatId > IMAGE_WMF) return 0;
    file.Seek(0, 0);
    picture.SetEscape(0);
    if (picture.Decode(&file, formatId)) {
        // Whatever was read must be usable by the transforms the renderer runs on it.
        picture.FlipVertical(false, true);
        picture.ScaleTo(7, 5, RESAMPLE_DEFAULT, nullptr);
    }
    return 0;
}
