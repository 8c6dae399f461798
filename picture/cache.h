// Decoded and already resized pictures kept by file name, size, resampling mode and key, so a
// picture named by a document is read and scaled once and then drawn again and again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPicture;

class CImageBuffer {
public:
    struct CImageItem {
        CPicture* picture = nullptr;
        uint32_t byteSize = 0;
        std::string fileName; // as the caller gave it; empty for AddImage entries
        int32_t width = 0, height = 0;
        int32_t originalWidth = 0, originalHeight = 0;
        uint8_t mode = 0;
        int32_t key = 0;
        uint32_t useCount = 0;
    };

    CImageBuffer() = default;
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    virtual CImageItem* FindItem(std::string name, int32_t width, int32_t height, uint8_t mode,
                                 int32_t key);
    virtual CImageItem* GetNamedItem(int32_t index);
    virtual ~CImageBuffer();
    // Adds a picture the caller keeps; false when it does not fit.
    virtual bool AddImage(CPicture* picture);
    virtual CPicture* AcquireImage(const std::string& name, int32_t width, int32_t height,
                                   uint8_t mode, int32_t key);
    virtual bool ReleaseImage(CPicture* picture);
    virtual CPicture* FindImage(const std::string& name, int32_t width, int32_t height,
                                uint8_t mode, int32_t key);
    virtual int32_t NamedCount();
    virtual CImageItem CopyItem(int32_t index);
    virtual void SetCapacity(uint32_t bytes);
    virtual uint32_t GetCapacity();
    virtual uint32_t TotalBytes();
    virtual uint32_t FreeBytes();
    virtual void SetPurgeUnused(bool purge);

private:
    std::vector<CImageItem> items_;
    uint32_t capacity_ = 0;
    bool purge_ = true;
};

// A lower-cased copy; only ASCII letters change, so UTF-8 names keep their other bytes.
std::string ToLowerCopy(const std::string& text);

// a / b in extended precision; 0 when b is 0.
long double SafeDivide(double a, double b);
