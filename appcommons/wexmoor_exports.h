// The exports of the text conversion library, in the order the binding resolves them:
// X(type name, export, result, parameters). Outputs "by reference" are pointers to the caller's
// pointer: a buffer, or null to have the library allocate the result.
#pragma once

#include "platform/export.h"

#include <cstdint>

// Each entry is expanded wherever the list is used, so the type name, the pointer and its
// declaration come from one place. Most outputs are char** or char16_t**; Wexmoor_CodeToCharset
// and the two Base64 exports take a plain buffer with its length instead, and
// Wexmoor_CSVDecodeValues hands back an array of strings with its count and moves the caller's
// line position. The wrappers release what the library allocates, that array and each of its
// strings included, through Wexmoor_FreeMemory. Only Wexmoor_UnicodeToAscii and
// Wexmoor_ConvertFromUnicode return a byte flag.
#define WEXMOOR_EXPORTS(X)                                                                         \
    X(TUTF8ToUnicode, Wexmoor_UTF8ToUnicode, void,                                                 \
      (const char* lpInput, char16_t** lpOutput, uint32_t nOutputSize))                            \
    X(TUnicodeToUTF8, Wexmoor_UnicodeToUTF8, void,                                                 \
      (const char16_t* lpInput, char** lpOutput, uint32_t nOutputSize))                            \
    X(TCharsetToCode, Wexmoor_CharsetToCode, void, (const char* lpCharset, uint8_t* lpCode))       \
    X(TCodeToCharset, Wexmoor_CodeToCharset, void,                                                 \
      (uint8_t bCode, char* lpCharset, uint32_t nCharsetBufSize))                                  \
    X(TFindCharset, Wexmoor_FindCharset, void, (const char* lpString, uint8_t* lpCode))            \
    X(TAsciiToUnicode, Wexmoor_AsciiToUnicode, void,                                               \
      (const char* lpInput, char16_t** lpOutput, uint32_t nOutputSize, uint8_t bEncoding))         \
    X(TUnicodeToAscii, Wexmoor_UnicodeToAscii, uint8_t,                                            \
      (const char16_t* lpInput, char** lpOutput, uint32_t nOutputSize, uint8_t bEncoding))         \
    X(TConvertToUnicode, Wexmoor_ConvertToUnicode, void,                                           \
      (const char* lpInput, char16_t** lpOutput, uint32_t nOutputSize, uint8_t bEncoding))         \
    X(TConvertFromUnicode, Wexmoor_ConvertFromUnicode, uint8_t,                                    \
      (const char16_t* lpInput, char** lpOutput, uint32_t nOutputSize, uint8_t bEncoding))         \
    X(TCSVEncodeValues, Wexmoor_CSVEncodeValues, void,                                             \
      (const char* const* lpInput, uint32_t nInputCount, char** lpOutput, uint32_t nOutputSize,    \
       char16_t cSeparator))                                                                       \
    X(TCSVDecodeValues, Wexmoor_CSVDecodeValues, void,                                             \
      (const char16_t* const* lpInput, uint32_t nInputCount, int32_t* lpInputPos,                  \
       char16_t*** lpOutput, uint32_t* lpOutputSize, char16_t cSeparator))                         \
    X(TFilterEntitiesOut, Wexmoor_FilterEntitiesOut, void,                                         \
      (const char16_t* lpInput, char16_t** lpOutput, uint32_t nOutputSize))                        \
    X(TFilterEntitiesIn, Wexmoor_FilterEntitiesIn, void,                                           \
      (const char16_t* lpInput, char16_t** lpOutput, uint32_t nOutputSize, uint8_t EntTypes))      \
    X(TEncodeHttpPost, Wexmoor_EncodeHttpPost, void,                                               \
      (const char* lpInput, char** lpOutput, uint32_t nOutputSize))                                \
    X(TWexmoor_Base64Encode, Wexmoor_Base64Encode, int32_t,                                        \
      (const char* lpSource, uint32_t nSourceLen, char* lpOutput, uint32_t nOutputLen))            \
    X(TWexmoor_Base64Decode, Wexmoor_Base64Decode, int32_t,                                        \
      (const char* lpSource, char* lpOutput, uint32_t nOutputLen))                                 \
    X(TWexmoor_GetBase64EncodeOutputSize, Wexmoor_GetBase64EncodeOutputSize, int32_t,              \
      (uint32_t nSourceLen))                                                                       \
    X(TWexmoor_FreeMemory, Wexmoor_FreeMemory, void, (void* lpBuffer))
