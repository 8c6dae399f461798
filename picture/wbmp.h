// Wireless bitmaps of type 0: one bit per pixel, 1 = white, rows from the top.
#pragma once

#include "picture/picture.h"

class CPictureWBMP : public CPicture {
public:
    CPictureWBMP() : CPicture(IMAGE_WBMP) {}
    ~CPictureWBMP() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream);
};
