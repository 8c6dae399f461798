// Binding of the language library and the localised string lookups over it. Every lookup uses a
// result buffer of 8192 characters; "%s" in a text takes the arguments in order. 8-bit texts are
// UTF-8.
#pragma once

#include "appcommons/binding.h"
#include "appcommons/marvane_exports.h"

#include <array>
#include <string>

constexpr const char* MarvaneFileName = "libmarvane.so";
constexpr int MRV_BUFFER_SIZE = 8192;
constexpr int MRV_MAX_ARGS = 9;

MARVANE_EXPORTS(BINDING_DECLARE)

extern win::HMODULE GuiMarvaneModule;

// Binds the library at `path` (program directory + MarvaneFileName); raises Exception.
void InitGuiMarvane(const std::string& path);
void FreeGuiMarvane();

using TStrArgsA = std::array<std::string, MRV_MAX_ARGS>;
using TStrArgsW = std::array<std::u16string, MRV_MAX_ARGS>;

// Store the arguments in the process-wide slots (the rest empty) and answer the slots. A lookup
// that takes them must follow before any other argument lookup.
const TStrArgsA& MRV_StrArgsA(const std::string& a1 = {}, const std::string& a2 = {},
                              const std::string& a3 = {}, const std::string& a4 = {},
                              const std::string& a5 = {}, const std::string& a6 = {},
                              const std::string& a7 = {}, const std::string& a8 = {},
                              const std::string& a9 = {});
const TStrArgsW& MRV_StrArgsW(const std::u16string& a1 = {}, const std::u16string& a2 = {},
                              const std::u16string& a3 = {}, const std::u16string& a4 = {},
                              const std::u16string& a5 = {}, const std::u16string& a6 = {},
                              const std::u16string& a7 = {}, const std::u16string& a8 = {},
                              const std::u16string& a9 = {});

std::string MRV_LngStr(const std::string& section, const std::string& key);
std::string MRV_LngStr(const std::string& section, const std::string& key,
                       const std::string& argument);
// `count` of the given slots are passed (at most nine).
std::string MRV_LngStr(const std::string& section, const std::string& key, const TStrArgsA& args,
                       int count);

std::u16string MRV_LngStrW(const std::string& section, const std::string& key);
std::u16string MRV_LngStrW(const std::string& section, const std::string& key,
                           const std::u16string& argument);
std::u16string MRV_LngStrW(const std::string& section, const std::string& key,
                           const TStrArgsW& args, int count);

// The same lookups in the shell of index `shell`, and by resource id (also per shell).
std::string MRV_LngStr_2(int shell, const std::string& section, const std::string& key);
std::string MRV_LngStr_2(int shell, const std::string& section, const std::string& key,
                         const std::string& argument);
std::string MRV_LngStr_2(int shell, const std::string& section, const std::string& key,
                         const TStrArgsA& args, int count);
std::u16string MRV_LngStrW_2(int shell, const std::string& section, const std::string& key);
std::u16string MRV_LngStrW_2(int shell, const std::string& section, const std::string& key,
                             const std::u16string& argument);
std::u16string MRV_LngStrW_2(int shell, const std::string& section, const std::string& key,
                             const TStrArgsW& args, int count);
std::string MRV_LngStr(int resId);
std::string MRV_LngStr(int resId, const std::string& argument);
std::string MRV_LngStr(int resId, const TStrArgsA& args, int count);
std::u16string MRV_LngStrW(int resId);
std::u16string MRV_LngStrW(int resId, const std::u16string& argument);
std::u16string MRV_LngStrW(int resId, const TStrArgsW& args, int count);
std::string MRV_LngStr_2(int shell, int resId);
std::string MRV_LngStr_2(int shell, int resId, const std::string& argument);
std::string MRV_LngStr_2(int shell, int resId, const TStrArgsA& args, int count);
std::u16string MRV_LngStrW_2(int shell, int resId);
std::u16string MRV_LngStrW_2(int shell, int resId, const std::u16string& argument);
std::u16string MRV_LngStrW_2(int shell, int resId, const TStrArgsW& args, int count);

// Names of the active shell's sections and values (trimmed of blanks and control characters),
// its values, and items of list values.
std::string MRV_GetSectionName2(int section);
std::string MRV_GetValueName2(int section, int value);
std::string MRV_GetValue2(int section, int value);
std::u16string MRV_GetValueW2(int section, int value);
std::string MRV_GetListItem2(const std::string& section, const std::string& key, int index);
std::u16string MRV_GetListItemW2(const std::string& section, const std::string& key, int index);
std::string MRV_GetListItem2(int shell, const std::string& section, const std::string& key,
                             int index);
std::u16string MRV_GetListItemW2(int shell, const std::string& section, const std::string& key,
                                 int index);

// Releases the argument slots (at shutdown).
void MRV_ClearArgs();
