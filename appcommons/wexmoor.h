// Binding of the text conversion library and the program's string wrappers over it. 8-bit texts
// are std::string (UTF-8 where the name says so, else bytes of the given charset), 16-bit texts
// std::u16string. An empty input gives an empty result without a library call.
#pragma once

#include "appcommons/binding.h"
#include "appcommons/wexmoor_exports.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* WexmoorFileName = "libwexmoor.so";

WEXMOOR_EXPORTS(BINDING_DECLARE_TYPED)

extern win::HMODULE WexmoorModule;

// Binds the library at `path` (program directory + WexmoorFileName) and routes the framework's
// UTF-8 conversions through it; raises Exception. Freeing restores the framework's own.
void InitWexmoor(const std::string& path);
void FreeWexmoor();

void UTF8ToUnicode(const std::string& input, std::u16string& output);
std::u16string UTF8ToUnicode_2(const std::string& input);
void UnicodeToUTF8(const std::u16string& input, std::string& output);
std::string UnicodeToUTF8_2(const std::u16string& input);
void FilterEntitiesOut(const std::u16string& input, std::u16string& output);
std::u16string FilterEntitiesOut_2(const std::u16string& input);
void FilterEntitiesIn(const std::u16string& input, std::u16string& output, uint8_t entTypes);
std::u16string FilterEntitiesIn_2(const std::u16string& input, uint8_t entTypes);

uint8_t CharsetToCode(const std::string& charset);
std::string CodeToCharset(uint8_t code);
uint8_t FindCharset(const std::string& text);

void AsciiToUnicode(const std::string& input, std::u16string& output, uint8_t charset);
std::u16string AsciiToUnicode_2(const std::string& input, uint8_t charset);
bool UnicodeToAscii(const std::u16string& input, std::string& output, uint8_t charset);
std::string UnicodeToAscii_2(const std::u16string& input, uint8_t charset);
void ConvertToUnicode(const std::string& input, std::u16string& output, uint8_t charset);
std::u16string ConvertToUnicode_2(const std::string& input, uint8_t charset);
bool ConvertFromUnicode(const std::u16string& input, std::string& output, uint8_t charset);
std::string ConvertFromUnicode_2(const std::u16string& input, uint8_t charset);
void EncodeHttpPost(const std::string& input, std::string& output);
std::string EncodeHttpPost_2(const std::string& input);

// The record is left untouched for an empty list.
void CSVEncodeValues(const std::vector<std::string>& values, char16_t separator,
                     std::string& record);
// Decodes the record that starts at line `position` and leaves `position` on its last line; the
// output list is cleared first.
void CSVDecodeValues(const std::vector<std::u16string>& lines, int32_t& position,
                     std::vector<std::u16string>& fields, char16_t separator);

std::string Wexmoor_Base64Encode_2(const std::string& data);
// The decoded bytes, 0 bytes included.
std::string Wexmoor_Base64Decode_2(const std::string& text);
