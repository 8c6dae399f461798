// Kernel services: libraries loaded by path, the program's own location, temporary files and
// the local clock.
#pragma once

#include "platform/win_types.h"

#include <string>

namespace win {

// Loads a shared library by full path; null when it cannot be loaded.
HMODULE LoadLibraryA(LPCSTR path);
// The address of an exported name; null when the library lacks it or the handle is null.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// With a null module, the path of the running program. Copies at most size - 1 characters and
// terminates; answers the number of characters copied (size when the path was cut).
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// The temporary directory ($TMPDIR, else /tmp/) with a trailing '/'. Answers the length without
// the terminator, or the size needed (with it) when the buffer is too small.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

} // namespace win

namespace platform {

// Full path of the running program.
std::string programPath();
// Directory of the running program, ending with '/'.
std::string programDirectory();
// Temporary directory ending with '/'.
std::string tempDirectory();

} // namespace platform
