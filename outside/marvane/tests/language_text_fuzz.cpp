// Language texts come from files as well as from the program: any bytes must parse without
// harm, and every lookup and substitution over the result must stay within it.
#include "outside/marvane/language_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const LanguageText text = LanguageText::parse(bytes);
    for (const LanguageSection& section : text.sections())
        for (const auto& [key, value] : section.entries) {
            const auto found = text.value(section.name, key);
            if (!found) __builtin_trap(); // every entry read must be found again
            substituteArguments(*found, {key, section.name});
        }
    return 0;
}
