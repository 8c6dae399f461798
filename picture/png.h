// PNG files through libpng: every colour type and bit depth read, interlaced or not; palette, grey
// and true-colour pictures written, with an alpha channel when the picture has an alpha plane.
#pragma once

#include "picture/picture.h"

class CPicturePNG : public CPicture {
public:
    CPicturePNG() : CPicture(IMAGE_PNG) {}
    ~CPicturePNG() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream);

    // Turns a row of 2-bit pixels (this picture's width of them) into 4-bit pixels in place.
    void ExpandRow(uint8_t* row) const;
};
