/*
 * Builds one PictureCodec per built format at compile time, with each entry holding three plain
 * function pointers instantiated from templates over that format's class. FindPictureCodec walks
 * this table and hands out a pointer into it. The decode and encode pointers cast a CPicture
 * reference down to the format's class, so they must be given an object created by the same
 * entry's make.
 */
#include "picture/codecs.h"

#include "picture/bmp.h"
#include "picture/jpeg.h"
#include "picture/gif.h"
#include "picture/ico.h"
#include "picture/pcx.h"
#include "picture/png.h"
#include "picture/tga.h"
#include "picture/tiff.h"
#include "picture/wbmp.h"
#include "picture/wmf.h"

namespace {

template <class Format> CPicture* make() {
    return new Format();
}

template <class Format> bool decode(CPicture& temporary, CPictureFile* stream) {
    return static_cast<Format&>(temporary).Decode(stream);
}

template <class Format> bool encode(CPicture& temporary, CPictureFile* stream) {
    return static_cast<Format&>(temporary).Encode(stream);
}

template <class Format> constexpr PictureCodec codec(int formatId) {
    return {formatId, make<Format>, decode<Format>, encode<Format>};
}

// One line per built format.
const PictureCodec kCodecs[] = {
    codec<CPictureBMP>(IMAGE_BMP),
    codec<CPictureJPG>(IMAGE_JPG),
    codec<CPictureICO>(IMAGE_ICO),
    codec<CPictureGIF>(IMAGE_GIF),
    codec<CPicturePNG>(IMAGE_PNG),
    codec<CPictureTIF>(IMAGE_TIF),
    codec<CPictureTGA>(IMAGE_TGA),
    codec<CPicturePCX>(IMAGE_PCX),
    codec<CPictureWBMP>(IMAGE_WBMP),
    codec<CPictureWMF>(IMAGE_WMF),
};

} // namespace

// Searches the table in order. The returned pointer refers to static storage and stays valid for
// the whole program. An id with no entry gives null.
const PictureCodec* FindPictureCodec(int formatId) {
    for (const PictureCodec& c : kCodecs)
        if (c.formatId == formatId) return &c;
    return nullptr;
}
