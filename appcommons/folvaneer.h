// Binding of the renderer library: one pointer per export, the records from the shared header.
#pragma once

#include "appcommons/binding.h"
#include "appcommons/folvane_exports.h"

constexpr const char* FolvaneFileName = "libfolvane.so";

FOLVANE_EXPORTS(BINDING_DECLARE)

extern win::HMODULE FolvaneModule;

// Binds the library at `path` (program directory + FolvaneFileName); raises Exception.
void InitFolvaneer(const std::string& path);
void FreeFolvaneer();
