/*
 * Keeps a list of pictures with their byte sizes, measured against an optional capacity. Named
 * entries are loaded from a file, scaled and shared by name, size, mode and key; each counts its
 * users and belongs to the buffer, which deletes it on release or destruction. Unnamed entries
 * added through AddImage are only counted toward the total and are never deleted here. Index-based
 * lookups count named entries alone.
 */
#include "picture/cache.h"

#include "picture/picture.h"

#include <climits>
#include <memory>

namespace {

// A side computed from a picture's proportions, truncated toward zero and kept within int range.
int32_t truncatedSide(long double side) {
    // Zero, negative and NaN sides all fail this test and become 0.
    if (!(side > 0)) return 0;
    // Larger values are capped at INT32_MAX, and the rest lose their fraction: 99.9 gives 99.
    return side >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(side);
}

} // namespace

std::string ToLowerCopy(const std::string& text) {
    std::string lower = text;
    // Only ASCII capitals are changed, so matching ignores case for those letters alone.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

long double SafeDivide(double a, double b) {
    // A zero divisor gives 0, which truncatedSide then turns into a side of 0.
    if (b == 0) return 0;
    return static_cast<long double>(a) / b;
}

CImageBuffer::~CImageBuffer() {
    // Only named entries are deleted; pictures handed in through AddImage stay with their owners.
    for (CImageItem& item : items_)
        if (!item.fileName.empty()) delete item.picture;
}

CImageBuffer::CImageItem* CImageBuffer::FindItem(std::string name, int32_t width, int32_t height,
                                                 uint8_t mode, int32_t key) {
    const std::string lower = ToLowerCopy(name);
    for (CImageItem& item : items_) {
        // Every key must match exactly; only the name is compared without case, and unnamed
        // entries never match.
        if (item.fileName.empty() || item.mode != mode || item.width != width ||
            item.height != height || item.key != key)
            continue;
        if (ToLowerCopy(item.fileName) == lower) return &item;
    }
    return nullptr;
}

CImageBuffer::CImageItem* CImageBuffer::GetNamedItem(int32_t index) {
    if (index < 0) return nullptr;
    // The index counts named entries only: with an unnamed entry, then A, then B, index 1 gives B.
    for (CImageItem& item : items_)
        if (!item.fileName.empty() && index-- == 0) return &item;
    return nullptr;
}

bool CImageBuffer::AddImage(CPicture* picture) {
    if (picture == nullptr) return false;
    const uint32_t size = picture->GetByteSize();
    // A capacity of 0 means no limit; otherwise the picture must fit in the bytes still free.
    if (capacity_ != 0 && FreeBytes() < size) return false;
    CImageItem item;
    item.picture = picture;
    item.byteSize = size;
    items_.push_back(item);
    return true;
}

CPicture* CImageBuffer::AcquireImage(const std::string& name, int32_t width, int32_t height,
                                     uint8_t mode, int32_t key) {
    // At least one side must be positive; the missing one is derived from the file's proportions
    // below.
    if ((width <= 0 && height <= 0) || name.empty()) return nullptr;
    if (CImageItem* hit = FindItem(name, width, height, mode, key)) {
        // A match is shared rather than loaded again, and its user count goes up by one.
        ++hit->useCount;
        return hit->picture;
    }
    auto picture = std::make_unique<CPicture>();
    // A file that fails to load leaves nothing in the list.
    if (!picture->LoadFile(name.c_str(), IMAGE_JPG)) return nullptr;
    if (capacity_ != 0 && FreeBytes() < picture->GetByteSize()) return nullptr;
    const int32_t originalWidth = picture->GetWidth(), originalHeight = picture->GetHeight();
    // Keeps the proportions: a 400 x 200 file asked for at height 100 gives width 2 * 100 = 200.
    if (width <= 0)
        width = truncatedSide(SafeDivide(originalWidth, originalHeight) * height);
    else if (height <= 0)
        height = truncatedSide(SafeDivide(originalHeight, originalWidth) * width);
    picture->ScaleTo(width, height, mode, nullptr);
    CImageItem item;
    item.picture = picture.get();
    item.byteSize = picture->GetByteSize();
    item.fileName = name;
    item.width = width;
    item.height = height;
    item.originalWidth = originalWidth;
    item.originalHeight = originalHeight;
    item.mode = mode;
    item.key = key;
    item.useCount = 1;
    items_.push_back(item);
    // The list now owns the picture; ReleaseImage or the destructor deletes it.
    return picture.release();
}

bool CImageBuffer::ReleaseImage(CPicture* picture) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->picture != picture) continue;
        const bool named = !it->fileName.empty();
        // A named entry is only counted down while other users remain or purging is off, so with
        // purging off it can stay listed with a count of 0.
        if (named && (it->useCount != 1 || !purge_)) {
            if (it->useCount != 0) --it->useCount;
            return true;
        }
        // Unnamed entries leave the list without their picture being deleted.
        if (named) delete it->picture;
        items_.erase(it);
        return true;
    }
    return false;
}

CPicture* CImageBuffer::FindImage(const std::string& name, int32_t width, int32_t height,
                                  uint8_t mode, int32_t key) {
    CImageItem* item = FindItem(name, width, height, mode, key);
    return item != nullptr ? item->picture : nullptr;
}

int32_t CImageBuffer::NamedCount() {
    int32_t count = 0;
    for (const CImageItem& item : items_)
        if (!item.fileName.empty()) ++count;
    return count;
}

CImageBuffer::CImageItem CImageBuffer::CopyItem(int32_t index) {
    const CImageItem* item = GetNamedItem(index);
    // An index with no named entry gives an empty item.
    return item != nullptr ? *item : CImageItem{};
}

void CImageBuffer::SetCapacity(uint32_t bytes) {
    capacity_ = bytes;
}

uint32_t CImageBuffer::GetCapacity() {
    return capacity_;
}

uint32_t CImageBuffer::TotalBytes() {
    uint32_t total = 0;
    for (const CImageItem& item : items_)
        total += item.byteSize;
    return total;
}

uint32_t CImageBuffer::FreeBytes() {
    const uint32_t total = TotalBytes();
    // Answers 0 both for an unlimited buffer and for one already over its capacity, so callers
    // test the capacity first.
    if (capacity_ == 0 || total > capacity_) return 0;
    return capacity_ - total;
}

void CImageBuffer::SetPurgeUnused(bool purge) {
    purge_ = purge;
}
