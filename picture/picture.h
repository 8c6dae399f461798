// The in-memory picture: a device-independent bitmap (header, palette, bottom-up rows) with
// optional alpha and selection planes, further frames, per-format settings and a last-error text.
#pragma once

#include "platform/gdi_types.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CPictureFile;

enum ImageFormatId : int {
    IMAGE_ANY = 0,
    IMAGE_BMP = 1,
    IMAGE_GIF = 2,
    IMAGE_JPG = 3,
    IMAGE_PNG = 4,
    IMAGE_ICO = 5,
    IMAGE_TIF = 6,
    IMAGE_TGA = 7,
    IMAGE_PCX = 8,
    IMAGE_WBMP = 9,
    IMAGE_WMF = 10,
};

enum InterpolationKind : int {
    INTERPOLATE_NEAREST = 1,
    INTERPOLATE_BILINEAR = 2,
    INTERPOLATE_BSPLINE = 3,
    INTERPOLATE_CUBIC = 4,
    INTERPOLATE_KEYS_CUBIC = 5,
    INTERPOLATE_LANCZOS = 6,
    INTERPOLATE_BOX = 7,
    INTERPOLATE_HERMITE = 8,
    INTERPOLATE_HAMMING = 9,
    INTERPOLATE_SINC = 10,
    INTERPOLATE_BLACKMAN = 11,
    INTERPOLATE_BESSEL = 12,
    INTERPOLATE_GAUSSIAN = 13,
    INTERPOLATE_QUADRATIC = 14,
    INTERPOLATE_MITCHELL = 15,
    INTERPOLATE_CATMULL_ROM = 16,
    INTERPOLATE_HANNING = 17,
    INTERPOLATE_POWER = 18,
};

enum OverflowKind : int {
    OVERFLOW_COLOUR = 1,
    OVERFLOW_BACKGROUND = 2,
    OVERFLOW_TRANSPARENT = 3,
    OVERFLOW_WRAP = 4,
    OVERFLOW_CLAMP = 5,
    OVERFLOW_MIRROR = 6,
};

enum ResampleMode : int {
    RESAMPLE_DEFAULT = 0,
    RESAMPLE_NEAREST = 1,
    RESAMPLE_BICUBIC = 2,
};

// A 4-byte colour: blue, green, red, then alpha or a reserved byte.
using PictureColour = win::RGBQUAD;

// A COLORREF (red in the low byte) as a picture colour with fourth byte 0.
PictureColour ColorrefToQuad(win::COLORREF colour);

// grey(a) - grey(b), grey = (blue * 117 + green * 601 + red * 306) >> 10.
int CompareGrey(const PictureColour& a, const PictureColour& b);

struct FloatPoint {
    float x = 0, y = 0;
    FloatPoint() = default;
    FloatPoint(float px, float py) : x(px), y(py) {}
    float Distance(const FloatPoint& other) const;
};

struct FloatRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    FloatRect() = default;
    FloatRect(float l, float b, float r, float t) : left(l), bottom(b), right(r), top(t) {}
    float Area() const { return (right - left) * (top - bottom); }
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    FloatPoint Centre() const { return {(right + left) / 2, (top + bottom) / 2}; }
    static FloatRect Intersection(const FloatRect& a, const FloatRect& b);
};

class CPicture {
public:
    static constexpr int kFormatCount = 11;
    static constexpr uint64_t kMaxPixelBytes = 0x10000000;

    // The settings every copy of a picture carries along: copied as one unit by CopyInfo, Copy,
    // Transfer and Ghost. It holds no pointers, so a copy never shares memory it does not own.
    struct Info {
        uint32_t rowStride;
        uint32_t formatId;
        char lastError[256];
        int32_t progress;
        int32_t escape;
        int32_t transparentIndex;
        PictureColour transparentColour;
        float jpegQuality;
        uint8_t jpegScale;
        int32_t frameNumber;
        int32_t frameCount;
        uint32_t frameDelay;
        int32_t xResolution;
        int32_t yResolution;
        int32_t selectionLeft, selectionTop, selectionRight, selectionBottom;
        uint8_t alphaMaximum;
        bool paletteAlpha;
        bool enabled;
        int32_t xOffset, yOffset;
        uint32_t codecOptions[kFormatCount];
        PictureColour memoColour;
        uint8_t memoIndex;
        bool memoValid;
        uint8_t disposal;
        bool allFrames;
        bool littleEndianHost;
    };

    explicit CPicture(int formatId = IMAGE_ANY);
    CPicture(const char* fileName, int formatId);
    CPicture(int width, int height, int bitCount, int formatId);
    CPicture(const CPicture& source, bool copyPixels, bool copySelection, bool copyAlpha);
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;
    virtual ~CPicture();

    // Life cycle and memory.
    void Initialise(int formatId);
    bool FreeData();
    bool FreeFrames();
    uint8_t* Create(int width, int height, int bitCount, int formatId);
    void Copy(const CPicture& source, bool copyPixels, bool copySelection, bool copyAlpha);
    void CopyInfo(const CPicture& source);
    bool Transfer(CPicture& source, bool withFrames);
    void Ghost(const CPicture* source);
    uint8_t* RowAddress(uint32_t row) const;
    uint32_t GetByteSize() const;
    bool IsInside(int x, int y) const;
    void Clear(uint8_t value);
    void UnpackBitfields(const uint8_t* source, uint32_t redMask, uint32_t greenMask,
                         uint32_t blueMask, int bitCount);

    // Plain accessors.
    int GetWidth() const { return header_.biWidth; }
    int GetHeight() const { return header_.biHeight; }
    uint32_t RowStride() const { return info_.rowStride; }
    int BitCount() const { return header_.biBitCount; }
    uint32_t ColoursUsed() const { return header_.biClrUsed; }
    bool IsIndexed() const { return header_.biClrUsed != 0; }
    uint8_t* Dib() const { return dib_; }
    bool IsValid() const { return dib_ != nullptr; }
    const win::BITMAPINFOHEADER& Header() const { return header_; }
    const Info& GetInfo() const { return info_; }
    uint32_t FormatId() const { return info_.formatId; }
    bool SetFormatId(int id);
    static int FormatIndex(int id);
    uint32_t CodecOption(int id) const;
    bool SetCodecOption(uint32_t value, int id);
    int TransparentIndex() const { return info_.transparentIndex; }
    void SetTransparentIndex(int index);
    bool IsTransparent() const { return info_.transparentIndex >= 0; }
    PictureColour TransparentColour() const;
    void SetTransparentColour(PictureColour colour);
    int XResolution() const { return info_.xResolution; }
    int YResolution() const { return info_.yResolution; }
    void SetXResolution(int dpi);
    void SetYResolution(int dpi);
    void SetOffset(int x, int y);
    int JpegQuality() const { return static_cast<int>(info_.jpegQuality + 0.5f); }
    uint8_t JpegScale() const { return info_.jpegScale; }
    void SetEscape(int value) { info_.escape = value; }
    int Escape() const { return info_.escape; }
    void SetProgress(int value) { info_.progress = value; }
    int Progress() const { return info_.progress; }
    int FrameCount() const { return info_.frameCount; }
    void SetFrameCount(int count) { info_.frameCount = count; }
    // Which frame, icon or page a reader is to decode; 0 is the first.
    int FrameNumber() const { return info_.frameNumber; }
    void SetFrameNumber(int number) { info_.frameNumber = number; }
    // Hundredths of a second a frame stays on screen.
    uint32_t FrameDelay() const { return info_.frameDelay; }
    void SetFrameDelay(uint32_t delay) { info_.frameDelay = delay; }
    void SetDisposal(uint8_t method) { info_.disposal = method; }
    uint8_t Disposal() const { return info_.disposal; }
    void SetAllFrames(bool all) { info_.allFrames = all; }
    bool AllFrames() const { return info_.allFrames; }
    // The further frames a multi-frame reader kept; a slot is null when its frame was not read.
    const std::vector<CPicture*>& Frames() const { return frames_; }
    // Frees the frame list and makes a new one of `count` empty slots (also the frame count).
    bool ResetFrames(int count);
    // Puts a frame into a slot of the list, which then owns it; false when the slot does not
    // exist or this picture is a ghost.
    bool SetFrame(int index, std::unique_ptr<CPicture> frame);
    uint8_t AlphaMaximum() const { return info_.alphaMaximum; }
    void SetAlphaMaximum(uint8_t value) { info_.alphaMaximum = value; }
    bool PaletteAlpha() const { return info_.paletteAlpha; }
    void SetPaletteAlpha(bool on) { info_.paletteAlpha = on; }
    bool IsEnabled() const { return info_.enabled; }
    void SetEnabled(bool on) { info_.enabled = on; }
    const char* LastError() const { return info_.lastError; }
    // Copies a message whole (at most 255 characters) into the last-error text.
    void SetLastError(const char* message);
    uint16_t HostShort(uint16_t value) const;
    uint32_t HostLong(uint32_t value) const;
    void HostHeader(win::BITMAPINFOHEADER& header) const;

    // Loading, saving and format dispatch.
    bool LoadFile(const char* fileName, int formatId);
    bool SaveFile(const char* fileName, int formatId);
    bool DecodeStdioFile(FILE* stream, int formatId);
    bool EncodeStdioFile(FILE* stream, int formatId);
    bool Decode(CPictureFile* stream, int formatId);
    bool Encode(CPictureFile* stream, int formatId);
    bool CheckEncodeTarget(CPictureFile* stream);

    // Pixels.
    uint8_t IndexAt(int x, int y) const;
    uint8_t IndexAtUnchecked(int x, int y) const;
    PictureColour ColourAt(int x, int y, bool alpha) const;
    PictureColour ColourAtUnchecked(int x, int y, bool alpha) const;
    void SetIndexAt(int x, int y, uint8_t index);
    void SetIndexAtUnchecked(int x, int y, uint8_t index);
    void SetColourAt(int x, int y, PictureColour colour, bool alpha);
    void SetColourAtUnchecked(int x, int y, PictureColour colour, bool alpha);
    void SetColourAtRef(int x, int y, win::COLORREF colour);
    uint8_t* PixelPointerAt(int x, int y) const;
    void SwapRedBlue(uint8_t* buffer, uint32_t length) const;

    // Palette.
    uint32_t PaletteByteSize() const { return header_.biClrUsed * 4; }
    PictureColour* PaletteEntries() const;
    PictureColour PaletteEntry(uint8_t index) const;
    bool PaletteEntryRGB(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const;
    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void SetPaletteEntry(uint8_t index, PictureColour colour);
    void SetPaletteFromChannels(int count, const uint8_t* red, const uint8_t* green,
                                const uint8_t* blue);
    void SetPaletteFromTriples(const uint8_t* triples, int count);
    void SetPaletteFromQuads(const PictureColour* entries, int count);
    void MakeGreyPalette();
    bool HasGreyPalette() const;
    bool PaletteHasAlpha() const;
    void SwapPaletteIndexes(uint8_t a, uint8_t b);
    uint8_t NearestPaletteIndex(PictureColour colour);
    uint32_t ImportantColours() const { return header_.biClrImportant; }
    void SetImportantColours(uint32_t count);

    // Alpha plane.
    bool HasAlphaPlane() const { return alpha_ != nullptr; }
    bool CreateAlphaPlane();
    void FreeAlphaPlane();
    void InvertAlphaPlane();
    void SetAlphaAt(int x, int y, uint8_t value);
    uint8_t AlphaAt(int x, int y) const;
    uint8_t* AlphaPointerAt(int x, int y) const;
    uint8_t AlphaAtUnchecked(int x, int y) const;
    bool FlipAlphaPlane();
    bool MirrorAlphaPlane();
    bool AlphaFromGreyPicture(const CPicture& other);

    // Selection plane.
    bool HasSelectionPlane() const { return selection_ != nullptr; }
    bool CreateSelectionPlane();
    void FreeSelectionPlane();
    bool IsSelectedAt(int x, int y) const;
    void SetSelectedAt(int x, int y, uint8_t level);
    uint8_t SelectionAtUnchecked(int x, int y) const;
    bool FlipSelectionPlane();
    bool MirrorSelectionPlane();

    // Interpolated reads.
    void OverflowCoordinates(int& x, int& y, int kind) const;
    void OverflowCoordinatesF(float& x, float& y, int kind) const;
    PictureColour OverflowColourAt(int x, int y, int kind, const PictureColour* replacement) const;
    PictureColour InterpolatedColourAt(float x, float y, int kind, int overflow,
                                       const PictureColour* replacement) const;
    PictureColour AreaAveragedColourAt(float x, float y, float width, float height, int kind,
                                       int overflow, const PictureColour* replacement) const;
    static void AddAveragedPixel(PictureColour colour, float weight, float& red, float& green,
                                 float& blue, float& alpha);

    // Device contexts: the picture drawn blended, keyed or stretched, and taken from a bitmap.
    bool CreateFromBitmap(win::HBITMAP bitmap, win::HPALETTE palette);
    int DrawToDC(win::HDC dc, int x, int y, int cx, int cy, const win::RECT* clip, bool smooth);
    int StretchToDC(win::HDC dc, int x, int y, int cx, int cy);

    // Whole-picture transforms; a null target works in place.
    bool FlipVertical(bool selection, bool alpha);
    bool FlipHorizontal(bool selection, bool alpha);
    bool InvertColours();
    bool ScaleTo(int newWidth, int newHeight, int mode, CPicture* target);
    bool RotateByAngle(float angle, CPicture* target, int kind, int overflow,
                       const PictureColour* replacement, bool rightAngleShortcut, bool keepSize);
    bool TurnLeft(CPicture* target);
    bool TurnRight(CPicture* target);
    bool TurnHalf(CPicture* target);

protected:
    // A reader asked for the size only records it without pixels.
    void StoreSize(int width, int height) {
        header_.biWidth = width;
        header_.biHeight = height;
    }

private:
    PictureColour KernelColourAt(float x, float y, int kind, int overflow,
                                 const PictureColour* replacement) const;
    PictureColour LanczosColourAt(float x, float y, int overflow,
                                  const PictureColour* replacement) const;
    PictureColour BilinearColourAt(float x, float y, int overflow,
                                   const PictureColour* replacement) const;
    // A temporary for a transform: this picture's settings and palette, the given size, an alpha
    // plane when this picture has one. Invalid (with Create's text) when Create refused.
    bool PrepareResult(CPicture& result, int width, int height) const;
    bool HandOver(CPicture& result, CPicture* target);
    // Whether an alpha or selection plane of this size stays within the memory limit; sets the
    // limit's text when it does not.
    bool PlaneFitsLimit();
    PictureColour DirectColour(int x, int y) const;

    win::BITMAPINFOHEADER header_{};
    Info info_{};
    uint8_t* dib_ = nullptr;
    const CPicture* ghostSource_ = nullptr;
    uint8_t* selection_ = nullptr;
    uint8_t* alpha_ = nullptr;
    std::vector<CPicture*> frames_;
};
