// Feeds arbitrary input to every export that reads text. The first byte picks the export and
// its small parameters (buffer size, code, mask); the rest is the text.
#include "textconv/wexmoor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs an export with an allocated result and again into a caller buffer of `size`.
template <typename Char, typename Call> void bothWays(Call call, uint32_t size) {
    Char* allocated = nullptr;
    call(&allocated, 0);
    // The allocated result, or null if none was made, goes back through Wexmoor_FreeMemory, which
    // the interface tests show accepts null.
    Wexmoor_FreeMemory(allocated);
    // The extra element keeps data() non-null even for size 0. That way the second call tests a
    // caller buffer with no room, instead of asking the library to allocate.
    std::vector<Char> buffer(size + 1);
    Char* data = buffer.data();
    call(&data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without the selector byte there is nothing to choose, so empty input tests nothing.
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    // The low nibble gives a buffer size of 0 to 15, and the high nibble, read by the switch,
    // picks the export.
    const uint32_t bufferSize = selector & 0x0F;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Byte pairs become little-endian UTF-16 units. An odd trailing byte stays in the narrow text
    // but not in the wide one.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    // Both texts end at their first zero because the exports take no input lengths, so an embedded
    // zero byte or unit cuts the text the export sees.
    const char* text = bytes.c_str();
    const char16_t* wide = units.c_str();
    // The first text byte also serves as a charset code or entity mask, and is 0 when there is no
    // text.
    const uint8_t code = static_cast<uint8_t>(bytes.empty() ? 0 : bytes[0]);

    switch (selector >> 4) {
    case 0:
        bothWays<char16_t>([&](char16_t** o, uint32_t n) { Wexmoor_UTF8ToUnicode(text, o, n); },
                           bufferSize);
        break;
    case 1:
        bothWays<char>([&](char** o, uint32_t n) { Wexmoor_UnicodeToUTF8(wide, o, n); },
                       bufferSize);
        break;
    case 2: {
        uint8_t found = 0;
        Wexmoor_CharsetToCode(text, &found);
        Wexmoor_FindCharset(text, &found);
        char name[16];
        Wexmoor_CodeToCharset(code, name, bufferSize);
        break;
    }
    case 3:
        // code % 30 gives 0 to 29, which includes codes 28 and 29, the ones the charset tests send
        // to the system code page.
        bothWays<char16_t>(
            [&](char16_t** o, uint32_t n) { Wexmoor_ConvertToUnicode(text, o, n, code % 30); },
            bufferSize);
        break;
    case 4:
        // For an empty wide text, wide[0] is the terminator, so the code is then 0.
        bothWays<char>(
            [&](char** o, uint32_t n) { Wexmoor_ConvertFromUnicode(wide, o, n, wide[0] % 30); },
            bufferSize);
        break;
    case 5:
        bothWays<char16_t>([&](char16_t** o, uint32_t n) { Wexmoor_FilterEntitiesOut(wide, o, n); },
                           bufferSize);
        break;
    case 6:
        bothWays<char16_t>(
            [&](char16_t** o, uint32_t n) { Wexmoor_FilterEntitiesIn(wide, o, n, code); },
            bufferSize);
        break;
    case 7: {
        // Lines split at '\n' of the wide text; the position from the selector, may be negative.
        std::vector<std::u16string> lines(1);
        // Only '\n' splits, so CR units stay inside lines. A text with no '\n' gives one line, and
        // an empty text gives one empty line.
        for (const char16_t c : units) {
            if (c == u'\n') {
                lines.emplace_back();
            } else {
                lines.back() += c;
            }
        }
        std::vector<const char16_t*> pointers;
        for (const auto& line : lines)
            pointers.push_back(line.c_str());
        // The positions run from -4 to 11, so starts before the first line and past the last are
        // both tried.
        int32_t position = static_cast<int32_t>(bufferSize) - 4;
        char16_t** fields = nullptr;
        uint32_t count = 0;
        Wexmoor_CSVDecodeValues(pointers.data(), static_cast<uint32_t>(pointers.size()), &position,
                                &fields, &count, u';');
        // The fields pointer stays null when nothing was read. Otherwise each field and then the
        // array are freed separately, as the decode tests also do.
        if (fields) {
            for (uint32_t i = 0; i < count; ++i)
                Wexmoor_FreeMemory(fields[i]);
            Wexmoor_FreeMemory(fields);
        }
        break;
    }
    case 8: {
        // Splitting the narrow text at '\n' makes values that never hold LF but may hold CR,
        // quotes and ';'.
        std::vector<std::string> values(1);
        for (const char c : bytes) {
            if (c == '\n') {
                values.emplace_back();
            } else {
                values.back() += c;
            }
        }
        std::vector<const char*> pointers;
        for (const auto& value : values)
            pointers.push_back(value.c_str());
        bothWays<char>(
            [&](char** o, uint32_t n) {
                Wexmoor_CSVEncodeValues(pointers.data(), static_cast<uint32_t>(pointers.size()), o,
                                        n, u';');
            },
            bufferSize);
        break;
    }
    case 9:
        bothWays<char>([&](char** o, uint32_t n) { Wexmoor_EncodeHttpPost(text, o, n); },
                       bufferSize);
        break;
    case 10: {
        // Four bytes of room per unit of bufferSize, 0 to 60 in all, so decoding meets outputs
        // that are both too small and large enough.
        std::vector<char> output(bufferSize * 4);
        Wexmoor_Base64Decode(text, output.data(), static_cast<uint32_t>(output.size()));
        break;
    }
    case 11: {
        // For 3 input bytes this is 4 + bufferSize. At 0 there is no room for the terminator,
        // which makes the encode write nothing; from 1 up the output fits.
        std::vector<char> output(bytes.size() / 3 * 4 + bufferSize);
        Wexmoor_Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()), output.data(),
                             static_cast<uint32_t>(output.size()));
        break;
    }
    // Selectors 12 to 15 all run the code page pair, using the same byte as the charset code.
    default:
        bothWays<char16_t>(
            [&](char16_t** o, uint32_t n) { Wexmoor_AsciiToUnicode(text, o, n, code); },
            bufferSize);
        bothWays<char>([&](char** o, uint32_t n) { Wexmoor_UnicodeToAscii(wide, o, n, code); },
                       bufferSize);
        break;
    }
    return 0;
}
