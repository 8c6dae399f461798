#include "appcommons/guimarvane.h"

#include <algorithm>

MARVANE_EXPORTS(BINDING_DEFINE)

win::HMODULE GuiMarvaneModule = nullptr;

void InitGuiMarvane(const std::string& path) {
    BINDING_INIT(GuiMarvaneModule, MARVANE_EXPORTS, BINDING_RESOLVE, BINDING_RESET, path,
                 "Cannot initialize libmarvane.so.", "Cannot initialize libmarvane.so.");
}

void FreeGuiMarvane() {
    BINDING_FREE(GuiMarvaneModule, MARVANE_EXPORTS, BINDING_RESET);
}

namespace {

TStrArgsA argsA;
TStrArgsW argsW;

// The slots as the library takes them: an empty text is a null pointer.
template <typename Char, typename Args>
std::array<const Char*, MRV_MAX_ARGS> pointersOf(const Args& args) {
    std::array<const Char*, MRV_MAX_ARGS> pointers{};
    for (size_t i = 0; i < args.size(); ++i)
        pointers[i] = args[i].empty() ? nullptr : args[i].c_str();
    return pointers;
}

// Hands a buffer of 8192 characters to `lookup` and keeps what precedes its first NUL (all of it
// when the library wrote none).
template <typename Char, typename Lookup> std::basic_string<Char> lookupInto(Lookup lookup) {
    std::basic_string<Char> result(MRV_BUFFER_SIZE, Char(0));
    lookup(result.data(), MRV_BUFFER_SIZE);
    result.resize(std::find(result.begin(), result.end(), Char(0)) - result.begin());
    return result;
}

int clampCount(int count) {
    return std::clamp(count, 0, MRV_MAX_ARGS);
}

} // namespace

const TStrArgsA& MRV_StrArgsA(const std::string& a1, const std::string& a2, const std::string& a3,
                              const std::string& a4, const std::string& a5, const std::string& a6,
                              const std::string& a7, const std::string& a8, const std::string& a9) {
    argsA = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
    return argsA;
}

const TStrArgsW& MRV_StrArgsW(const std::u16string& a1, const std::u16string& a2,
                              const std::u16string& a3, const std::u16string& a4,
                              const std::u16string& a5, const std::u16string& a6,
                              const std::u16string& a7, const std::u16string& a8,
                              const std::u16string& a9) {
    argsW = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
    return argsW;
}

std::string MRV_LngStr(const std::string& section, const std::string& key) {
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetString(section.c_str(), key.c_str(), nullptr, 0, buffer, size);
    });
}

std::string MRV_LngStr(const std::string& section, const std::string& key,
                       const std::string& argument) {
    return MRV_LngStr(section, key, MRV_StrArgsA(argument), 1);
}

std::string MRV_LngStr(const std::string& section, const std::string& key, const TStrArgsA& args,
                       int count) {
    const auto pointers = pointersOf<char>(args);
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetString(section.c_str(), key.c_str(), pointers.data(), clampCount(count), buffer,
                      size);
    });
}

std::u16string MRV_LngStrW(const std::string& section, const std::string& key) {
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringW(section.c_str(), key.c_str(), nullptr, 0, buffer, size);
    });
}

std::u16string MRV_LngStrW(const std::string& section, const std::string& key,
                           const std::u16string& argument) {
    return MRV_LngStrW(section, key, MRV_StrArgsW(argument), 1);
}

std::u16string MRV_LngStrW(const std::string& section, const std::string& key,
                           const TStrArgsW& args, int count) {
    const auto pointers = pointersOf<char16_t>(args);
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringW(section.c_str(), key.c_str(), pointers.data(), clampCount(count), buffer,
                       size);
    });
}

void MRV_ClearArgs() {
    argsA = {};
    argsW = {};
}
