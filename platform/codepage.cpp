/*
 * Provides the Win32 code page functions on top of the text conversion library. GetACP derives a
 * code page from the locale environment variables or from a test override. charsetOf maps that
 * code page through a fixed table to a charset code. The two conversion functions hand the charset
 * to the library's single-byte decoder or encoder, then copy the result out under the Win32
 * size-query and buffer-too-small rules in deliver. toSystemCodePage and fromSystemCodePage wrap
 * the conversions in the usual two calls, one for the size and one to fill the buffer.
 */
#include "platform/codepage.h"

#include "textconv/charset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// A non-zero value overrides the locale in GetACP; setCodePageForTesting sets it.
win::UINT codePageOverride = 0;

struct LanguageCodePage {
    std::string_view language;
    win::UINT codePage;
};

// Matched by exact language code; any language not listed falls back to kOtherLanguages.
constexpr LanguageCodePage kLanguageCodePages[] = {
    {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250},
    {"ro", 1250}, {"sq", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251},
    {"mk", 1251}, {"sr", 1251}, {"el", 1253}, {"tr", 1254}, {"he", 1255}, {"iw", 1255},
    {"ar", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258}};

constexpr win::UINT kOtherLanguages = 1252;

struct CodePageCharset {
    win::UINT codePage;
    uint8_t charset;
};

constexpr CodePageCharset kCodePageCharsets[] = {
    {1250, 11},  {1251, 10},  {1252, 9},   {1253, 8},   {1254, 7},   {1255, 6},   {1256, 5},
    {1257, 4},   {1258, 3},   {20866, 13}, {21866, 14}, {28591, 1},  {28592, 2},  {28593, 15},
    {28594, 16}, {28595, 17}, {28596, 18}, {28597, 19}, {28598, 20}, {38598, 20}, {28599, 21},
    {28600, 22}, {28603, 24}, {28604, 25}, {28605, 26}, {28606, 27}};

// The charset of a code page argument, CP_ACP resolved; nothing for an unknown one.
std::optional<uint8_t> charsetOf(win::UINT codePage) {
    const uint8_t charset =
        platform::charsetForCodePage(codePage == win::CP_ACP ? win::GetACP() : codePage);
    if (charset == 0) return std::nullopt;
    return charset;
}

// Answers the Win32 result for `result` delivered into (output, outputCount).
template <typename Char>
int deliver(const std::basic_string<Char>& result, Char* output, int outputCount) {
    // Results longer than an int can count answer 0, as a failure.
    if (result.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    const int needed = static_cast<int>(result.size());
    // An output count of 0 is the size query: the length is answered and nothing is written.
    if (outputCount == 0) return needed;
    if (!output || outputCount < needed) return 0;
    std::copy(result.begin(), result.end(), output);
    return needed;
}

} // namespace

namespace platform {

win::UINT codePageForLocale(std::string_view locale) {
    // The language is the text before the first '_', '.' or '@': "pl_PL.UTF-8" gives "pl", hence
    // 1250, while "C" matches nothing, hence 1252.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    for (const LanguageCodePage& entry : kLanguageCodePages) {
        if (entry.language == language) return entry.codePage;
    }
    return kOtherLanguages;
}

void setCodePageForTesting(win::UINT codePage) {
    codePageOverride = codePage;
}

uint8_t charsetForCodePage(win::UINT codePage) {
    for (const CodePageCharset& entry : kCodePageCharsets) {
        if (entry.codePage == codePage) return entry.charset;
    }
    return 0;
}

std::string toSystemCodePage(std::u16string_view text) {
    if (text.empty()) return {};
    const int count = static_cast<int>(text.size());
    const int size =
        win::WideCharToMultiByte(win::CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    // A failed size query (0) yields an empty string without a second call.
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        win::WideCharToMultiByte(win::CP_ACP, 0, text.data(), count, bytes.data(), size, nullptr,
                                 nullptr);
    return bytes;
}

std::u16string fromSystemCodePage(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int count = static_cast<int>(bytes.size());
    const int size = win::MultiByteToWideChar(win::CP_ACP, 0, bytes.data(), count, nullptr, 0);
    std::u16string text(static_cast<size_t>(std::max(size, 0)), u'\0');
    if (size > 0) win::MultiByteToWideChar(win::CP_ACP, 0, bytes.data(), count, text.data(), size);
    return text;
}

} // namespace platform

namespace win {

UINT GetACP() {
    if (codePageOverride != 0) return codePageOverride;
    // The category that decides the character set, in POSIX precedence.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // Unset or empty variables pass to the next one; when none is set the answer is 1252.
        if (value && *value) return platform::codePageForLocale(value);
    }
    return kOtherLanguages;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multiByte, int multiByteCount, LPWSTR wideChar,
                        int wideCharCount) {
    const std::optional<uint8_t> charset = charsetOf(codePage);
    // An unknown code page or an invalid count fails before any conversion is tried.
    if (!charset || !multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCharCount < 0) {
        return 0;
    }
    // With -1 the terminating NUL is counted, so it is converted and delivered as well.
    const size_t length =
        multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteCount);
    const std::optional<std::u16string> units =
        textconv::decodeSingleByte(std::string_view(multiByte, length), *charset);
    // A decode that yields no result answers 0.
    return units ? deliver(*units, wideChar, wideCharCount) : 0;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wideChar, int wideCharCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    const std::optional<uint8_t> charset = charsetOf(codePage);
    if (!charset || !wideChar || wideCharCount == 0 || wideCharCount < -1 || multiByteCount < 0) {
        return 0;
    }
    const size_t length = wideCharCount == -1 ? std::char_traits<char16_t>::length(wideChar) + 1
                                              : static_cast<size_t>(wideCharCount);
    // Only the first byte of defaultChar is used.
    const char replacement = defaultChar ? *defaultChar : '?';

    const textconv::SingleByteText text =
        *textconv::encodeSingleByte(std::u16string_view(wideChar, length), *charset, replacement);
    if (usedDefaultChar) *usedDefaultChar = text.complete ? FALSE : TRUE;
    return deliver(text.bytes, multiByte, multiByteCount);
}

} // namespace win
