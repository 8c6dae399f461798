/*
 * Win32 module, path and clock calls run on POSIX here: module handles are dlopen handles,
 * procedure lookup is dlsym, and module names come from the dynamic linker's link map or
 * /proc/self/exe. Text results follow the Win32 truncate-and-terminate rule through copyCut. The
 * platform helpers return the program path, its directory and a temp directory that always ends in
 * a slash.
 */
#include "platform/kernel.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace win {

HMODULE LoadLibraryA(LPCSTR path) {
    if (path == nullptr || *path == '\0') return nullptr;
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at first
    // call.
    return static_cast<HMODULE>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr) return FALSE;
    return dlclose(module) == 0 ? TRUE : FALSE;
}

namespace {

// Copies a text the Win32 way: cut to size - 1 and terminated.
DWORD copyCut(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    // "abcdef" into size 4 writes "abc" plus terminator and returns 4, the full size, signalling
    // truncation; into size 10 it writes all six and returns 6.
    const DWORD n = text.size() < size ? static_cast<DWORD>(text.size()) : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return text.size() < size ? n : size;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module != nullptr) {
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return 0;
        return copyCut(map->l_name, buffer, size);
    }
    // A null module names the running program itself.
    return copyCut(platform::programPath(), buffer, size);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    const std::string dir = platform::tempDirectory();
    // Too small a buffer returns the size needed including the terminator, e.g. 6 for "/tmp/";
    // success returns the length without it.
    if (buffer == nullptr || size <= dir.size()) return static_cast<DWORD>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<DWORD>(dir.size());
}

void GetLocalTime(SYSTEMTIME* time) {
    if (time == nullptr) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared static one.
    localtime_r(&seconds, &local);
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(millis);
}

} // namespace win

namespace platform {

std::string programPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink does not terminate the buffer, so the returned length bounds the string; a failure
    // gives an empty path.
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string programDirectory() {
    const std::string path = programPath();
    const size_t slash = path.rfind('/');
    // The directory keeps its trailing slash, e.g. "/opt/app/run" gives "/opt/app/"; a path with
    // no slash gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string tempDirectory() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = (env != nullptr && *env != '\0') ? env : "/tmp";
    // dir is never empty here, because an empty TMPDIR falls back to "/tmp", so back() is valid.
    if (dir.back() != '/') dir += '/';
    return dir;
}

} // namespace platform
