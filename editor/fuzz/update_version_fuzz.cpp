// The version text a server answers, compared with a local version: it is either refused with
// Exception or read as a version that compares consistently.
#include "appcommons/exception.h"
#include "editor/update_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Answers the comparison, or -1 when either text is refused.
int newer(const std::string& local, const std::string& remote) {
    try {
        return IsNewerVersion(local, remote) ? 1 : 0;
    } catch (const Exception&) {
        return -1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string program = "2.1.0.15293";
    const int forward = newer(program, text);
    const int backward = newer(text, program);
    // A text is refused whichever side it is on, and never both newer and older.
    if ((forward == -1) != (backward == -1)) std::abort();
    if (forward == 1 && backward == 1) std::abort();
    if (forward != -1 && newer(text, text) != 0) std::abort();
    return 0;
}
