// One renderer behind a handle: its parsed markup, its document tree and the settings it pushes
// into the shared render settings before it paginates or draws.
#pragma once

#include "platform/gdi_types.h"
#include "renderer/document.h"

#include <cstdint>
#include <memory>
#include <string>

class CImageBuffer;
class XML;

class TFolvaneer {
public:
    TFolvaneer();
    ~TFolvaneer();
    TFolvaneer(const TFolvaneer&) = delete;
    TFolvaneer& operator=(const TFolvaneer&) = delete;

    void SetCanvas(win::HDC canvas);
    void SetDevice(win::HDC device);
    std::u16string GetDocTitle() const;
    void SetSavePagesToFiles(bool save);
    void SetPageFileFormat(uint32_t format);
    void SetPageSaveDir(const std::string& dir);
    std::string GetSavedPagesFile(int index) const;
    int GetSavedPagesFileCount() const;
    int GetPageCount() const;
    void PushSettings();
    void SetImageBuffer(CImageBuffer* buffer);
    void SetImageBufferMode(int32_t mode);
    int32_t GetFirstPageWidth() const;
    int32_t GetFirstPageHeight() const;
    void SetResolution(uint32_t resolution);
    void SetPhysicalWidth(uint32_t width);
    void SetPhysicalHeight(uint32_t height);
    void SetScale(double scale);
    void SetPageBreakFunction(PageBreakFunction function);

    // Parses the markup; false (keeping the previous markup) when it is malformed.
    bool LoadXML(const char* text, std::size_t length);
    // Replaces the document tree by one built from the parsed markup; false keeps the old one.
    bool BuildTree();
    void Paginate(bool countPages);
    void Render();
    void RenderRange(uint32_t first, uint32_t last);
    void Reset();

    TDocument* Document() const { return document_.get(); }

private:
    TRenderSettings settings_;
    std::unique_ptr<XML> markup_;
    std::unique_ptr<TDocument> document_;
    PageBreakFunction pageBreakFunction_ = nullptr;
    bool saveToFiles_ = false;
    uint32_t pageFileFormat_ = 2;
    std::string saveDir_;
    CImageBuffer* imageBuffer_ = nullptr;
    int32_t imageBufferMode_ = 2;
};
