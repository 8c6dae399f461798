/*
 * Every box is shown through MsgBox, which puts the arrow cursor over any busy cursor, shows a
 * modal box captioned with the application title, and then restores the cursor. The four helpers
 * choose only the icon, and for ConfirmMsg the Yes and No buttons.
 */
#include "appcommons/messageboxes.h"

#include "appcommons/appcommons.h"

#include <QCursor>
#include <QGuiApplication>

int MsgBox(const std::string& text, unsigned flags) {
    // The arrow while the box is up, whatever busy cursor the caller had set.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const int button = win::MessageBoxA(nullptr, text.c_str(), MyApp()->Title.c_str(), flags);
    QGuiApplication::restoreOverrideCursor();
    return button;
}

void ErrorMsg(const std::string& text) {
    MsgBox(text, win::MB_ICONERROR);
}

void WarnMsg(const std::string& text) {
    MsgBox(text, win::MB_ICONWARNING);
}

void NotifyMsg(const std::string& text) {
    MsgBox(text, win::MB_ICONINFORMATION);
}

bool ConfirmMsg(const std::string& text) {
    return MsgBox(text, win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}
