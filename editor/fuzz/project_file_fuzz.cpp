// Project file bytes from outside: reading never crashes or over-reads, and a file that reads
// well is written back byte for byte.
#include "editor/project_file.h"

#include "model/inscription.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_streams.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcl::TMemoryStream stream;
    if (size > 0) stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    try {
        const auto project = ReadProjectStream(stream, "fuzz input");
        std::int32_t length = 0;
        std::memcpy(&length, data, sizeof length);
        const std::string sign(reinterpret_cast<const char*>(data) + 4, std::size_t(length));
        if (ProjectFileImage(*project, sign) != std::vector<std::uint8_t>(data, data + size))
            __builtin_trap();
    } catch (const vcl::EReadError&) {
    }
    return 0;
}
