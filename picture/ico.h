// Windows icon and cursor files: one image read, chosen by the frame number, as a bitmap with its
// AND mask or as an embedded PNG stream; a picture written as an icon file with one image.
#pragma once

#include "picture/picture.h"

class CPictureICO : public CPicture {
public:
    CPictureICO() : CPicture(IMAGE_ICO) {}
    ~CPictureICO() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream) { return Encode(stream, false, 0); }
    bool Encode(CPictureFile* stream, bool append, int pageCount);

private:
    bool DecodeBitmap(CPictureFile* stream, int width, int height);
    void MaskToTransparency(const uint8_t* mask, uint32_t maskRow, bool hadAlpha);
    int IndexNoVisiblePixelShows(const uint8_t* mask, uint32_t maskRow) const;

    uint32_t dataOffset_ = 0;
};
