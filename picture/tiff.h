// TIFF files of every photometric kind read through the TIFF library, one page written per call.
#pragma once

#include "picture/picture.h"

#include <tiffio.h>

class CPictureTIF : public CPicture {
public:
    CPictureTIF() : CPicture(IMAGE_TIF) {}
    ~CPictureTIF() override;

    bool Decode(CPictureFile* stream);
    // With append set the handle stays open and each call adds a page; the last page is closed
    // by a call without append.
    bool Encode(CPictureFile* stream, bool append = false);

private:
    bool EncodeBody(TIFF* tiff, bool multipage, int page, int pageCount);
    void ReadRgbStrips(TIFF* tiff, uint32_t rowsPerStrip);
    void ReadRgba(TIFF* tiff, bool withAlpha);
    void ReadBands(TIFF* tiff, int bitsPerSample, int samples, int photometric, bool bigPalette,
                   uint32_t rowsPerStrip);
    void ResetWriter();

    TIFF* writer_ = nullptr;
    bool multipage_ = false;
    int pageCounter_ = 0;
};
