// Every message box of the program, with the program title as caption. Texts are UTF-8.
#pragma once

#include "platform/shell.h"

#include <string>

// Shows the box with `flags` (MB_ values) and answers the button pressed (IDYES, IDNO, ...).
int MsgBox(const std::string& text, unsigned flags);
void ErrorMsg(const std::string& text);
void WarnMsg(const std::string& text);
void NotifyMsg(const std::string& text);
// True only when the answer is Yes.
bool ConfirmMsg(const std::string& text);
