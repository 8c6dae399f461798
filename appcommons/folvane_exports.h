// The exports of the renderer library, in the order the binding resolves them:
// X(name, result, parameters). Handles, node ids, indexes and sizes are unsigned 32-bit;
// Booleans are one byte.
#pragma once

#include "platform/export.h"
#include "renderer/folvane_records.h"

#include <cstdint>

// Each entry is handed to the macro passed as X, so this one list yields the pointer types, their
// definitions, their lookup and their reset. The name is stringised for GetProcAddress and must
// match the exported symbol exactly. Result and parameters must match the library's STDCALL
// signature, since calls go through the cast pointer with no check. Every entry is required: one
// the library lacks makes the whole binding fail. Order does not change the outcome, because every
// entry is looked up before completeness is judged.
#define FOLVANE_EXPORTS(X)                                                                         \
    X(Folvane_CreateObject, uint32_t, ())                                                          \
    X(Folvane_FreeObject, uint32_t, (uint32_t ARendIndex))                                         \
    X(Folvane_LoadXML, uint8_t, (uint32_t ARendIndex, PFOLVANE AFolvane))                          \
    X(Folvane_BuildTree, uint8_t, (uint32_t ARendIndex, PFOLVANE AFolvane))                        \
    X(Folvane_Paginate, uint8_t, (uint32_t ARendIndex, PFOLVANE AFolvane))                         \
    X(Folvane_Render, uint8_t, (uint32_t ARendIndex, PFOLVANE AFolvane))                           \
    X(Folvane_RenderRange, uint8_t, (uint32_t ARendIndex, PFOLVANE AFolvane))                      \
    X(Folvane_Reset, uint32_t, (uint32_t ARendIndex))                                              \
    X(Folvane_GetSavedPagesFileCount, uint32_t, (uint32_t ARendIndex))                             \
    X(Folvane_GetSavedPagesFiles, uint8_t,                                                         \
      (uint32_t ARendIndex, uint32_t AFileIndex, char* ABuffer, uint32_t ABufSize))                \
    X(Folvane_GetDocTitle, uint8_t, (uint32_t ARendIndex, char16_t* ABuffer, uint32_t ABufSize))   \
    X(Folvane_GetPageCount, uint32_t, (uint32_t ARendIndex))                                       \
    X(Folvane_SetScale, void, (uint32_t ARendIndex, double AScale))                                \
    X(Folvane_SetKey, void, (const void* lpKey, int32_t nKeyBytes))                                \
    X(Folvane_Encode, uint32_t, (const void* lpInput, void* lpOutput, uint32_t dwSize))            \
    X(Folvane_Decode, void, (const void* lpInput, void* lpOutput, uint32_t dwSize))                \
    X(Folvane_GetChildNodeCount, uint32_t, (uint32_t uRendIndex, uint32_t uNodeId))                \
    X(Folvane_GetChildNodes, uint32_t, (uint32_t uRendIndex, uint32_t uNodeId, uint32_t nIndex))   \
    X(Folvane_GetNodeType, uint32_t, (uint32_t uRendIndex, uint32_t uNodeId))                      \
    X(Folvane_GetPropertyCount, uint32_t, (uint32_t uRendIndex, uint32_t uNodeId))                 \
    X(Folvane_GetPropertyName, void,                                                               \
      (uint32_t uRendIndex, uint32_t uNodeId, uint32_t nIndex, char* lpBuffer,                     \
       uint32_t nBufferSize))                                                                      \
    X(Folvane_GetPropertyValue, void,                                                              \
      (uint32_t uRendIndex, uint32_t uNodeId, uint32_t nIndex, char* lpBuffer,                     \
       uint32_t nBufferSize))                                                                      \
    X(Folvane_FindPropertyIndex, int32_t,                                                          \
      (uint32_t uRendIndex, uint32_t uNodeId, const char* lpName))
