// libwexmoor.so: the C interface of the text conversion library, in its documented order.
//
// Output convention of every function with `lpOutput` by reference and `nOutputSize`: the whole
// result is computed first. When *lpOutput is a buffer (not null) it holds nOutputSize characters:
// 0 leaves it untouched, 1 receives only the terminator, otherwise the result is cut to
// nOutputSize - 1 characters and terminated. When *lpOutput is null the library allocates the
// whole result plus terminator, stores its address in *lpOutput, and the caller releases it with
// Wexmoor_FreeMemory. A null lpOutput itself is ignored. Bytes are one byte; a non-zero Boolean
// result is 1.
#pragma once

#include "platform/export.h"

#include <cstdint>

LETTORA_EXPORT void STDCALL Wexmoor_UTF8ToUnicode(const char* lpInput, char16_t** lpOutput,
                                                  uint32_t nOutputSize);
LETTORA_EXPORT void STDCALL Wexmoor_UnicodeToUTF8(const char16_t* lpInput, char** lpOutput,
                                                  uint32_t nOutputSize);
LETTORA_EXPORT void STDCALL Wexmoor_CharsetToCode(const char* lpCharset, uint8_t* lpCode);
// lpCharset is the caller's buffer here, never allocated by the library.
LETTORA_EXPORT void STDCALL Wexmoor_CodeToCharset(uint8_t bCode, char* lpCharset,
                                                  uint32_t nCharsetBufSize);
LETTORA_EXPORT void STDCALL Wexmoor_FindCharset(const char* lpString, uint8_t* lpCode);
LETTORA_EXPORT void STDCALL Wexmoor_AsciiToUnicode(const char* lpInput, char16_t** lpOutput,
                                                   uint32_t nOutputSize, uint8_t bEncoding);
LETTORA_EXPORT uint8_t STDCALL Wexmoor_UnicodeToAscii(const char16_t* lpInput, char** lpOutput,
                                                      uint32_t nOutputSize, uint8_t bEncoding);
LETTORA_EXPORT void STDCALL Wexmoor_ConvertToUnicode(const char* lpInput, char16_t** lpOutput,
                                                     uint32_t nOutputSize, uint8_t bEncoding);
LETTORA_EXPORT uint8_t STDCALL Wexmoor_ConvertFromUnicode(const char16_t* lpInput, char** lpOutput,
                                                          uint32_t nOutputSize, uint8_t bEncoding);
LETTORA_EXPORT void STDCALL Wexmoor_FilterEntitiesOut(const char16_t* lpInput, char16_t** lpOutput,
                                                      uint32_t nOutputSize);
LETTORA_EXPORT void STDCALL Wexmoor_FilterEntitiesIn(const char16_t* lpInput, char16_t** lpOutput,
                                                     uint32_t nOutputSize, uint8_t EntTypes);
LETTORA_EXPORT void STDCALL Wexmoor_CSVEncodeValues(const char* const* lpInput,
                                                    uint32_t nInputCount, char** lpOutput,
                                                    uint32_t nOutputSize, char16_t cSeparator);
// *lpOutput receives a library-allocated array of *lpOutputSize library-allocated fields; with
// no field it is left as it was. Every field and the array go back through Wexmoor_FreeMemory.
LETTORA_EXPORT void STDCALL Wexmoor_CSVDecodeValues(const char16_t* const* lpInput,
                                                    uint32_t nInputCount, int32_t* lpInputPos,
                                                    char16_t*** lpOutput, uint32_t* lpOutputSize,
                                                    char16_t cSeparator);
LETTORA_EXPORT void STDCALL Wexmoor_EncodeHttpPost(const char* lpInput, char** lpOutput,
                                                   uint32_t nOutputSize);
// Writes the text and a terminator into the caller's buffer; 0 when it does not fit.
LETTORA_EXPORT int32_t STDCALL Wexmoor_Base64Encode(const char* lpSource, uint32_t nSourceLen,
                                                    char* lpOutput, uint32_t nOutputLen);
// Bytes written (no terminator), or -1 when the buffer is too small.
LETTORA_EXPORT int32_t STDCALL Wexmoor_Base64Decode(const char* lpSource, char* lpOutput,
                                                    uint32_t nOutputLen);
// Buffer size Wexmoor_Base64Encode needs, terminator included; -1 beyond 32-bit sizes.
LETTORA_EXPORT int32_t STDCALL Wexmoor_GetBase64EncodeOutputSize(uint32_t nSourceLen);
LETTORA_EXPORT void STDCALL Wexmoor_FreeMemory(void* lpBuffer);
