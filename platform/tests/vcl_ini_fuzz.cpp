// Parses arbitrary bytes as an ini file: writing the image and reading it back must give the
// same image, before and after a key is set, and the key must read back, so that one save is a
// fixed point and saving again never reshapes a file. Seeds: vcl_ini_seeds/.
#include "platform/vcl_ini_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vcl::IniImage image = vcl::IniImage::Parse(text);
    const std::string rendered = image.Render();
    if (vcl::IniImage::Parse(rendered).Render() != rendered) std::abort();

    image.Set("SETTINGS", "Language", "3");
    const std::string updated = image.Render();
    const vcl::IniImage again = vcl::IniImage::Parse(updated);
    if (again.Render() != updated) std::abort();
    const std::string* value = again.Find("settings", "LANGUAGE");
    if (!value || *value != "3") std::abort();
    return 0;
}
