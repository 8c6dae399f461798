// The table of picture formats whose reader and writer are built, looked up by format id.
#pragma once

class CPicture;
class CPictureFile;

struct PictureCodec {
    int formatId;
    // A fresh object of the format's class.
    CPicture* (*make)();
    bool (*decode)(CPicture& temporary, CPictureFile* stream);
    bool (*encode)(CPicture& temporary, CPictureFile* stream);
};

// The codec of a format id 1 to 10, or null when that format is not built.
const PictureCodec* FindPictureCodec(int formatId);
