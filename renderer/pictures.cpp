/*
 * Loads the picture file named by `src`, sizes it according to `scaling` and `proportions`, and
 * draws it in the item's box. `PlaceHorizontally` loads the picture when none is held yet, so
 * width and height are settled before placement. `LoadPicture` first asks the document's image
 * cache through `TakeFromCache`; otherwise it loads into `ownPicture_` and scales that picture
 * itself. `picture_` points at whichever picture is in use, and `Draw` works only from it.
 * `GetFittedRect` reads the file's natural size once and keeps it in
 * `naturalWidth_`/`naturalHeight_`.
 */
#include "renderer/pictures.h"

#include "geometry/rectangles.h"
#include "picture/cache.h"
#include "picture/picture.h"
#include "renderer/pages.h"

#include <filesystem>
#include <system_error>

using namespace folvane;

namespace {

const std::u16string kImgClass = u"img";

} // namespace

namespace {

// Only regular files are read: a device or a pipe named by the markup could block the job or
// never end.
bool IsRegularFile(const std::string& path) {
    // The error_code overload reports a missing or inaccessible path as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

TImg::TImg(TDocItem* parent) : TDocContent(parent, kTypeImg, kImgClass) {
    src = NewProperty<TTextProperty>("src");
    scaling = NewProperty<TConstantProperty>("scaling", uint32_t{kFast});
    proportions = NewProperty<TConstantProperty>("proportions", uint32_t{kFree});
}

TImg::~TImg() = default;

win::RECT TImg::GetFittedRect() {
    TRenderableItem* parent = GetParentItem();
    if (!parent || parent->GetContentWidth() <= 0 || parent->GetContentHeight() <= 0)
        return {0, 0, 0, 0};
    // A probe that yields a zero side leaves the stored size at 0, so the next call probes the
    // file again.
    if (naturalWidth_ == 0 || naturalHeight_ == 0) {
        std::string name = src->ToText();
        if (!IsRegularFile(name)) return {0, 0, 0, 0};
        CPicture probe(name.c_str(), IMAGE_ANY);
        naturalWidth_ = probe.GetWidth();
        naturalHeight_ = probe.GetHeight();
    }
    if (naturalWidth_ <= 0 || naturalHeight_ <= 0) return {0, 0, 0, 0};
    // Inclusive corners: a 200x100 picture starts as {0, 0, 199, 99}.
    geometry::TRect fitted{0, 0, naturalWidth_ - 1, naturalHeight_ - 1};
    geometry::StretchRectangleIntoArea(static_cast<uint32_t>(parent->GetContentWidth()),
                                       static_cast<uint32_t>(parent->GetContentHeight()), fitted,
                                       true);
    return {fitted.Left, fitted.Top, fitted.Right, fitted.Bottom};
}

bool TImg::TakeFromCache(CImageBuffer& cache, bool fast) {
    std::string name = src->ToText();
    // 1 for fast scaling, 0 for quality; this is the mode stored with each cache item and passed
    // to `AcquireImage`.
    uint8_t mode = fast ? 1 : 0;
    int32_t w = TruncToInt(width->GetValue()), h = TruncToInt(height->GetValue());
    // The first entry with the same file, mode and a size that fits the proportion rule wins.
    // Under wtoh, with an original of 400x200 and h = 100, the entry must be 100 high and
    // 100*400/200 = 200 wide. Any other proportion code never matches.
    for (int32_t i = 0; i < cache.NamedCount(); ++i) {
        CImageBuffer::CImageItem item = cache.CopyItem(i);
        if (item.fileName != name || item.mode != mode || !item.picture) continue;
        bool match = false;
        switch (proportions->Code()) {
        case kFree:
            match = item.width == w && item.height == h;
            break;
        case kWtoh:
            match = item.height == h && item.originalHeight > 0 &&
                    TruncToInt(static_cast<double>(h) * item.originalWidth / item.originalHeight) ==
                        item.width;
            break;
        case kHtow:
            match = item.width == w && item.originalWidth > 0 &&
                    TruncToInt(static_cast<double>(w) * item.originalHeight / item.originalWidth) ==
                        item.height;
            break;
        case kFitToParent: {
            win::RECT fitted = GetFittedRect();
            match = item.width == InclusiveWidth(fitted) && item.height == InclusiveHeight(fitted);
            break;
        }
        default:
            break;
        }
        if (!match) continue;
        // The box takes the entry's size, since under wtoh or htow only one side was given.
        picture_ = item.picture;
        width->SetValue(item.width);
        height->SetValue(item.height);
        return true;
    }
    // The side that the proportion derives stays 0; under any unknown code both stay 0.
    int32_t rw = 0, rh = 0;
    switch (proportions->Code()) {
    case kFree:
        rw = w, rh = h;
        break;
    case kWtoh:
        rh = h;
        break;
    case kHtow:
        rw = w;
        break;
    case kFitToParent: {
        win::RECT fitted = GetFittedRect();
        rw = InclusiveWidth(fitted), rh = InclusiveHeight(fitted);
        break;
    }
    default:
        break;
    }
    // Returning false here makes `LoadPicture` load the file itself, where the same side limit
    // applies again.
    if (rw > kMaxBitmapSide || rh > kMaxBitmapSide) return false;
    CPicture* cached = cache.AcquireImage(name, rw, rh, mode, 0);
    if (!cached) return false;
    picture_ = cached;
    // The cache computes the side that was asked as 0; the item takes both from the picture.
    width->SetValue(cached->GetWidth());
    height->SetValue(cached->GetHeight());
    return true;
}

void TImg::LoadPicture() {
    // A picture that cannot be read, also because there is no file, takes no room.
    auto unreadable = [this] {
        width->SetValue(0);
        height->SetValue(0);
        ownPicture_.reset();
        picture_ = nullptr;
    };
    std::string name = src->ToText();
    if (!IsRegularFile(name)) {
        unreadable();
        return;
    }
    bool fast = scaling->Code() == kFast;
    TDocument* document = GetDocument();
    CImageBuffer* cache = document ? document->GetImageBuffer() : nullptr;
    if (cache && TakeFromCache(*cache, fast)) return;
    ownPicture_ = std::make_unique<CPicture>();
    picture_ = ownPicture_.get();
    if (!ownPicture_->LoadFile(name.c_str(), IMAGE_ANY) || ownPicture_->GetWidth() <= 0 ||
        ownPicture_->GetHeight() <= 0) {
        unreadable();
        return;
    }
    // As doubles, so the ratio is not truncated: width 150 under htow with a 400x200 picture gives
    // height 150*200/400 = 75.
    double pw = ownPicture_->GetWidth(), ph = ownPicture_->GetHeight();
    switch (proportions->Code()) {
    case kHtow:
        height->SetValue(width->GetValue() * ph / pw);
        break;
    case kWtoh:
        width->SetValue(height->GetValue() * pw / ph);
        break;
    case kFitToParent:
        if (GetParentItem()) {
            win::RECT fitted = GetFittedRect();
            width->SetValue(InclusiveWidth(fitted));
            height->SetValue(InclusiveHeight(fitted));
        }
        break;
    default:
        break;
    }
    // If scaling is refused or fails, the picture is dropped but the box keeps the width and
    // height set above.
    int32_t w = TruncToInt(width->GetValue()), h = TruncToInt(height->GetValue());
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
        !ownPicture_->ScaleTo(w, h, fast ? 1 : 0, nullptr)) {
        ownPicture_.reset();
        picture_ = nullptr;
    }
}

void TImg::PlaceHorizontally() {
    // A picture that failed to load leaves `picture_` null, so the load is tried again on the next
    // placement.
    if (!picture_ && !src->Text().empty()) LoadPicture();
    TDocContent::PlaceHorizontally();
}

bool TImg::Draw(TRenderPass* pass, int32_t& out, bool measureOnly) {
    // Set first, so every early return reports no height.
    out = 0;
    // Without a pass the item counts as drawing.
    bool draw = pass ? pass->drawing : true;
    // breakState 2 marks the item as done; with no picture there is nothing to draw.
    if (breakState == 2 || !picture_) return true;
    if (IsTooTallForPage() && !measureOnly) {
        // Marks the item done and reports failure to the caller.
        breakState = 2;
        return false;
    }
    EnterParentSpace(measureOnly);
    if (draw) BeginRotation();
    win::RECT r = GetBoxRect();
    // Drawn straight onto the canvas on every kind of device, so that transparent and blended
    // pixels come out the same on screen and on paper.
    if (draw) picture_->StretchToDC(TDocument::GetCanvas(), r.left, r.top, -1, -1);
    consumedHeight = InclusiveHeight(r);
    out = InclusiveHeight(r);
    AdvanceCursor(out);
    // A repeating item is reset to 0 so that it is drawn again; any other item is marked done.
    if (!measureOnly) breakState = RepeatsOnEveryPage() ? 0 : 2;
    if (draw) EndRotation();
    LeaveParentSpace(measureOnly);
    return true;
}
