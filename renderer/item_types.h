// The type codes of the document's items, as the node queries answer them. Header-only and
// free of the renderer's classes, so that a caller that loads the library at run time compares
// the answers with these names.
#pragma once

#include <cstdint>

namespace folvane {

// Each item's constructor hands its code to the base; the layout tells kinds apart by it.
enum ItemType : int32_t {
    kTypeStyleClass = 0, // a style class of the head, which the markup gives no code
    kTypeDocument = 1,
    kTypePage = 5,
    kTypePara = 7,
    kTypeDiv = 8,
    kTypeTextField = 9,
    kTypeTable = 10,
    kTypeRow = 13,
    kTypeCell = 14,
    kTypePageBegin = 15,
    kTypePageEnd = 16,
    kTypePageBreak = 17,
    kTypeText = 18,
    kTypeImg = 19,
    kTypeRect = 20,
    kTypeEllipse = 21,
    kTypeLine = 22,
    kTypeGlyph = 23,
};

} // namespace folvane
