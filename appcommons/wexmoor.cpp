/*
 * Binds the text conversion library's exports as typed pointers and wraps them in std::string and
 * std::u16string functions; InitWexmoor has to run before any wrapper gets non-empty input, since
 * the wrappers call the exports. Binding also hooks the framework's UTF-8 conversions to
 * UTF8ToUnicode_2 and UnicodeToUTF8_2, and freeing unhooks them before the library is released.
 * Results come back one of two ways: into a string the wrapper sizes from the input and trims at
 * the first NUL, or into memory the library allocates, which is copied and then released with
 * Wexmoor_FreeMemory. Most plain forms assign the _2 result to an output parameter; for
 * UnicodeToAscii and ConvertFromUnicode the _2 form calls the bool form and drops its flag.
 */
#include "appcommons/wexmoor.h"

#include "Kembrel/Commons/utf8_seam.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Expands once per export; the wrappers below call these names, so they rely on InitWexmoor having
// resolved them.
WEXMOOR_EXPORTS(BINDING_DEFINE_TYPED)

win::HMODULE WexmoorModule = nullptr;

namespace {

// Adapters with the shape the framework setter takes, forwarding to this file's wrappers and from
// there to the library.
std::u16string frameworkToUtf16(std::string_view utf8) {
    return UTF8ToUnicode_2(std::string(utf8));
}
std::string frameworkToUtf8(std::u16string_view utf16) {
    return UnicodeToUTF8_2(std::u16string(utf16));
}

} // namespace

// Once bound, the framework's UTF-8 conversions go through the library as well, so the program
// converts text one way only.
void InitWexmoor(const std::string& path) {
    BINDING_INIT(WexmoorModule, WEXMOOR_EXPORTS, BINDING_RESOLVE_TYPED, BINDING_RESET_TYPED, path,
                 "Cannot initialize libwexmoor.so", "Cannot initialize libwexmoor.so");
    // Reached only after BINDING_INIT returns, so the framework never calls an export before it is
    // bound; if binding raises, the framework keeps its previous converters.
    kembrel::SetUtf8Converters(frameworkToUtf16, frameworkToUtf8);
}

void FreeWexmoor() {
    // Unhooked first, so no framework conversion can reach an export while the binding is being
    // reset.
    kembrel::SetUtf8Converters(nullptr, nullptr);
    BINDING_FREE(WexmoorModule, WEXMOOR_EXPORTS, BINDING_RESET_TYPED);
}

namespace {

// Calls `convert` with a caller buffer of `size` characters and keeps what precedes the first NUL.
template <typename Char, typename Convert>
std::basic_string<Char> intoBuffer(size_t size, Convert convert) {
    // The string is itself the buffer; pre-filling it with NULs lets the trim below work when the
    // library writes fewer characters than size.
    std::basic_string<Char> result(size, Char(0));
    Char* buffer = result.data();
    // The library gets a pointer to the caller's pointer, aimed at this buffer, plus its capacity
    // in characters.
    convert(&buffer, uint32_t(size));
    // Keeps everything before the first NUL, or all size characters when none is found; e.g. size
    // 6 with output "abc" leaves length 3.
    result.resize(std::find(result.begin(), result.end(), Char(0)) - result.begin());
    return result;
}

// Calls `convert` with a null output pointer so that the library allocates the whole result,
// then takes it over and releases the library's buffer.
template <typename Char, typename Convert>
std::basic_string<Char> libraryAllocated(Convert convert) {
    // A null output pointer asks the library to allocate the result itself.
    Char* buffer = nullptr;
    convert(&buffer);
    // Copied up to its first NUL before the library's memory is handed back.
    std::basic_string<Char> result =
        buffer != nullptr ? std::basic_string<Char>(buffer) : std::basic_string<Char>();
    // Also reached when the library left buffer null.
    Wexmoor_FreeMemory(buffer);
    return result;
}

} // namespace

void UTF8ToUnicode(const std::string& input, std::u16string& output) {
    output = UTF8ToUnicode_2(input);
}

std::u16string UTF8ToUnicode_2(const std::string& input) {
    if (input.empty()) return {};
    // One UTF-16 unit per UTF-8 byte at most, plus the NUL; e.g. "héllo" is 6 bytes, so a 7-unit
    // buffer holds its 5 units.
    return intoBuffer<char16_t>(input.size() + 1, [&](char16_t** out, uint32_t size) {
        Wexmoor_UTF8ToUnicode(input.c_str(), out, size);
    });
}

void UnicodeToUTF8(const std::u16string& input, std::string& output) {
    output = UnicodeToUTF8_2(input);
}

std::string UnicodeToUTF8_2(const std::u16string& input) {
    if (input.empty()) return {};
    // Six bytes per UTF-16 unit plus one for the NUL; e.g. 4 units get a 25-byte buffer.
    return intoBuffer<char>(input.size() * 6 + 1, [&](char** out, uint32_t size) {
        Wexmoor_UnicodeToUTF8(input.c_str(), out, size);
    });
}

void FilterEntitiesOut(const std::u16string& input, std::u16string& output) {
    output = FilterEntitiesOut_2(input);
}

std::u16string FilterEntitiesOut_2(const std::u16string& input) {
    if (input.empty()) return {};
    return intoBuffer<char16_t>(input.size() + 1, [&](char16_t** out, uint32_t size) {
        Wexmoor_FilterEntitiesOut(input.c_str(), out, size);
    });
}

void FilterEntitiesIn(const std::u16string& input, std::u16string& output, uint8_t entTypes) {
    output = FilterEntitiesIn_2(input, entTypes);
}

// Entity names of some groups are longer than eight characters, so a fixed buffer could cut the
// result: the library sizes it.
std::u16string FilterEntitiesIn_2(const std::u16string& input, uint8_t entTypes) {
    if (input.empty()) return {};
    // The size 0 goes with the null output pointer that libraryAllocated passes.
    return libraryAllocated<char16_t>(
        [&](char16_t** out) { Wexmoor_FilterEntitiesIn(input.c_str(), out, 0, entTypes); });
}

uint8_t CharsetToCode(const std::string& charset) {
    uint8_t code = 0;
    // code starts at 0, which is what is returned if the library leaves it unwritten.
    Wexmoor_CharsetToCode(charset.c_str(), &code);
    return code;
}

std::string CodeToCharset(uint8_t code) {
    // This export takes the buffer itself, not a pointer to it, hence *out; 256 bytes of capacity.
    std::string name = intoBuffer<char>(
        256, [&](char** out, uint32_t size) { Wexmoor_CodeToCharset(code, *out, size); });
    // Treats control characters, space and DEL as blanks to trim from both ends; e.g. " utf-8\t"
    // becomes "utf-8".
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7F'; };
    const auto first = std::find_if_not(name.begin(), name.end(), blank);
    const auto last = std::find_if_not(name.rbegin(), name.rend(), blank).base();
    // For an empty or all-blank name first is not before last, which gives an empty string.
    return first < last ? std::string(first, last) : std::string();
}

uint8_t FindCharset(const std::string& text) {
    uint8_t code = 0;
    Wexmoor_FindCharset(text.c_str(), &code);
    return code;
}

void AsciiToUnicode(const std::string& input, std::u16string& output, uint8_t charset) {
    output = AsciiToUnicode_2(input, charset);
}

std::u16string AsciiToUnicode_2(const std::string& input, uint8_t charset) {
    if (input.empty()) return {};
    return libraryAllocated<char16_t>(
        [&](char16_t** out) { Wexmoor_AsciiToUnicode(input.c_str(), out, 0, charset); });
}

bool UnicodeToAscii(const std::u16string& input, std::string& output, uint8_t charset) {
    output.clear();
    // An empty input returns false, the same answer as an incomplete conversion.
    if (input.empty()) return false;
    uint8_t complete = 0;
    output = libraryAllocated<char>(
        [&](char** out) { complete = Wexmoor_UnicodeToAscii(input.c_str(), out, 0, charset); });
    return complete != 0;
}

std::string UnicodeToAscii_2(const std::u16string& input, uint8_t charset) {
    std::string output;
    // The flag is dropped; whatever bytes the library produced are returned either way.
    UnicodeToAscii(input, output, charset);
    return output;
}

void ConvertToUnicode(const std::string& input, std::u16string& output, uint8_t charset) {
    output = ConvertToUnicode_2(input, charset);
}

std::u16string ConvertToUnicode_2(const std::string& input, uint8_t charset) {
    if (input.empty()) return {};
    return libraryAllocated<char16_t>(
        [&](char16_t** out) { Wexmoor_ConvertToUnicode(input.c_str(), out, 0, charset); });
}

bool ConvertFromUnicode(const std::u16string& input, std::string& output, uint8_t charset) {
    output.clear();
    if (input.empty()) return false;
    uint8_t complete = 0;
    // Same pattern as UnicodeToAscii: the flag is read inside the lambda and the bytes are kept
    // regardless.
    output = libraryAllocated<char>(
        [&](char** out) { complete = Wexmoor_ConvertFromUnicode(input.c_str(), out, 0, charset); });
    return complete != 0;
}

std::string ConvertFromUnicode_2(const std::u16string& input, uint8_t charset) {
    std::string output;
    ConvertFromUnicode(input, output, charset);
    return output;
}

void EncodeHttpPost(const std::string& input, std::string& output) {
    output = EncodeHttpPost_2(input);
}

std::string EncodeHttpPost_2(const std::string& input) {
    if (input.empty()) return {};
    return libraryAllocated<char>(
        [&](char** out) { Wexmoor_EncodeHttpPost(input.c_str(), out, 0); });
}

void CSVEncodeValues(const std::vector<std::string>& values, char16_t separator,
                     std::string& record) {
    if (values.empty()) return;
    // The pointers borrow from values for the duration of the call; the library reads them as an
    // array of count C strings.
    std::vector<const char*> pointers;
    for (const std::string& value : values)
        pointers.push_back(value.c_str());
    // A non-empty list always overwrites record, whatever it held before.
    record = libraryAllocated<char>([&](char** out) {
        // The separator is a UTF-16 unit even though the values and the record are 8-bit.
        Wexmoor_CSVEncodeValues(pointers.data(), uint32_t(pointers.size()), out, 0, separator);
    });
}

void CSVDecodeValues(const std::vector<std::u16string>& lines, int32_t& position,
                     std::vector<std::u16string>& fields, char16_t separator) {
    if (lines.empty()) return;
    std::vector<const char16_t*> pointers;
    for (const std::u16string& line : lines)
        pointers.push_back(line.c_str());
    // The library leaves both untouched when the record has no fields.
    char16_t** array = nullptr;
    uint32_t count = 0;
    Wexmoor_CSVDecodeValues(pointers.data(), uint32_t(pointers.size()), &position, &array, &count,
                            separator);
    // Cleared only here, after the call, so when lines is empty the early return leaves fields as
    // it was.
    fields.clear();
    for (uint32_t i = 0; array != nullptr && i < count; ++i) {
        // A null entry becomes an empty field; each entry is copied before its memory goes back to
        // the library.
        fields.emplace_back(array[i] != nullptr ? array[i] : u"");
        Wexmoor_FreeMemory(array[i]);
    }
    // The array is released after its entries, and also when it stayed null.
    Wexmoor_FreeMemory(array);
}

std::string Wexmoor_Base64Encode_2(const std::string& data) {
    if (data.empty()) return {};
    // The library reports how many characters the encoding takes; a zero or negative answer gives
    // an empty result.
    const int32_t size = Wexmoor_GetBase64EncodeOutputSize(uint32_t(data.size()));
    if (size <= 0) return {};
    // One spare byte beyond that size stays NUL, so c_str() below ends the text there; e.g. a
    // reported size of 8 gives a 9-byte buffer and at most 8 characters.
    std::string buffer(size_t(size) + 1, '\0');
    Wexmoor_Base64Encode(data.data(), uint32_t(data.size()), buffer.data(), uint32_t(size));
    return std::string(buffer.c_str());
}

std::string Wexmoor_Base64Decode_2(const std::string& text) {
    if (text.empty()) return {};
    // Base64 gives at most three bytes per four characters, so the text's length is ample
    // capacity; e.g. 8 characters decode to at most 6 bytes.
    std::string buffer(text.size(), '\0');
    const int32_t count = Wexmoor_Base64Decode(text.c_str(), buffer.data(), uint32_t(text.size()));
    if (count <= 0) return {};
    // The count is clamped to the buffer, and the bytes are kept by length rather than up to a
    // NUL, so zero bytes survive.
    buffer.resize(std::min(size_t(count), buffer.size()));
    return buffer;
}
