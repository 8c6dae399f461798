/*
 * Defines the renderer's export pointers and binds or frees them all together through the shared
 * binding macros, keeping the handle in FolvaneModule.
 */
#include "appcommons/folvaneer.h"

FOLVANE_EXPORTS(BINDING_DEFINE)

win::HMODULE FolvaneModule = nullptr;

void InitFolvaneer(const std::string& path) {
    BINDING_INIT(FolvaneModule, FOLVANE_EXPORTS, BINDING_RESOLVE, BINDING_RESET, path,
                 "Cannot initialize libfolvane.so", "Cannot initialize libfolvane.so.");
}

void FreeFolvaneer() {
    BINDING_FREE(FolvaneModule, FOLVANE_EXPORTS, BINDING_RESET);
}
