// An optional caller object through which file bytes are decoded on reading and encoded on
// writing (for example an encryption).
#pragma once

#include <cstddef>

class XMLCoder {
public:
    virtual ~XMLCoder() = default;
    // Each writes at most `outputSize` bytes to `output` and answers how many it wrote.
    virtual std::size_t Encode(const char* input, std::size_t inputLength, char* output,
                               std::size_t outputSize) = 0;
    virtual std::size_t Decode(const char* input, std::size_t inputLength, char* output,
                               std::size_t outputSize) = 0;
};
