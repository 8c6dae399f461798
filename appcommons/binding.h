// What the five library bindings share: loading by full path and resolving every export by name,
// all or nothing. Each binding expands its export list with these macros.
#pragma once

#include "appcommons/exception.h"
#include "platform/export.h"
#include "platform/kernel.h"

#include <string>

namespace binding {

// Loads the library at `path`, which must name a directory (a bare file name is never searched
// for); raises `loadFailure` when it does not load.
win::HMODULE load(const std::string& path, const char* loadFailure);

// Ends a binding that missed an export: frees the library, resets the handle and raises
// `missingExport`.
[[noreturn]] void failMissing(win::HMODULE& module, const char* missingExport);

void unload(win::HMODULE& module);

} // namespace binding

// For lists of X(name, result, parameters): the type T<name>, the pointer <name>.
#define BINDING_DECLARE(name, result, params)                                                      \
    using T##name = result(STDCALL*) params;                                                       \
    extern T##name name;
#define BINDING_DEFINE(name, result, params) T##name name = nullptr;
#define BINDING_RESOLVE(name, result, params)                                                      \
    name = reinterpret_cast<T##name>(win::GetProcAddress(module, #name));                          \
    complete = complete && name != nullptr;
#define BINDING_RESET(name, result, params) name = nullptr;

// For lists of X(type name, name, result, parameters).
#define BINDING_DECLARE_TYPED(type, name, result, params)                                          \
    using type = result(STDCALL*) params;                                                          \
    extern type name;
#define BINDING_DEFINE_TYPED(type, name, result, params) type name = nullptr;
#define BINDING_RESOLVE_TYPED(type, name, result, params)                                          \
    name = reinterpret_cast<type>(win::GetProcAddress(module, #name));                             \
    complete = complete && name != nullptr;
#define BINDING_RESET_TYPED(type, name, result, params) name = nullptr;

// The body of an Init operation: `module` is the binding's handle variable, `list` its export
// list, `X`-style macros as above.
#define BINDING_INIT(module_, list, resolve, reset, path, loadFailure, missingExport)              \
    do {                                                                                           \
        win::HMODULE module = binding::load(path, loadFailure);                                    \
        bool complete = true;                                                                      \
        list(resolve);                                                                             \
        module_ = module;                                                                          \
        if (!complete) {                                                                           \
            list(reset);                                                                           \
            binding::failMissing(module_, missingExport);                                          \
        }                                                                                          \
    } while (false)

#define BINDING_FREE(module_, list, reset)                                                         \
    do {                                                                                           \
        binding::unload(module_);                                                                  \
        list(reset);                                                                               \
    } while (false)
