// The language library: its exports over one current language. What the program calls works
// fully; the operations nothing in the system calls answer their failure value (false, -1 for
// an index, 0 for a count, an empty text).

#include "appcommons/marvane_exports.h"
#include "outside/marvane/fallback_texts.h"
#include "outside/marvane/form_texts.h"
#include "outside/marvane/language_text.h"
#include "platform/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Declares every export named by MARVANE_EXPORTS with LETTORA_EXPORT and STDCALL, so each
// definition below, written without them, has a matching earlier declaration.
#define MARVANE_DECLARE_EXPORT(name, result, params) LETTORA_EXPORT result STDCALL name params;
MARVANE_EXPORTS(MARVANE_DECLARE_EXPORT)

namespace {

// Language files are small; anything larger is not one.
constexpr qint64 kMaxLanguageBytes = 16 * 1024 * 1024;

// A parsed language plus the HEAD values copied out for headers; fileName is the path the text was
// read from.
struct Shell {
    LanguageText text;
    QString symbol;
    QString name;
    std::string fileName; // empty for a resource
};

// The one process-wide language state. current stays empty until a load succeeds, and a failed
// load leaves the previous language in place.
struct State {
    void* application = nullptr;
    // readResource only checks that this is set; the bytes themselves come from Qt's resource
    // system.
    win::HINSTANCE resourceModule = nullptr;
    std::optional<Shell> current;
};

State& state() {
    static State s;
    return s;
}

// Only regular files are language files: a device may never end and reports no size, a pipe
// would make the open wait for a writer (hence opened without waiting; a regular file reads the
// same). At most the limit and one byte more are read, whatever size the file reports.
std::optional<QByteArray> readFile(const char* path) {
    platform::RegularFile file(path);
    if (!file.isOpen()) return std::nullopt;
    QByteArray data;
    // Asking for one byte past the limit tells a file of exactly 16 MiB, which is kept, from a
    // larger one, which is dropped.
    if (!file.read(data, kMaxLanguageBytes + 1) || data.size() > kMaxLanguageBytes)
        return std::nullopt;
    return data;
}

// Resources of the program's module live under ":/rcdata/<id>".
std::optional<QByteArray> readResource(int32_t resId) {
    // Ids of zero or below are rejected; id 7 reads ":/rcdata/7".
    if (state().resourceModule == nullptr || resId <= 0) return std::nullopt;
    QFile file(QStringLiteral(":/rcdata/%1").arg(resId));
    // The size is checked before readAll, so an oversized resource is never read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLanguageBytes) return std::nullopt;
    return file.readAll();
}

// An exception must not leave an export: the loaders answer their failure value instead.
template <typename Load> uint8_t failingSafely(Load load) {
    // Any exception, for example from allocation while parsing, becomes the failure value 0.
    try {
        return load();
    } catch (...) {
        return 0;
    }
}

// A language needs its [HEAD] section.
std::optional<Shell> shellOf(const std::optional<QByteArray>& bytes, const std::string& fileName) {
    if (!bytes) return std::nullopt;
    Shell shell{LanguageText::parse(*bytes), {}, {}, fileName};
    // Without a HEAD section the bytes are not accepted as a language, even if other sections
    // parse.
    if (shell.text.section(QStringLiteral("HEAD")) == nullptr) return std::nullopt;
    // A missing Symbol or Name leaves an empty text rather than failing the load.
    shell.symbol = shell.text.value("HEAD", "Symbol").value_or(QString());
    shell.name = shell.text.value("HEAD", "Name").value_or(QString());
    return shell;
}

template <typename Char, size_t N>
void copyCut(const Char* source, size_t length, Char (&target)[N]) {
    // Copies at most N - 1 units and zero-fills the rest, so the field always ends in a NUL and
    // keeps nothing from before. With N = 4 and six units, three are copied and one zero follows.
    const size_t n = std::min(length, N - 1);
    std::copy(source, source + n, target);
    std::fill(target + n, target + N, Char(0));
}

void fillHeader(const Shell& shell, TLangHeader* header) {
    if (header == nullptr) return;
    const QByteArray symbol = shell.symbol.toUtf8();
    copyCut(symbol.constData(), size_t(symbol.size()), header->Symbol);
    copyCut(reinterpret_cast<const char16_t*>(shell.name.utf16()), size_t(shell.name.size()),
            header->Name);
    copyCut(shell.fileName.data(), shell.fileName.size(), header->FileName);
}

uint8_t loadHeader(const std::optional<Shell>& shell, TLangHeader* header) {
    // A null header still yields 1 for a valid language, since fillHeader ignores it.
    if (!shell) return 0;
    fillHeader(*shell, header);
    return 1;
}

uint8_t makeCurrent(std::optional<Shell> shell) {
    if (!shell) return 0;
    // Only a successful load reaches this line and replaces the current language.
    state().current = std::move(shell);
    return 1;
}

// The text of a pair with its arguments: the current language's, else the built-in one, else "".
QString lookup(const char* section, const char* key, const std::vector<QString>& arguments) {
    const QString s = QString::fromUtf8(section != nullptr ? section : "");
    const QString k = QString::fromUtf8(key != nullptr ? key : "");
    std::optional<QString> text;
    // The current language is asked first and the built-in fallback only when it lacks the pair.
    // Arguments are applied to whichever text is found, including the empty one.
    if (state().current) text = state().current->text.value(s, k);
    if (!text) text = fallbackText(s, k);
    return substituteArguments(text.value_or(QString()), arguments);
}

template <typename Char> std::vector<QString> argumentsOf(const Char* const* args, int32_t count) {
    std::vector<QString> arguments;
    if (args == nullptr) return arguments;
    // The count is clamped to 0..9: a negative count gives no arguments and more than nine uses
    // the first nine. args must hold at least that many pointers, and a null one becomes an empty
    // text.
    for (int32_t i = 0; i < std::clamp(count, 0, 9); ++i) {
        if constexpr (sizeof(Char) == 1)
            arguments.push_back(QString::fromUtf8(args[i] != nullptr ? args[i] : ""));
        else
            arguments.push_back(QString::fromUtf16(args[i] != nullptr ? args[i] : u""));
    }
    return arguments;
}

// Writes at most size - 1 bytes and a NUL, never splitting a UTF-8 sequence.
void writeUtf8(const QString& text, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    const QByteArray bytes = text.toUtf8();
    size_t n = std::min(size_t(bytes.size()), size_t(size) - 1);
    // Only when the text is cut, n backs up while bytes[n], the first byte left out, is a UTF-8
    // continuation byte. For "é" (two bytes) and size 2, n goes from 1 to 0 and an empty text is
    // written.
    if (n < size_t(bytes.size()))
        while (n > 0 && (static_cast<unsigned char>(bytes[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

// Writes at most size - 1 units and a NUL, never splitting a surrogate pair.
void writeUtf16(const QString& text, char16_t* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    size_t n = std::min(size_t(text.size()), size_t(size) - 1);
    // If the last kept unit is a high surrogate whose low half was cut off, it is dropped too; a
    // single surrogate pair with size 2 gives n = 1, then 0.
    if (n > 0 && n < size_t(text.size()) && text[qsizetype(n - 1)].isHighSurrogate()) --n;
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
    buffer[n] = 0;
}

template <typename Char> void writeEmpty(Char* buffer, int32_t size) {
    // Only the first unit is set, which is enough for a reader that stops at the NUL.
    if (buffer != nullptr && size > 0) buffer[0] = 0;
}

} // namespace

void MRV_SetAppObject(void* app) {
    // Stored only; nothing in this file reads it back.
    state().application = app;
}

void MRV_SetResourceModule(win::HINSTANCE module) {
    // A null module makes every resource load fail in readResource.
    state().resourceModule = module;
}

uint8_t MRV_LoadShellHdr(const char* path, TLangHeader* header) {
    if (path == nullptr) return 0;
    // path is both read and kept as the header's FileName.
    return failingSafely([&] { return loadHeader(shellOf(readFile(path), path), header); });
}

uint8_t MRV_LoadShellHdrRes(int32_t resId, TLangHeader* header) {
    // A resource has no file name, so FileName comes out empty.
    return failingSafely([&] { return loadHeader(shellOf(readResource(resId), {}), header); });
}

uint8_t MRV_LoadShell(const char* path) {
    if (path == nullptr) return 0;
    // A failure here leaves the language already loaded as current.
    return failingSafely([&] { return makeCurrent(shellOf(readFile(path), path)); });
}

uint8_t MRV_LoadShellRes(int32_t resId) {
    return failingSafely([&] { return makeCurrent(shellOf(readResource(resId), {})); });
}

void MRV_GetLangHeader(TLangHeader* header) {
    if (header == nullptr) return;
    // Without a current language the header is zeroed in full, so no field holds old text.
    if (state().current)
        fillHeader(*state().current, header);
    else
        *header = TLangHeader{};
}

void MRV_UpdateMe(void* form) {
    // The form's hooks run even with no language loaded; only its texts are then left alone.
    applyLanguageToForm(static_cast<QObject*>(form),
                        state().current ? &state().current->text : nullptr);
}

void MRV_UpdateAll() {
    applyLanguageToAllForms(state().current ? &state().current->text : nullptr);
}

void MRV_GetString(const char* section, const char* key, const char* const* args, int32_t count,
                   char* buffer, int32_t size) {
    // Section, key and arguments are read as UTF-8; the result is cut at a character boundary to
    // fit size.
    writeUtf8(lookup(section, key, argumentsOf(args, count)), buffer, size);
}

void MRV_GetStringW(const char* section, const char* key, const char16_t* const* args,
                    int32_t count, char16_t* buffer, int32_t size) {
    // Section and key stay UTF-8 here; only the arguments and the result are UTF-16.
    writeUtf16(lookup(section, key, argumentsOf(args, count)), buffer, size);
}

// The one language is shell 0.
int32_t MRV_GetActiveShell() {
    return state().current ? 0 : -1;
}
uint8_t MRV_ActivateShell(int32_t shell) {
    // Succeeds only for shell 0 while a language is loaded, and changes nothing.
    return shell == 0 && state().current ? 1 : 0;
}
int32_t MRV_GetShellCount() {
    return state().current ? 1 : 0;
}

// Not called by anything in the system: failure values.
void MRV_SetStreamDecoder(void*) {}
uint8_t MRV_LoadShellHdrMem(const void*, uint32_t, TLangHeader*) {
    return 0;
}
uint8_t MRV_LoadShellMem(const void*, uint32_t) {
    return 0;
}
uint8_t MRV_LoadMultiPartShell(const char* const*, int32_t) {
    return 0;
}
uint8_t MRV_LoadMultiPartShellRes(const int32_t*, int32_t) {
    return 0;
}
uint8_t MRV_LoadMultiPartShellMem(const void* const*, const uint32_t*, int32_t) {
    return 0;
}
uint8_t MRV_SaveShell(const char*) {
    return 0;
}
uint8_t MRV_SaveShellMem(void**, uint32_t*) {
    return 0;
}
uint8_t MRV_SaveShell_2(int32_t, const char*) {
    return 0;
}
uint8_t MRV_SaveShellMem_2(int32_t, void**, uint32_t*) {
    return 0;
}
uint8_t MRV_BackupShell() {
    return 0;
}
uint8_t MRV_RestoreShell() {
    return 0;
}
uint8_t MRV_BackupShell_2(int32_t) {
    return 0;
}
uint8_t MRV_RestoreShell_2(int32_t) {
    return 0;
}
void MRV_UpdateMeRes(void*, int32_t) {}
// Even stubs that answer text clear the caller's buffer, so it reads as empty rather than keeping
// what it held.
void MRV_GetStringResW(int32_t, const char16_t* const*, int32_t, char16_t* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetStringRes(int32_t, const char* const*, int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
int32_t MRV_GetListItemCount(const char*, const char*) {
    return 0;
}
void MRV_GetListItemW(const char*, const char*, int32_t, char16_t* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetListItem(const char*, const char*, int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
int32_t MRV_GetListItemIndexW(const char*, const char*, const char16_t*) {
    return -1;
}
int32_t MRV_GetListItemIndex(const char*, const char*, const char*) {
    return -1;
}
void MRV_GetStringW_2(int32_t, const char*, const char*, const char16_t* const*, int32_t,
                      char16_t* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetString_2(int32_t, const char*, const char*, const char* const*, int32_t, char* buffer,
                     int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetStringResW_2(int32_t, int32_t, const char16_t* const*, int32_t, char16_t* buffer,
                         int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetStringRes_2(int32_t, int32_t, const char* const*, int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
int32_t MRV_GetListItemCount_2(int32_t, const char*, const char*) {
    return 0;
}
void MRV_GetListItemW_2(int32_t, const char*, const char*, int32_t, char16_t* buffer,
                        int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetListItem_2(int32_t, const char*, const char*, int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
int32_t MRV_GetListItemIndexW_2(int32_t, const char*, const char*, const char16_t*) {
    return -1;
}
int32_t MRV_GetListItemIndex_2(int32_t, const char*, const char*, const char*) {
    return -1;
}
void MRV_GetDefaultFileName(char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
int32_t MRV_GetAvailableShellsCount() {
    return 0;
}
uint8_t MRV_GetAvailableShellHdr_Indx(int32_t, TLangHeader*) {
    return 0;
}
uint8_t MRV_GetAvailableShellHdr_File(const char*, TLangHeader*) {
    return 0;
}
int32_t MRV_LoadAvailableShellsHdrs(const char*) {
    return 0;
}
uint8_t MRV_RestoreDefaultLngFile() {
    return 0;
}
uint8_t MRV_RestoreLngFile(const char*) {
    return 0;
}
// -1 is the no-index answer here, as for the other index functions.
int32_t MRV_CreateNewShell() {
    return -1;
}
uint8_t MRV_GetShellHdr(int32_t, TLangHeader*) {
    return 0;
}
uint8_t MRV_FreeShell(int32_t) {
    return 0;
}
// Leaves the current language loaded.
void MRV_FreeAllShells() {}
int32_t MRV_AddSection(const char*) {
    return -1;
}
uint8_t MRV_DeleteSection(int32_t) {
    return 0;
}
int32_t MRV_GetSectionCount() {
    return 0;
}
void MRV_GetSectionName(int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
uint8_t MRV_SetSectionName(int32_t, const char*) {
    return 0;
}
int32_t MRV_GetSectionIndex(const char*) {
    return -1;
}
uint8_t MRV_SetSectionIndex(int32_t, int32_t) {
    return 0;
}
// The adders and setters from here on change nothing; the loaded text is replaced only by a load.
int32_t MRV_AddValue(int32_t, const char*, const char16_t*) {
    return -1;
}
uint8_t MRV_DeleteValue(int32_t, int32_t) {
    return 0;
}
int32_t MRV_GetValueCount(int32_t) {
    return 0;
}
void MRV_GetValueName(int32_t, int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
uint8_t MRV_SetValueName(int32_t, int32_t, const char*) {
    return 0;
}
int32_t MRV_GetValueIndex(int32_t, const char*) {
    return -1;
}
uint8_t MRV_SetValueIndex(int32_t, int32_t, int32_t) {
    return 0;
}
void MRV_GetValue(int32_t, int32_t, char* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
void MRV_GetValueW(int32_t, int32_t, char16_t* buffer, int32_t size) {
    writeEmpty(buffer, size);
}
uint8_t MRV_SetValue(int32_t, int32_t, const char*) {
    return 0;
}
uint8_t MRV_SetValueW(int32_t, int32_t, const char16_t*) {
    return 0;
}
uint8_t MRV_SetValueFromRaw(int32_t, int32_t, const char*) {
    return 0;
}
uint8_t MRV_SetValueFromRawW(int32_t, int32_t, const char16_t*) {
    return 0;
}
