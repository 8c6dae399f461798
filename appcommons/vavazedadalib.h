// Binding of the geometry library: one pointer per export, in ordinal order.
#pragma once

#include "appcommons/binding.h"
#include "appcommons/vavazedada_exports.h"

constexpr const char* VavazedadaFileName = "libvavazedada.so";

VAVAZEDADA_EXPORTS(BINDING_DECLARE)

extern win::HMODULE VavazedadaModule;

// Binds the library at `path` (program directory + VavazedadaFileName); raises Exception.
void InitVavazedadaLib(const std::string& path);
void FreeVavazedada();
