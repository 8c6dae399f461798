// Drawn pages written as picture files: the file name made of the directory, the document title
// and the page number, and the copy of a page from its canvas into a file.
#pragma once

#include "platform/gdi_types.h"

#include <cstdint>
#include <optional>
#include <string>

struct TPageFileFormat {
    int formatId;          // the picture library's format id
    const char* extension; // with its dot
};

// Code 2 PNG, 3 GIF, 4 JPEG, 5 TIFF, any other BMP.
TPageFileFormat PageFileFormat(uint32_t code);

// Where pages go when the caller names no directory: a directory of this process's own, made
// once inside the temporary directory so that nobody else can place files or links under the
// names it will write. Ends with '/'; empty when it cannot be made.
const std::string& PageFilesTempDirectory();

// directory (or PageFilesTempDirectory() when empty) with a '/' added when missing, then the
// title in UTF-8 or "Document" when it is empty, " (", the page number, ")" and the format's
// extension. '/', '\' and ':' in the title part become '_'; the directory is kept as given.
// Empty when no directory is given and the temporary one cannot be made.
std::string PageFileName(const std::string& directory, const std::u16string& title,
                         int32_t pageNumber, uint32_t code);

// Copies the canvas's (0, 0, width, height) in its logical coordinates into a 24-bit bitmap and
// saves it in the format of the code. False when nothing was written (a canvas that cannot be
// read back, such as a printer page, a size below 1, a file that cannot be written).
bool SavePageToFile(win::HDC canvas, int32_t width, int32_t height, const std::string& fileName,
                    uint32_t code);

// What the page code calls for each drawn physical page: builds the name, saves the page, and
// answers the name when the file was written.
std::optional<std::string> SavePhysicalPage(win::HDC canvas, double width, double height,
                                            const std::string& directory,
                                            const std::u16string& title, int32_t pageNumber,
                                            uint32_t code);
