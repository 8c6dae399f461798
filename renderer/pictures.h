// The picture element: a picture file loaded and scaled once, through the library-wide picture
// cache or directly, and drawn in its box.
#pragma once

#include "renderer/contents.h"

#include <memory>

class CPicture;

class TImg : public TDocContent {
public:
    explicit TImg(TDocItem* parent);
    ~TImg() override;

    void PlaceHorizontally() override;
    bool Draw(TRenderPass* pass, int32_t& out, bool measureOnly) override;
    // The picture's natural size stretched into the parent's content box, centred; all 0
    // without a parent, with an empty parent box or without a readable file.
    virtual win::RECT GetFittedRect();

    const CPicture* Picture() const { return picture_; }

    TTextProperty* src;
    TConstantProperty* scaling;
    TConstantProperty* proportions;

private:
    void LoadPicture();
    bool TakeFromCache(CImageBuffer& cache, bool fast);

    CPicture* picture_ = nullptr;
    std::unique_ptr<CPicture> ownPicture_;
    int32_t naturalWidth_ = 0;
    int32_t naturalHeight_ = 0;
};
