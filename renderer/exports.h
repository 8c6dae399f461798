// The renderer library's exported interface, in the order of its documented ordinals. Handles
// are indexes into a table of renderers; node ids number the items of the document built last.
// The cipher exports are declared in blowfish.h.
#pragma once

#include "platform/export.h"
#include "renderer/folvane_records.h"

#include <cstdint>

// Only declared here, so callers of SharedImageBuffer can hold the reference without knowing the
// class's layout.
class CImageBuffer;

// The picture cache that every renderer of the process shares: 100 MiB, never purged.
CImageBuffer& SharedImageBuffer();

// Returns a handle. Every other export takes it as its first argument, and the fuzzer releases it
// with Folvane_FreeObject after each input.
LETTORA_EXPORT uint32_t STDCALL Folvane_CreateObject();
LETTORA_EXPORT uint32_t STDCALL Folvane_FreeObject(uint32_t ARendIndex);
// The loading, building, paginating and drawing calls all take the same FOLVANE record. The fuzzer
// calls them in this order and builds only after loading returned nonzero.
LETTORA_EXPORT uint8_t STDCALL Folvane_LoadXML(uint32_t ARendIndex, FOLVANE* AFolvane);
LETTORA_EXPORT uint8_t STDCALL Folvane_BuildTree(uint32_t ARendIndex, FOLVANE* AFolvane);
LETTORA_EXPORT uint8_t STDCALL Folvane_Paginate(uint32_t ARendIndex, FOLVANE* AFolvane);
LETTORA_EXPORT uint8_t STDCALL Folvane_Render(uint32_t ARendIndex, FOLVANE* AFolvane);
LETTORA_EXPORT uint8_t STDCALL Folvane_RenderRange(uint32_t ARendIndex, FOLVANE* AFolvane);
LETTORA_EXPORT uint32_t STDCALL Folvane_Reset(uint32_t ARendIndex);
LETTORA_EXPORT uint32_t STDCALL Folvane_GetSavedPagesFileCount(uint32_t ARendIndex);
LETTORA_EXPORT uint8_t STDCALL Folvane_GetSavedPagesFiles(uint32_t ARendIndex, uint32_t AFileIndex,
                                                          char* ABuffer, uint32_t ABufSize);
// The title comes back as UTF-16 text, the form in which the document keeps it.
LETTORA_EXPORT uint8_t STDCALL Folvane_GetDocTitle(uint32_t ARendIndex, char16_t* ABuffer,
                                                   uint32_t ABufSize);
LETTORA_EXPORT uint32_t STDCALL Folvane_GetPageCount(uint32_t ARendIndex);
LETTORA_EXPORT void STDCALL Folvane_SetScale(uint32_t ARendIndex, double AScale);
// Node ids belong to the tree built last. Each new build numbers its nodes from 1 again, so an id
// taken earlier may name another node afterwards.
LETTORA_EXPORT uint32_t STDCALL Folvane_GetChildNodeCount(uint32_t uRendIndex, uint32_t uNodeId);
LETTORA_EXPORT uint32_t STDCALL Folvane_GetChildNodes(uint32_t uRendIndex, uint32_t uNodeId,
                                                      uint32_t nIndex);
LETTORA_EXPORT uint32_t STDCALL Folvane_GetNodeType(uint32_t uRendIndex, uint32_t uNodeId);
LETTORA_EXPORT uint32_t STDCALL Folvane_GetPropertyCount(uint32_t uRendIndex, uint32_t uNodeId);
LETTORA_EXPORT void STDCALL Folvane_GetPropertyName(uint32_t uRendIndex, uint32_t uNodeId,
                                                    uint32_t nIndex, char* lpBuffer,
                                                    uint32_t nBufferSize);
LETTORA_EXPORT void STDCALL Folvane_GetPropertyValue(uint32_t uRendIndex, uint32_t uNodeId,
                                                     uint32_t nIndex, char* lpBuffer,
                                                     uint32_t nBufferSize);
// Returns a signed index, unlike the other property calls, which take an unsigned one.
LETTORA_EXPORT int32_t STDCALL Folvane_FindPropertyIndex(uint32_t uRendIndex, uint32_t uNodeId,
                                                         const char* lpName);
