// PCX files: run-length coded planes of 1, 2, 4 or 8 bits, up to four planes.
#pragma once

#include "picture/picture.h"

#include <cstdint>

class CPicturePCX : public CPicture {
public:
    CPicturePCX() : CPicture(IMAGE_PCX) {}
    ~CPicturePCX() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream);
};

// One plane of 8, 4, 2 or 1 bits per pixel into one byte per pixel, most significant bits first;
// pixels must hold bytesPerLine * 8 / bits bytes. False for more than one plane; other bit counts
// leave the pixels untouched.
bool PCX_UnpackPixels(uint8_t* pixels, const uint8_t* data, int bytesPerLine, int planes, int bits);

// Up to four 1-bit planes into one value per pixel: bit i of the value is the bit of plane i;
// pixels must hold bytesPerLine * 8 bytes. False for anything else.
bool PCX_PlanesToPixels(uint8_t* pixels, const uint8_t* data, int bytesPerLine, int planes,
                        int bits);
