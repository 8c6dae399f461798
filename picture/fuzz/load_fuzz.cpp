// Feeds arbitrary bytes to the picture loader as a file in memory.
#include "picture/picture.h"
#include "picture/streams.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> copy(data, data + size);
    CPictureMemFile file(copy.data(), static_cast<int32_t>(size));
    CPicture picture;
    if (picture.Decode(&file, IMAGE_ANY)) {
        // Whatever was read must be usable by the transforms the renderer runs on it.
        picture.FlipVertical(false, true);
    }
    return 0;
}
