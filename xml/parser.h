// The element parser: builds the tree of a document text behind its declaration.
#pragma once

#include <memory>
#include <string_view>

class XMLElement;
class XMLHeader;

namespace xml {

// Parses the elements of `text` from `start`. Comments outside the root go to `header`.
// Answers the top-level element (none when the text has no element) and raises `status` to 2
// when an element has no end tag or nests too deep.
std::unique_ptr<XMLElement> parseElements(std::string_view text, std::size_t start,
                                          XMLHeader& header, int& status);

} // namespace xml
