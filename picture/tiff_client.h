// The TIFF library reading and writing through a picture stream.
#pragma once

#include <tiffio.h>

class CPictureFile;

// A TIFF handle named "TIFF IMAGE" over the stream, or null. Closing the handle leaves the stream
// open for its owner. Messages of the TIFF library are discarded, and no single allocation of
// the library may exceed the picture memory limit.
TIFF* OpenTiffClient(CPictureFile* stream, const char* mode);
