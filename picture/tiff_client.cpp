/*
 * Lets the TIFF library read and write a CPictureFile. The stream pointer itself is the client
 * handle, and each callback casts it back and passes reads, writes, seeks and size queries on to
 * the stream. Mapping is declined and closing does nothing, so all I/O goes through these
 * callbacks. OpenTiffClient builds open options for a single TIFFClientOpenExt call and frees them
 * once that call returns.
 */
#include "picture/tiff_client.h"

#include "picture/picture.h"
#include "picture/streams.h"

#include <climits>
#include <cstdint>

namespace {

CPictureFile* streamOf(thandle_t handle) {
    return static_cast<CPictureFile*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    if (size <= 0) return 0;
    return static_cast<tmsize_t>(streamOf(handle)->Read(buffer, 1, static_cast<size_t>(size)));
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size) {
    if (size <= 0) return 0;
    return static_cast<tmsize_t>(streamOf(handle)->Write(buffer, 1, static_cast<size_t>(size)));
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    const toff_t failed = static_cast<toff_t>(-1);
    if (offset == failed) return failed;
    // Offsets are 64-bit here; relative ones arrive as two's complement.
    const int64_t signedOffset = static_cast<int64_t>(offset);
    // The stream's Seek takes a 32-bit offset, so anything outside that range fails rather than
    // being truncated.
    if (signedOffset < INT32_MIN || signedOffset > INT32_MAX) return failed;
    if (!streamOf(handle)->Seek(static_cast<int32_t>(signedOffset), whence)) return failed;
    // An absolute seek already knows its result; relative ones ask the stream where they ended.
    if (whence == SEEK_SET) return offset;
    return static_cast<toff_t>(streamOf(handle)->Tell());
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    const int32_t size = streamOf(handle)->Size();
    return size < 0 ? 0 : static_cast<toff_t>(size);
}

// Answering 0 declines mapping, so the library reads through readProc instead.
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

int silent(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

TIFF* OpenTiffClient(CPictureFile* stream, const char* mode) {
    if (stream == nullptr || mode == nullptr) return nullptr;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(CPicture::kMaxPixelBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options, silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, silent, nullptr);
    TIFF* tiff = TIFFClientOpenExt("TIFF IMAGE", mode, stream, readProc, writeProc, seekProc,
                                   closeProc, sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}
