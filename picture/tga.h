// Truevision TGA files: colour-mapped, true-colour and greyscale, raw or run-length coded.
#pragma once

#include "picture/picture.h"

class CPictureTGA : public CPicture {
public:
    CPictureTGA() : CPicture(IMAGE_TGA) {}
    ~CPictureTGA() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream);
};
