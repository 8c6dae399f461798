// What renderer tests share: the raster canvas, millimetres at a given resolution, and a renderer
// holding loaded and built markup.
#pragma once

#include "renderer/exports.h"
#include "renderer/tests/dib_canvas.h"

#include <cmath>
#include <cstdint>
#include <string>

inline int MmToPx(double mm, int dpi) {
    return static_cast<int>(mm * dpi / 25.4 + 0.5);
}

// A renderer with loaded and built markup; the handle is freed at the end.
class Job {
public:
    explicit Job(const std::string& markup) : markup_(markup) {
        handle_ = Folvane_CreateObject();
        params.lpXMLBuffer = markup_.data();
        params.nXMLBufferSize = static_cast<uint32_t>(markup_.size());
        loaded = Folvane_LoadXML(handle_, &params) != 0;
        built = loaded && Folvane_BuildTree(handle_, &params) != 0;
    }
    ~Job() { Folvane_FreeObject(handle_); }
    uint32_t handle() const { return handle_; }
    // Lays the job out on the canvas, counting its pages, and answers the count; 0 when the
    // layout fails.
    uint32_t CountPages(win::HDC canvas, uint32_t dpi = 96) {
        params.hCanvas = canvas;
        params.uResolution = dpi;
        params.bCountPages = 1;
        if (!Folvane_Paginate(handle_, &params)) return 0;
        return Folvane_GetPageCount(handle_);
    }

    FOLVANE params{};
    bool loaded = false;
    bool built = false;

private:
    std::string markup_;
    uint32_t handle_;
};
