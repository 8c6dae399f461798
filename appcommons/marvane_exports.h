// The exports of the language library, in the order the binding resolves them:
// X(name, result, parameters). The library and the program's binding both expand this list, so
// their declarations cannot drift apart. Booleans are one byte (0 false, 1 true). A form is
// passed as its QObject*; 8-bit texts are UTF-8; buffer sizes count characters.
#pragma once

#include "appcommons/langheader.h"
#include "platform/export.h"
#include "platform/win_types.h"

#include <cstdint>

// Adding an export is one X line here, which changes the library's declaration and the binding's
// at once. The uint8_t results are tested with != 0 by the callers in languages.cpp. Entries
// ending in _2 name their shell by index, while languages.cpp calls the section and value entries
// without one only after MRV_ActivateShell. Texts come back in caller buffers together with their
// size, which guimarvane.h fills using MRV_BUFFER_SIZE.
#define MARVANE_EXPORTS(X)                                                                         \
    X(MRV_SetAppObject, void, (void* app))                                                         \
    X(MRV_SetResourceModule, void, (win::HINSTANCE module))                                        \
    X(MRV_SetStreamDecoder, void, (void* decoder))                                                 \
    X(MRV_LoadShellHdr, uint8_t, (const char* path, TLangHeader* header))                          \
    X(MRV_LoadShellHdrRes, uint8_t, (int32_t resId, TLangHeader * header))                         \
    X(MRV_LoadShellHdrMem, uint8_t, (const void* data, uint32_t size, TLangHeader* header))        \
    X(MRV_LoadShell, uint8_t, (const char* path))                                                  \
    X(MRV_LoadShellRes, uint8_t, (int32_t resId))                                                  \
    X(MRV_LoadShellMem, uint8_t, (const void* data, uint32_t size))                                \
    X(MRV_LoadMultiPartShell, uint8_t, (const char* const* paths, int32_t count))                  \
    X(MRV_LoadMultiPartShellRes, uint8_t, (const int32_t* resIds, int32_t count))                  \
    X(MRV_LoadMultiPartShellMem, uint8_t,                                                          \
      (const void* const* data, const uint32_t* sizes, int32_t count))                             \
    X(MRV_SaveShell, uint8_t, (const char* path))                                                  \
    X(MRV_SaveShellMem, uint8_t, (void** data, uint32_t* size))                                    \
    X(MRV_SaveShell_2, uint8_t, (int32_t shell, const char* path))                                 \
    X(MRV_SaveShellMem_2, uint8_t, (int32_t shell, void** data, uint32_t* size))                   \
    X(MRV_BackupShell, uint8_t, ())                                                                \
    X(MRV_RestoreShell, uint8_t, ())                                                               \
    X(MRV_BackupShell_2, uint8_t, (int32_t shell))                                                 \
    X(MRV_RestoreShell_2, uint8_t, (int32_t shell))                                                \
    X(MRV_UpdateMe, void, (void* form))                                                            \
    X(MRV_UpdateMeRes, void, (void* form, int32_t resId))                                          \
    X(MRV_UpdateAll, void, ())                                                                     \
    X(MRV_GetStringW, void,                                                                        \
      (const char* section, const char* key, const char16_t* const* args, int32_t count,           \
       char16_t* buffer, int32_t size))                                                            \
    X(MRV_GetString, void,                                                                         \
      (const char* section, const char* key, const char* const* args, int32_t count, char* buffer, \
       int32_t size))                                                                              \
    X(MRV_GetStringResW, void,                                                                     \
      (int32_t resId, const char16_t* const* args, int32_t count, char16_t* buffer, int32_t size)) \
    X(MRV_GetStringRes, void,                                                                      \
      (int32_t resId, const char* const* args, int32_t count, char* buffer, int32_t size))         \
    X(MRV_GetListItemCount, int32_t, (const char* section, const char* key))                       \
    X(MRV_GetListItemW, void,                                                                      \
      (const char* section, const char* key, int32_t index, char16_t* buffer, int32_t size))       \
    X(MRV_GetListItem, void,                                                                       \
      (const char* section, const char* key, int32_t index, char* buffer, int32_t size))           \
    X(MRV_GetListItemIndexW, int32_t,                                                              \
      (const char* section, const char* key, const char16_t* item))                                \
    X(MRV_GetListItemIndex, int32_t, (const char* section, const char* key, const char* item))     \
    X(MRV_GetStringW_2, void,                                                                      \
      (int32_t shell, const char* section, const char* key, const char16_t* const* args,           \
       int32_t count, char16_t* buffer, int32_t size))                                             \
    X(MRV_GetString_2, void,                                                                       \
      (int32_t shell, const char* section, const char* key, const char* const* args,               \
       int32_t count, char* buffer, int32_t size))                                                 \
    X(MRV_GetStringResW_2, void,                                                                   \
      (int32_t shell, int32_t resId, const char16_t* const* args, int32_t count, char16_t* buffer, \
       int32_t size))                                                                              \
    X(MRV_GetStringRes_2, void,                                                                    \
      (int32_t shell, int32_t resId, const char* const* args, int32_t count, char* buffer,         \
       int32_t size))                                                                              \
    X(MRV_GetListItemCount_2, int32_t, (int32_t shell, const char* section, const char* key))      \
    X(MRV_GetListItemW_2, void,                                                                    \
      (int32_t shell, const char* section, const char* key, int32_t index, char16_t* buffer,       \
       int32_t size))                                                                              \
    X(MRV_GetListItem_2, void,                                                                     \
      (int32_t shell, const char* section, const char* key, int32_t index, char* buffer,           \
       int32_t size))                                                                              \
    X(MRV_GetListItemIndexW_2, int32_t,                                                            \
      (int32_t shell, const char* section, const char* key, const char16_t* item))                 \
    X(MRV_GetListItemIndex_2, int32_t,                                                             \
      (int32_t shell, const char* section, const char* key, const char* item))                     \
    X(MRV_GetLangHeader, void, (TLangHeader * header))                                             \
    X(MRV_GetDefaultFileName, void, (char* buffer, int32_t size))                                  \
    X(MRV_GetAvailableShellsCount, int32_t, ())                                                    \
    X(MRV_GetAvailableShellHdr_Indx, uint8_t, (int32_t index, TLangHeader * header))               \
    X(MRV_GetAvailableShellHdr_File, uint8_t, (const char* path, TLangHeader* header))             \
    X(MRV_LoadAvailableShellsHdrs, int32_t, (const char* directory))                               \
    X(MRV_RestoreDefaultLngFile, uint8_t, ())                                                      \
    X(MRV_RestoreLngFile, uint8_t, (const char* path))                                             \
    X(MRV_CreateNewShell, int32_t, ())                                                             \
    X(MRV_GetShellCount, int32_t, ())                                                              \
    X(MRV_ActivateShell, uint8_t, (int32_t shell))                                                 \
    X(MRV_GetShellHdr, uint8_t, (int32_t shell, TLangHeader * header))                             \
    X(MRV_GetActiveShell, int32_t, ())                                                             \
    X(MRV_FreeShell, uint8_t, (int32_t shell))                                                     \
    X(MRV_FreeAllShells, void, ())                                                                 \
    X(MRV_AddSection, int32_t, (const char* name))                                                 \
    X(MRV_DeleteSection, uint8_t, (int32_t section))                                               \
    X(MRV_GetSectionCount, int32_t, ())                                                            \
    X(MRV_GetSectionName, void, (int32_t section, char* buffer, int32_t size))                     \
    X(MRV_SetSectionName, uint8_t, (int32_t section, const char* name))                            \
    X(MRV_GetSectionIndex, int32_t, (const char* name))                                            \
    X(MRV_SetSectionIndex, uint8_t, (int32_t section, int32_t newIndex))                           \
    X(MRV_AddValue, int32_t, (int32_t section, const char* name, const char16_t* value))           \
    X(MRV_DeleteValue, uint8_t, (int32_t section, int32_t value))                                  \
    X(MRV_GetValueCount, int32_t, (int32_t section))                                               \
    X(MRV_GetValueName, void, (int32_t section, int32_t value, char* buffer, int32_t size))        \
    X(MRV_SetValueName, uint8_t, (int32_t section, int32_t value, const char* name))               \
    X(MRV_GetValueIndex, int32_t, (int32_t section, const char* name))                             \
    X(MRV_SetValueIndex, uint8_t, (int32_t section, int32_t value, int32_t newIndex))              \
    X(MRV_GetValue, void, (int32_t section, int32_t value, char* buffer, int32_t size))            \
    X(MRV_GetValueW, void, (int32_t section, int32_t value, char16_t* buffer, int32_t size))       \
    X(MRV_SetValue, uint8_t, (int32_t section, int32_t value, const char* text))                   \
    X(MRV_SetValueW, uint8_t, (int32_t section, int32_t value, const char16_t* text))              \
    X(MRV_SetValueFromRaw, uint8_t, (int32_t section, int32_t value, const char* raw))             \
    X(MRV_SetValueFromRawW, uint8_t, (int32_t section, int32_t value, const char16_t* raw))
