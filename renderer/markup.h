// The markup vocabulary as the reader sees it: tag names and item type codes, and the building
// of a document tree from a parsed markup tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TDocument;
class TFolvaneer;
class TRenderableItem;
class XML;
class XMLElement;

// Type codes of block tags (page, p, div, table, trow, tcell, pagebegin, pageend, pagebreak) and
// content tags (text, textfield, img, rect, ellipse, line, glyph); 0 for any other name.
int32_t BlockTagToType(const std::string& tag);
int32_t ContentTagToType(const std::string& tag);
// The tag of a type code; "" for a code of the other kind or none.
std::string BlockTypeToTag(int32_t type);
std::string ContentTypeToTag(int32_t type);

// Elements nested deeper than this below the body are skipped with everything below them, so
// that layout never recurses without bound.
constexpr int kMaxItemDepth = 256;

// Whether the root is `document` with a `body` child.
bool HasDocumentFrame(XML& markup);
// The document of a parsed markup tree; null when the root is not `document` or has no `body`.
std::unique_ptr<TDocument> BuildDocument(XML& markup, TFolvaneer* renderer);
// Turns the element's children into items below `item`.
void BuildItems(const XMLElement* element, TRenderableItem* item, int depth = 0);

// The decoded name of an element and the decoded text of its content node `index` ("" when it
// has none).
std::string ElementName(const XMLElement* element);
std::string ContentText(const XMLElement* element, int index);
