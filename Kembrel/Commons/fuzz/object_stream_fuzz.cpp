// Loads arbitrary bytes as the object stream of a small project tree: the load may fail, but
// must neither crash nor hang nor allocate more than the input can account for.
#include "Kembrel/Commons/tests/test_model.h"
#include "platform/vcl_streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testmodel::install();
    vcl::TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    testmodel::Project project;
    if (project.LoadFromStream(stream, "LTR310TSM4")) {
        // A tree that loaded must save again without trouble.
        vcl::TMemoryStream again;
        project.SaveToStream(again);
    }
    return 0;
}
