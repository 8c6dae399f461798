// Windows and OS/2 bitmap files: 1, 4, 8, 16, 24 and 32 bits, plain, RLE8, RLE4 and bit fields.
#pragma once

#include "picture/picture.h"

class CPictureBMP : public CPicture {
public:
    CPictureBMP() : CPicture(IMAGE_BMP) {}
    ~CPictureBMP() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream);
};

// Reads and normalises an information header (40, 64, 12 or a longer known layout); false for a
// null stream or header, a short read or a header that cannot be used.
bool ReadBitmapInfo(CPictureFile* stream, win::BITMAPINFOHEADER* header);
