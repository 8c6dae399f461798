/*
 * Turns a drawn page into a picture file. PageFileFormat maps a numeric format code to the picture
 * library's id and extension, and PageFileName builds the path from a directory, the title and the
 * page number. SavePageToFile copies the canvas into a bitmap and has the picture library write
 * it, and SavePhysicalPage chains the two for the page code. When no directory is given, files go
 * to one private temporary directory created on first use and kept for the life of the process.
 */
#include "renderer/page_files.h"

#include "picture/context_bitmap.h"
#include "picture/picture.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "textconv/utf8.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

int32_t truncToPixels(double value) {
    // Negatives, zero and NaN give 0, which SavePageToFile then rejects. Fractions are dropped, so
    // 793.7 gives 793.
    if (!(value > 0)) return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

} // namespace

TPageFileFormat PageFileFormat(uint32_t code) {
    switch (code) {
    case 2:
        return {IMAGE_PNG, ".png"};
    case 3:
        return {IMAGE_GIF, ".gif"};
    case 4:
        return {IMAGE_JPG, ".jpg"};
    case 5:
        return {IMAGE_TIF, ".tif"};
    default:
        return {IMAGE_BMP, ".bmp"};
    }
}

const std::string& PageFilesTempDirectory() {
    // Initialised once by the first call. A failure is kept as the empty string, so later calls do
    // not try again.
    static const std::string directory = [] {
        std::string pattern = platform::tempDirectory() + "lettora-pages-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // mkdtemp replaces the trailing XXXXXX in place with unique characters and creates the
        // directory with access for its owner only. The template is therefore a writable,
        // NUL-terminated copy.
        if (mkdtemp(buffer.data()) == nullptr) return std::string();
        return std::string(buffer.data()) + "/";
    }();
    return directory;
}

std::string PageFileName(const std::string& directory, const std::u16string& title,
                         int32_t pageNumber, uint32_t code) {
    std::string name = directory.empty() ? PageFilesTempDirectory() : directory;
    if (name.empty()) return {};
    if (name.back() != '/') name += '/';
    std::string titlePart = title.empty() ? std::string("Document") : textconv::utf16ToUtf8(title);
    titlePart += " (" + std::to_string(pageNumber) + ")";
    // Only the title part is changed. For example, title "A/B", page 3 and code 2 give "A_B
    // (3).png".
    for (char& c : titlePart)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    return name + titlePart + PageFileFormat(code).extension;
}

bool SavePageToFile(win::HDC canvas, int32_t width, int32_t height, const std::string& fileName,
                    uint32_t code) {
    if (width < 1 || height < 1 || fileName.empty()) return false;
    CContextBitmap bitmap(canvas, width, height, 24);
    if (bitmap.GetMemDC() == nullptr || bitmap.GetBitmap() == nullptr) return false;
    // Source and destination have the same size, so StretchBlt copies pixel for pixel. It fails on
    // canvases that cannot be read back.
    if (!win::StretchBlt(bitmap.GetMemDC(), 0, 0, width, height, canvas, 0, 0, width, height,
                         win::SRCCOPY))
        return false;
    CPicture picture(IMAGE_ANY);
    return picture.CreateFromBitmap(bitmap.GetBitmap(), nullptr) &&
           picture.SaveFile(fileName.c_str(), PageFileFormat(code).formatId);
}

std::optional<std::string> SavePhysicalPage(win::HDC canvas, double width, double height,
                                            const std::string& directory,
                                            const std::u16string& title, int32_t pageNumber,
                                            uint32_t code) {
    const std::string name = PageFileName(directory, title, pageNumber, code);
    if (!SavePageToFile(canvas, truncToPixels(width), truncToPixels(height), name, code))
        return std::nullopt;
    return name;
}
