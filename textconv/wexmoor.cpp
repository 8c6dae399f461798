// The C interface over textconv_core: argument checks, the output convention and the system
// code page path. The conversions themselves live in the core.
#include "textconv/wexmoor.h"

#include "platform/codepage.h"
#include "textconv/base64.h"
#include "textconv/charset.h"
#include "textconv/csv.h"
#include "textconv/entities.h"
#include "textconv/httppost.h"
#include "textconv/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Allocates size + 1 units with malloc and terminates the copy, so a 3-unit text takes 4 units.
// Returns null when allocation fails; the block is released by std::free through
// Wexmoor_FreeMemory.
template <typename Char> Char* allocateCopy(std::basic_string_view<Char> text) {
    auto* copy = static_cast<Char*>(std::malloc((text.size() + 1) * sizeof(Char)));
    if (!copy) return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = Char{};
    return copy;
}

// Hands a complete result to the caller by the output convention.
template <typename Char>
void deliver(std::basic_string_view<Char> result, Char** output, uint32_t outputSize) {
    // A null lpOutput means the caller wants no result, so nothing is written.
    if (!output) return;
    // A null *lpOutput asks for a library-allocated copy. If allocation fails, *lpOutput stays
    // null.
    if (!*output) {
        *output = allocateCopy(result);
        return;
    }
    // Returning early here also keeps outputSize - 1 below from wrapping around.
    if (outputSize == 0) return;
    // Keeps room for the terminator. A 10-character result with outputSize 4 copies 3 characters
    // and puts the terminator at index 3.
    const size_t kept = std::min<size_t>(result.size(), outputSize - 1);
    std::copy_n(result.begin(), kept, *output);
    (*output)[kept] = Char{};
}

// Template deduction does not convert std::basic_string to basic_string_view. This overload lets
// callers pass std::string and std::u16string results directly.
template <typename Char>
void deliver(const std::basic_string<Char>& result, Char** output, uint32_t outputSize) {
    deliver(std::basic_string_view<Char>(result), output, outputSize);
}

// Maps the code page reported by win::GetACP to a charset code. It is used as the fallback when a
// requested charset cannot convert.
uint8_t systemCharset() {
    return platform::charsetForCodePage(win::GetACP());
}

// kCharsetSystem is replaced by kCharsetDefault before decoding. If the requested charset gives no
// result, the system charset is tried, and an empty string is the last resort.
std::u16string asciiToUnicode(std::string_view bytes, uint8_t code) {
    if (code == textconv::kCharsetSystem) code = textconv::kCharsetDefault;
    if (auto units = textconv::decodeSingleByte(bytes, code)) return *units;
    return textconv::decodeSingleByte(bytes, systemCharset()).value_or(std::u16string());
}

// The bytes, and whether every unit had a byte of its own: never, on the system code page path.
textconv::SingleByteText unicodeToAscii(std::u16string_view units, uint8_t code) {
    // If both charsets fail, each unit becomes '?', so the output still has one byte per unit.
    // complete is forced false on any fallback, so the caller's result is 0.
    if (auto text = textconv::encodeSingleByte(units, code)) return *text;
    auto text = textconv::encodeSingleByte(units, systemCharset())
                    .value_or(textconv::SingleByteText{std::string(units.size(), '?'), false});
    text.complete = false;
    return text;
}

} // namespace

// A null input returns without touching *lpOutput. The input is read up to its terminator.
void STDCALL Wexmoor_UTF8ToUnicode(const char* lpInput, char16_t** lpOutput, uint32_t nOutputSize) {
    if (!lpInput) return;
    deliver(textconv::utf8ToUtf16(lpInput), lpOutput, nOutputSize);
}

void STDCALL Wexmoor_UnicodeToUTF8(const char16_t* lpInput, char** lpOutput, uint32_t nOutputSize) {
    if (!lpInput) return;
    deliver(textconv::utf16ToUtf8(lpInput), lpOutput, nOutputSize);
}

void STDCALL Wexmoor_CharsetToCode(const char* lpCharset, uint8_t* lpCode) {
    if (!lpCharset || !lpCode) return;
    *lpCode = textconv::charsetToCode(lpCharset);
}

// Passing &lpCharset makes *output non-null, so deliver always truncates into the caller's buffer
// and never allocates.
void STDCALL Wexmoor_CodeToCharset(uint8_t bCode, char* lpCharset, uint32_t nCharsetBufSize) {
    if (!lpCharset || nCharsetBufSize == 0) return;
    deliver(textconv::codeToCharset(bCode), &lpCharset, nCharsetBufSize);
}

void STDCALL Wexmoor_FindCharset(const char* lpString, uint8_t* lpCode) {
    if (!lpString || !lpCode) return;
    *lpCode = textconv::findCharset(lpString);
}

void STDCALL Wexmoor_AsciiToUnicode(const char* lpInput, char16_t** lpOutput, uint32_t nOutputSize,
                                    uint8_t bEncoding) {
    if (!lpInput) return;
    deliver(asciiToUnicode(lpInput, bEncoding), lpOutput, nOutputSize);
}

// Returns 0 for null input, and 1 only when the requested charset itself encoded the text.
uint8_t STDCALL Wexmoor_UnicodeToAscii(const char16_t* lpInput, char** lpOutput,
                                       uint32_t nOutputSize, uint8_t bEncoding) {
    if (!lpInput) return 0;
    const textconv::SingleByteText text = unicodeToAscii(lpInput, bEncoding);
    deliver(text.bytes, lpOutput, nOutputSize);
    return text.complete ? 1 : 0;
}

// Only kCharsetUtf8 takes the UTF-8 decoder. Every other code, kCharsetSystem included, goes
// through the single-byte path.
void STDCALL Wexmoor_ConvertToUnicode(const char* lpInput, char16_t** lpOutput,
                                      uint32_t nOutputSize, uint8_t bEncoding) {
    if (!lpInput) return;
    if (bEncoding == textconv::kCharsetUtf8) {
        deliver(textconv::utf8ToUtf16(lpInput), lpOutput, nOutputSize);
    } else {
        deliver(asciiToUnicode(lpInput, bEncoding), lpOutput, nOutputSize);
    }
}

uint8_t STDCALL Wexmoor_ConvertFromUnicode(const char16_t* lpInput, char** lpOutput,
                                           uint32_t nOutputSize, uint8_t bEncoding) {
    if (!lpInput) return 0;
    // UTF-8 can encode any unit, so this branch always reports 1. Other codes share
    // UnicodeToAscii's output and return value.
    if (bEncoding == textconv::kCharsetUtf8) {
        deliver(textconv::utf16ToUtf8(lpInput), lpOutput, nOutputSize);
        return 1;
    }
    return Wexmoor_UnicodeToAscii(lpInput, lpOutput, nOutputSize, bEncoding);
}

void STDCALL Wexmoor_FilterEntitiesOut(const char16_t* lpInput, char16_t** lpOutput,
                                       uint32_t nOutputSize) {
    if (!lpInput) return;
    deliver(textconv::filterEntitiesOut(lpInput), lpOutput, nOutputSize);
}

void STDCALL Wexmoor_FilterEntitiesIn(const char16_t* lpInput, char16_t** lpOutput,
                                      uint32_t nOutputSize, uint8_t EntTypes) {
    if (!lpInput) return;
    deliver(textconv::filterEntitiesIn(lpInput, EntTypes), lpOutput, nOutputSize);
}

void STDCALL Wexmoor_CSVEncodeValues(const char* const* lpInput, uint32_t nInputCount,
                                     char** lpOutput, uint32_t nOutputSize, char16_t cSeparator) {
    // With no first value, nothing is delivered and *lpOutput keeps its previous value.
    if (!lpInput || nInputCount == 0 || !lpInput[0]) return;
    // Later null entries count as empty values.
    std::vector<std::string_view> values(nInputCount);
    for (uint32_t i = 0; i < nInputCount; ++i) {
        values[i] = lpInput[i] ? std::string_view(lpInput[i]) : std::string_view();
    }
    // Only the low byte of the separator is used, so u';' (0x3B) and 0x013B both give ';'.
    deliver(textconv::csvEncodeValues(values, static_cast<char>(cSeparator & 0xFF)), lpOutput,
            nOutputSize);
}

void STDCALL Wexmoor_CSVDecodeValues(const char16_t* const* lpInput, uint32_t nInputCount,
                                     int32_t* lpInputPos, char16_t*** lpOutput,
                                     uint32_t* lpOutputSize, char16_t cSeparator) {
    if (!lpInput || nInputCount == 0 || !lpInput[0]) return;
    // All three out-parameters are required, because every one is read or written below.
    if (!lpInputPos || !lpOutput || !lpOutputSize) return;
    // Later null entries count as empty lines.
    std::vector<std::u16string_view> lines(nInputCount);
    for (uint32_t i = 0; i < nInputCount; ++i) {
        if (lpInput[i]) lines[i] = lpInput[i];
    }
    const std::vector<std::u16string> fields =
        textconv::csvDecodeValues(lines, *lpInputPos, cSeparator);
    *lpOutputSize = static_cast<uint32_t>(fields.size());
    if (fields.empty()) return;

    // calloc zeroes the array.
    auto* array = static_cast<char16_t**>(std::calloc(fields.size(), sizeof(char16_t*)));
    if (!array) {
        *lpOutputSize = 0;
        return;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        array[i] = allocateCopy(std::u16string_view(fields[i]));
        // On a failed field, the earlier fields and the array are freed and *lpOutput is left
        // unchanged.
        if (!array[i]) {
            for (size_t j = 0; j < i; ++j)
                std::free(array[j]);
            std::free(array);
            *lpOutputSize = 0;
            return;
        }
    }
    *lpOutput = array;
}

void STDCALL Wexmoor_EncodeHttpPost(const char* lpInput, char** lpOutput, uint32_t nOutputSize) {
    // A null input is encoded as empty text, so a result is still delivered.
    deliver(textconv::encodeHttpPost(lpInput ? lpInput : ""), lpOutput, nOutputSize);
}

int32_t STDCALL Wexmoor_Base64Encode(const char* lpSource, uint32_t nSourceLen, char* lpOutput,
                                     uint32_t nOutputLen) {
    // The length is computed in 64 bits, so a large nSourceLen cannot wrap.
    const uint64_t length = textconv::base64EncodedLength(nSourceLen);
    // The returned length must fit int32_t.
    if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return 0;
    // The buffer needs one more byte for the terminator. If the encoded length is 4, nOutputLen
    // must be at least 5.
    if (!lpOutput || nOutputLen < length + 1) return 0;
    // A null source is accepted only with length 0, which yields empty text.
    if (!lpSource && nSourceLen > 0) return 0;
    const std::string text = textconv::base64Encode(std::string_view(lpSource, nSourceLen));
    std::memcpy(lpOutput, text.data(), text.size());
    lpOutput[text.size()] = '\0';
    return static_cast<int32_t>(text.size());
}

int32_t STDCALL Wexmoor_Base64Decode(const char* lpSource, char* lpOutput, uint32_t nOutputLen) {
    // The count of bytes written must fit the result.
    const size_t room =
        lpOutput ? std::min<uint32_t>(nOutputLen, std::numeric_limits<int32_t>::max()) : 0;
    const int64_t written =
        textconv::base64Decode(lpSource ? lpSource : "", std::span<char>(lpOutput, room));
    return static_cast<int32_t>(written);
}

int32_t STDCALL Wexmoor_GetBase64EncodeOutputSize(uint32_t nSourceLen) {
    // The +1 is the terminator that Wexmoor_Base64Encode writes. Sizes beyond int32_t give -1.
    const uint64_t size = textconv::base64EncodedLength(nSourceLen) + 1;
    if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int32_t>(size);
}

void STDCALL Wexmoor_FreeMemory(void* lpBuffer) {
    // Releases anything this library handed out: allocated results, CSV fields and the CSV array.
    // std::free ignores null.
    std::free(lpBuffer);
}
