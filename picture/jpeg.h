// JPEG files through libjpeg: grey, colour and CMYK files read (with their density or EXIF
// resolution), grey and colour pictures written; the EXIF block of a file read by this object is
// carried into the file it writes.
#pragma once

#include "picture/exif.h"
#include "picture/picture.h"

#include <memory>

class CPictureJPG : public CPicture {
public:
    using CPictureExifInfo = ::CPictureExifInfo;
    class CPictureFileJpg;

    CPictureJPG();
    ~CPictureJPG() override;

    bool Decode(CPictureFile* stream);
    bool Encode(CPictureFile* stream);

    // What the last decode found in the file's sections; null before a decode.
    const CPictureExifInfo* ExifReader() const { return exif_.get(); }

private:
    std::unique_ptr<CPictureExifInfo> exif_;
    ExifSummary exifInfo_;
    // Handed to libjpeg only when the codec options ask for them; libjpeg's own defaults.
    int ditherMode_;
    int smoothing_ = 0;
};
