// The marker sections of a JPEG file and the camera metadata of its EXIF block: read before a
// JPEG picture is decoded, and written again to carry the EXIF block into a newly encoded file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPictureFile;

struct ExifSummary {
    char version[5];
    char cameraMake[32];
    char cameraModel[40];
    char dateTime[20];
    int32_t height, width;
    int32_t orientation;
    int32_t isColour;
    int32_t process;
    int32_t flashUsed;
    float focalLength;
    float exposureTime;
    float apertureFNumber;
    float distance;
    float ccdWidth;
    float exposureBias;
    int32_t whiteBalance;
    int32_t meteringMode;
    int32_t exposureProgram;
    int32_t isoEquivalent;
    int32_t compressionLevel;
    float focalPlaneXResolution;
    float focalPlaneYResolution;
    float focalPlaneUnits;
    float xResolution;
    float yResolution;
    float resolutionUnit;
    float brightness;
    char comments[1000];
    const uint8_t* thumbnail;
    int32_t thumbnailSize;
    bool isExif;
};

// Bit flags of ReadSections.
enum ExifReadMode : int {
    EXIF_READ_METADATA = 1, // parse EXIF and the first comment
    EXIF_READ_IMAGE = 2,    // keep everything after the start of scan as one section
};

class CPictureExifInfo {
public:
    static constexpr int kMaxSections = 20;
    // The section type of the image data after the start-of-scan marker.
    static constexpr int kImageData = 0x123;

    struct Section {
        std::vector<uint8_t> data; // starts with the section's two length bytes
        int type = 0;
        uint32_t size = 0;
    };

    // Fills the caller's summary, or one of its own when given none.
    explicit CPictureExifInfo(ExifSummary* summary = nullptr);
    ~CPictureExifInfo();
    CPictureExifInfo(const CPictureExifInfo&) = delete;
    CPictureExifInfo& operator=(const CPictureExifInfo&) = delete;

    bool ReadSections(CPictureFile* stream, int mode);
    // The section's bytes after its two length bytes.
    bool ParseExif(const uint8_t* data, uint32_t length);
    double ValueAsDouble(const uint8_t* value, int format) const;
    void ReadComment(const uint8_t* data, uint32_t length);
    void ReadFrameHeader(const uint8_t* data, uint32_t length, int marker);
    bool WriteSections(CPictureFile* stream);
    void KeepExifOnly();
    const Section* FindSection(int type) const;

    int Get16(const uint8_t* p) const;
    int32_t Get32(const uint8_t* p) const;
    static int Get16BigEndian(const uint8_t* p);

    const ExifSummary& Summary() const { return *summary_; }
    int SectionCount() const { return sectionsRead_; }
    const Section& SectionAt(int index) const { return sections_[index]; }
    const char* LastError() const { return lastError_; }

private:
    bool ParseDirectory(uint32_t directory, const uint8_t* base, uint32_t length,
                        uint64_t& lastByte, int level);
    bool FollowLink(uint32_t offset, const uint8_t* base, uint32_t length, uint64_t& lastByte,
                    int level);
    bool Fail(const char* message);

    ExifSummary* summary_;
    std::unique_ptr<ExifSummary> ownSummary_;
    char lastError_[256] = {};
    int32_t exifImageWidth_ = 0;
    bool bigEndian_ = false;
    Section sections_[kMaxSections];
    int sectionsRead_ = 0;
    // Directories already parsed in the current EXIF block: a block whose links form loops or
    // fan out must not make the parser run for ever.
    std::vector<uint32_t> visited_;
};
