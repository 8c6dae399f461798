// Shell services: the modal message box and opening a document or address with its viewer.
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_types.h"

namespace win {

// Buttons (low four bits of the flags).
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_RETRYCANCEL = 0x05;
// Icons (bits 4 to 7).
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;

// Results: the button pressed. Closing the box without a button answers the cancelling one.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Show commands accepted by ShellExecuteA (the viewer decides how it shows itself).
constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;

// Shows a modal message box and answers the button pressed. `window` is the owner (a QWidget
// turned into a handle by the caller) or null for the active window. Texts are UTF-8. Without a
// QApplication the text goes to the error output and the answer is that of a closed box.
int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT flags);
int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT flags);

// Only the "open" verb (or a null verb, which means it): opens `file` (a path, or an address
// with a scheme such as https:) with the desktop's viewer. Parameters are not passed on.
// Answers a value above 32 on success, SE_ERR_NOASSOC when the desktop cannot open it,
// SE_ERR_FNF for a path that does not exist and SE_ERR_ACCESSDENIED for any other verb.
constexpr ULONG_PTR SE_ERR_FNF = 2;
constexpr ULONG_PTR SE_ERR_ACCESSDENIED = 5;
constexpr ULONG_PTR SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

} // namespace win
