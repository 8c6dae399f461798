// GIF files: reading one frame of a still or animated file composed as the animation shows it,
// tiled true-colour files assembled into one picture, and writing palette pictures, true-colour
// mosaics and animations.
#pragma once

#include "picture/picture.h"

#include <cstdint>
#include <vector>

class CPictureGIF : public CPicture {
public:
    CPictureGIF() : CPicture(IMAGE_GIF) {}
    ~CPictureGIF() override;

    // With the all-frames flag, every frame up to the chosen one is also kept, composed, in the
    // frame list. Frames are composed on the first frame's palette until one needs colours it
    // cannot show; from that frame on they are composed in true colour with an alpha plane.
    bool Decode(CPictureFile* stream);
    // A palette picture that carries a frame list of several frames is written as an animation
    // of those frames.
    bool Encode(CPictureFile* stream);
    // An animation of the given frames, each a palette picture; the first frame's palette is the
    // global table. Unless keepDisposal is set, every frame's control block carries this picture's
    // disposal method in place of the frame's own.
    bool Encode(CPictureFile* stream, CPicture* const* frames, int frameCount, bool localTables,
                bool keepDisposal);

    const char* Comment() const { return comment_; }
    // At most 255 characters are kept.
    void SetComment(const char* text);
    int LoopCount() const { return loopCount_; }
    void SetLoopCount(int count) { loopCount_ = count; }

private:
    // The tiles of a true-colour picture written as a mosaic; each takes up to 255 colours.
    static constexpr int kMosaicTileWidth = 17;
    static constexpr int kMosaicTileHeight = 15;

    struct ImageDescriptor {
        int left, top, width, height;
        uint8_t flags;
    };

    // Reading.
    bool DecodeExtension(CPictureFile* stream);
    int CountFrames(CPictureFile* stream);
    int DecodeLzw(int lineWidth, int& badCodes);
    int NextCode();
    int PutLine(uint8_t* line, int length);
    bool DrawLine(int row, const uint8_t* line, int length);
    static int32_t SkipToNextImage(CPictureFile* stream, int32_t position);
    int ReadByte();
    void StartImage(CPictureFile* stream, bool interlaced, int height);
    void RepositionAfterImage(CPictureFile* stream, int32_t dataStart, int badCodes);
    bool ReadDescriptor(CPictureFile* stream, ImageDescriptor& descriptor);
    bool Fits(const ImageDescriptor& descriptor);
    bool AnswerScreenSize();
    bool ScreenFitsLimit();

    // Composing: the frames are drawn straight onto this picture, the canvas.
    bool StartCanvas(const uint8_t* table, int entries, bool trueColour);
    bool UsesCanvasTable(const uint8_t* table, int entries) const;
    bool CanvasToTrueColour();
    void SetFrameColours(const uint8_t* table, int entries);
    // The canvas bytes under a frame, for a frame that restores what it covered.
    void SaveArea(const ImageDescriptor& descriptor);
    void RestoreArea(const ImageDescriptor& descriptor);
    void ClearArea(const ImageDescriptor& descriptor);

    // Writing.
    bool EncodeHeader(CPictureFile* stream);
    bool EncodeControl(CPictureFile* stream);
    bool EncodeComment(CPictureFile* stream);
    bool EncodeLoops(CPictureFile* stream);
    bool EncodeImage(CPictureFile* stream, bool localTable);
    bool EncodeTrueColour(CPictureFile* stream);
    int NextPixel();
    bool PutWord(CPictureFile* stream, int value);
    void EncodeLzw(int initialWidth, CPictureFile* stream);
    void EncodePlainCodes(int initialWidth, CPictureFile* stream);
    void EncodeRunLength(int initialWidth, CPictureFile* stream);
    void PutCode(int code);
    void WriteBlock();
    void FinishCodes();

    char comment_[256] = {};
    int loopCount_ = 0;

    // Graphic control block of the frame being read.
    int transparent_ = -1;
    uint8_t disposal_ = 0;

    // Effective logical screen: a 0 x 0 screen takes the first image's size.
    int screenWidth_ = 0;
    int screenHeight_ = 0;

    // Byte reader over the image data.
    std::vector<uint8_t> buffer_;
    size_t bufferCount_ = 0;
    size_t bufferPosition_ = 0;
    CPictureFile* source_ = nullptr;

    // Interlace state.
    bool interlaced_ = false;
    int imageHeight_ = 0;
    int currentRow_ = 0;
    int rowStep_ = 8;
    int pass_ = 0;

    // The frame being drawn onto the canvas: its place, the index it leaves see-through (-1
    // for none), the canvas's see-through index when the frame may draw it as a colour, and its
    // colours for a true-colour canvas.
    int frameLeft_ = 0;
    int frameTop_ = 0;
    int frameSkipIndex_ = -1;
    int watchedIndex_ = -1;
    PictureColour frameColours_[256] = {};

    // The canvas's own table (that of the first frame), the index that reads as see-through on
    // it and what a frame that restores the background leaves.
    uint8_t canvasTable_[256 * 3] = {};
    int canvasEntries_ = 0;
    bool canvasHasTable_ = false;
    int canvasTransparent_ = -1;
    uint8_t canvasFillIndex_ = 0;
    PictureColour canvasFillColour_ = {};
    std::vector<uint8_t> savedArea_;

    // LZW decoder.
    int codeWidth_ = 0;
    int blockLeft_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool terminatorRead_ = false;
    int endCode_ = 0;

    // LZW encoder and bit packer.
    int pixelX_ = 0, pixelY_ = 0;
    long pixelsLeft_ = 0;
    int outWidth_ = 0;
    int outMaxCode_ = 0;
    int outInitialWidth_ = 0;
    uint32_t accumulator_ = 0;
    int accumulatedBits_ = 0;
    uint8_t block_[256] = {};
    int blockFill_ = 0;
    int packetSize_ = 254;
    CPictureFile* output_ = nullptr;
};
