/*
 * Binds the language library and wraps its string exports in functions that return std strings.
 * Each wrapper passes the section and key, or a resource id, as C values, and turns an argument
 * set into an array of pointers in which empty texts are null. It lends a fixed buffer and keeps
 * the text up to its first NUL. Argument sets built by MRV_StrArgsA and MRV_StrArgsW live in one
 * shared narrow slot and one shared wide slot, which the single-argument overloads also overwrite.
 * Each lookup comes narrow and wide, by section and key or by resource id, and with or without a
 * leading `shell`; section and value names come back trimmed.
 */
#include "appcommons/guimarvane.h"

#include <algorithm>

MARVANE_EXPORTS(BINDING_DEFINE)

win::HMODULE GuiMarvaneModule = nullptr;

// All or nothing: if any export is missing, every pointer is reset to null, the library is freed
// and Exception is raised, so a failed call leaves nothing half bound.
void InitGuiMarvane(const std::string& path) {
    BINDING_INIT(GuiMarvaneModule, MARVANE_EXPORTS, BINDING_RESOLVE, BINDING_RESET, path,
                 "Cannot initialize libmarvane.so.", "Cannot initialize libmarvane.so.");
}

// Afterwards every export pointer is null, so no lookup may run until InitGuiMarvane binds the
// library again.
void FreeGuiMarvane() {
    BINDING_FREE(GuiMarvaneModule, MARVANE_EXPORTS, BINDING_RESET);
}

namespace {

// The shared argument sets. MRV_StrArgsA and MRV_StrArgsW return references to these, so a later
// call to either, a single-argument lookup or MRV_ClearArgs changes what an earlier reference
// sees.
TStrArgsA argsA;
TStrArgsW argsW;

// The slots as the library takes them: an empty text is a null pointer.
template <typename Char, typename Args>
std::array<const Char*, MRV_MAX_ARGS> pointersOf(const Args& args) {
    // Value-initialised, so slots beyond args.size() stay null. `args` must hold no more than
    // MRV_MAX_ARGS strings, since pointers[i] is written without a bound check.
    std::array<const Char*, MRV_MAX_ARGS> pointers{};
    for (size_t i = 0; i < args.size(); ++i)
        pointers[i] = args[i].empty() ? nullptr : args[i].c_str();
    return pointers;
}

// Hands a buffer of 8192 characters to `lookup` and keeps what precedes its first NUL (all of it
// when the library wrote none).
template <typename Char, typename Lookup> std::basic_string<Char> lookupInto(Lookup lookup) {
    // Zero-filled, so a lookup that writes nothing yields "", and one that writes "Open" and a NUL
    // yields a four-character result.
    std::basic_string<Char> result(MRV_BUFFER_SIZE, Char(0));
    lookup(result.data(), MRV_BUFFER_SIZE);
    result.resize(std::find(result.begin(), result.end(), Char(0)) - result.begin());
    return result;
}

// Keeps the count the library is told within the pointer array: -1 gives 0, and any count above
// MRV_MAX_ARGS gives MRV_MAX_ARGS.
int clampCount(int count) {
    return std::clamp(count, 0, MRV_MAX_ARGS);
}

} // namespace

const TStrArgsA& MRV_StrArgsA(const std::string& a1, const std::string& a2, const std::string& a3,
                              const std::string& a4, const std::string& a5, const std::string& a6,
                              const std::string& a7, const std::string& a8, const std::string& a9) {
    // Replaces every slot at once, so no text from an earlier set survives.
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

// With no arguments, the library gets a null array and a count of 0.
std::string MRV_LngStr(const std::string& section, const std::string& key) {
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetString(section.c_str(), key.c_str(), nullptr, 0, buffer, size);
    });
}

std::string MRV_LngStr(const std::string& section, const std::string& key,
                       const std::string& argument) {
    // Goes through the shared narrow set with a count of 1, so only the first slot is read. Any
    // set built earlier by MRV_StrArgsA is replaced.
    return MRV_LngStr(section, key, MRV_StrArgsA(argument), 1);
}

std::string MRV_LngStr(const std::string& section, const std::string& key, const TStrArgsA& args,
                       int count) {
    // Built before the lambda and captured by reference, so it outlives the library call.
    const auto pointers = pointersOf<char>(args);
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetString(section.c_str(), key.c_str(), pointers.data(), clampCount(count), buffer,
                      size);
    });
}

// The same lookup with char16_t text and a char16_t buffer.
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

// The same lookup with `shell` passed first; the overloads below mirror those above in this way.
std::string MRV_LngStr_2(int shell, const std::string& section, const std::string& key) {
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetString_2(shell, section.c_str(), key.c_str(), nullptr, 0, buffer, size);
    });
}

std::string MRV_LngStr_2(int shell, const std::string& section, const std::string& key,
                         const std::string& argument) {
    return MRV_LngStr_2(shell, section, key, MRV_StrArgsA(argument), 1);
}

std::string MRV_LngStr_2(int shell, const std::string& section, const std::string& key,
                         const TStrArgsA& args, int count) {
    const auto pointers = pointersOf<char>(args);
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetString_2(shell, section.c_str(), key.c_str(), pointers.data(), clampCount(count),
                        buffer, size);
    });
}

std::u16string MRV_LngStrW_2(int shell, const std::string& section, const std::string& key) {
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringW_2(shell, section.c_str(), key.c_str(), nullptr, 0, buffer, size);
    });
}

std::u16string MRV_LngStrW_2(int shell, const std::string& section, const std::string& key,
                             const std::u16string& argument) {
    return MRV_LngStrW_2(shell, section, key, MRV_StrArgsW(argument), 1);
}

std::u16string MRV_LngStrW_2(int shell, const std::string& section, const std::string& key,
                             const TStrArgsW& args, int count) {
    const auto pointers = pointersOf<char16_t>(args);
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringW_2(shell, section.c_str(), key.c_str(), pointers.data(), clampCount(count),
                         buffer, size);
    });
}

// Looks up by resource id instead of by section and key; arguments work as above.
std::string MRV_LngStr(int resId) {
    return lookupInto<char>(
        [&](char* buffer, int size) { MRV_GetStringRes(resId, nullptr, 0, buffer, size); });
}

std::string MRV_LngStr(int resId, const std::string& argument) {
    return MRV_LngStr(resId, MRV_StrArgsA(argument), 1);
}

std::string MRV_LngStr(int resId, const TStrArgsA& args, int count) {
    const auto pointers = pointersOf<char>(args);
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetStringRes(resId, pointers.data(), clampCount(count), buffer, size);
    });
}

std::u16string MRV_LngStrW(int resId) {
    return lookupInto<char16_t>(
        [&](char16_t* buffer, int size) { MRV_GetStringResW(resId, nullptr, 0, buffer, size); });
}

std::u16string MRV_LngStrW(int resId, const std::u16string& argument) {
    return MRV_LngStrW(resId, MRV_StrArgsW(argument), 1);
}

std::u16string MRV_LngStrW(int resId, const TStrArgsW& args, int count) {
    const auto pointers = pointersOf<char16_t>(args);
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringResW(resId, pointers.data(), clampCount(count), buffer, size);
    });
}

std::string MRV_LngStr_2(int shell, int resId) {
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetStringRes_2(shell, resId, nullptr, 0, buffer, size);
    });
}

std::string MRV_LngStr_2(int shell, int resId, const std::string& argument) {
    return MRV_LngStr_2(shell, resId, MRV_StrArgsA(argument), 1);
}

std::string MRV_LngStr_2(int shell, int resId, const TStrArgsA& args, int count) {
    const auto pointers = pointersOf<char>(args);
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetStringRes_2(shell, resId, pointers.data(), clampCount(count), buffer, size);
    });
}

std::u16string MRV_LngStrW_2(int shell, int resId) {
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringResW_2(shell, resId, nullptr, 0, buffer, size);
    });
}

std::u16string MRV_LngStrW_2(int shell, int resId, const std::u16string& argument) {
    return MRV_LngStrW_2(shell, resId, MRV_StrArgsW(argument), 1);
}

std::u16string MRV_LngStrW_2(int shell, int resId, const TStrArgsW& args, int count) {
    const auto pointers = pointersOf<char16_t>(args);
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetStringResW_2(shell, resId, pointers.data(), clampCount(count), buffer, size);
    });
}

namespace {

std::string trimmed(const std::string& text) {
    // Every byte up to space, which covers control characters, counts as blank, and so does DEL.
    // The unsigned cast keeps bytes from 0x80 up as text, so "\t Main \r" trims to "Main".
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7F'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In an all-blank text `first` is the end and `last` the beginning, hence the check that gives
    // "".
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

std::string MRV_GetSectionName2(int section) {
    return trimmed(lookupInto<char>(
        [&](char* buffer, int size) { MRV_GetSectionName(section, buffer, size); }));
}

std::string MRV_GetValueName2(int section, int value) {
    return trimmed(lookupInto<char>(
        [&](char* buffer, int size) { MRV_GetValueName(section, value, buffer, size); }));
}

// Values are returned untrimmed, unlike section and value names, so their leading and trailing
// blanks survive.
std::string MRV_GetValue2(int section, int value) {
    return lookupInto<char>(
        [&](char* buffer, int size) { MRV_GetValue(section, value, buffer, size); });
}

std::u16string MRV_GetValueW2(int section, int value) {
    return lookupInto<char16_t>(
        [&](char16_t* buffer, int size) { MRV_GetValueW(section, value, buffer, size); });
}

// Asks the library for item `index` under `section` and `key`, with the same buffer handling as
// the lookups above.
std::string MRV_GetListItem2(const std::string& section, const std::string& key, int index) {
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetListItem(section.c_str(), key.c_str(), index, buffer, size);
    });
}

std::u16string MRV_GetListItemW2(const std::string& section, const std::string& key, int index) {
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetListItemW(section.c_str(), key.c_str(), index, buffer, size);
    });
}

std::string MRV_GetListItem2(int shell, const std::string& section, const std::string& key,
                             int index) {
    return lookupInto<char>([&](char* buffer, int size) {
        MRV_GetListItem_2(shell, section.c_str(), key.c_str(), index, buffer, size);
    });
}

std::u16string MRV_GetListItemW2(int shell, const std::string& section, const std::string& key,
                                 int index) {
    return lookupInto<char16_t>([&](char16_t* buffer, int size) {
        MRV_GetListItemW_2(shell, section.c_str(), key.c_str(), index, buffer, size);
    });
}

// Empties both shared sets, so references returned earlier by MRV_StrArgsA or MRV_StrArgsW now see
// empty texts.
void MRV_ClearArgs() {
    argsA = {};
    argsW = {};
}
