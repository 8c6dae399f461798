// The element parser: builds the tree of a document text behind its declaration.
#pragma once

#include <memory>
#include <string_view>

class XMLElement;
class XMLHeader;

namespace xml {

// How the end tag of each element is found: in a single pass over the text wherever that gives
// the answer of the end-tag index, or always through the index. Both build the same tree.
enum class EndTagSearch { SinglePass, Index };

// Parses the elements of `text` from `start`. Comments outside the root go to `header`.
// Answers the top-level element (none when the text has no element) and raises `status` to 2
// when an element has no end tag or nests too deep.
std::unique_ptr<XMLElement> parseElements(std::string_view text, std::size_t start,
                                          XMLHeader& header, int& status,
                                          EndTagSearch search = EndTagSearch::SinglePass);

} // namespace xml
