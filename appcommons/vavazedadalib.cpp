/*
 * Binds every export listed in VAVAZEDADA_EXPORTS from the library at a given path into
 * VavazedadaModule, and releases that binding with the same list.
 */
#include "appcommons/vavazedadalib.h"

VAVAZEDADA_EXPORTS(BINDING_DEFINE)

win::HMODULE VavazedadaModule = nullptr;

void InitVavazedadaLib(const std::string& path) {
    BINDING_INIT(VavazedadaModule, VAVAZEDADA_EXPORTS, BINDING_RESOLVE, BINDING_RESET, path,
                 "Cannot initialize libvavazedada.so", "Cannot initialize libvavazedada.so.");
}

void FreeVavazedada() {
    BINDING_FREE(VavazedadaModule, VAVAZEDADA_EXPORTS, BINDING_RESET);
}
