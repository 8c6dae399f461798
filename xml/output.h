// Where the writer puts exported text: an open file or a growable memory buffer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class XMLOutput {
public:
    explicit XMLOutput(std::FILE* file) : file_(file) {}
    explicit XMLOutput(std::string* memory) : memory_(memory) {}

    // Appends the bytes unchanged.
    void Write(std::string_view bytes);
    // Appends UTF-8 text; export mode 3 turns it into UTF-16LE first.
    void WriteText(std::string_view text, int mode);
    // False once a write has failed.
    bool Good() const { return good_; }

private:
    std::FILE* file_ = nullptr;
    std::string* memory_ = nullptr;
    bool good_ = true;
};
