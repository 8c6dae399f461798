/*
 * Sends exported bytes to the memory buffer when one was given, otherwise to the file, and records
 * any failed or impossible file write.
 */
#include "xml/output.h"

#include "xml/utf.h"

void XMLOutput::Write(std::string_view bytes) {
    if (memory_) {
        memory_->append(bytes);
    } else if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        good_ = false;
    }
}

void XMLOutput::WriteText(std::string_view text, int mode) {
    if (mode == 3)
        Write(xml::utf8ToUtf16le(text));
    else
        Write(text);
}
