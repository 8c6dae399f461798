#include "platform/shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace win {

namespace {

QMessageBox::Icon iconOf(UINT flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons of a flag set with their results, in the order Windows shows them.
std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(UINT flags) {
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

int showBox(HWND window, const QString& text, const QString& caption, UINT flags) {
    const auto buttons = buttonsOf(flags);
    // Closing the box answers what Windows answers: Cancel when there is one, else the only
    // button (OK), else No.
    int closed = buttons.size() == 1 ? buttons.front().second : IDNO;
    for (const auto& [button, id] : buttons)
        if (id == IDCANCEL) closed = IDCANCEL;
    // Without an application object there is no box to show (a failure before start-up made
    // one): the message goes to the error output and the box counts as closed.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return closed;
    }
    QWidget* owner =
        window != nullptr ? reinterpret_cast<QWidget*>(window) : QApplication::activeWindow();
    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, owner);
    QMessageBox::StandardButtons set;
    for (const auto& [button, id] : buttons)
        set |= button;
    box.setStandardButtons(set);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, id] : buttons)
        if (clicked != nullptr && clicked == box.button(button)) return id;
    return closed;
}

} // namespace

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT flags) {
    return showBox(window, QString::fromUtf8(text != nullptr ? text : ""),
                   QString::fromUtf8(caption != nullptr ? caption : ""), flags);
}

int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT flags) {
    return showBox(window, QString::fromUtf16(text != nullptr ? text : u""),
                   QString::fromUtf16(caption != nullptr ? caption : u""), flags);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
    auto result = [](ULONG_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    if (verb != nullptr && std::strcmp(verb, "open") != 0) return result(SE_ERR_ACCESSDENIED);
    if (file == nullptr || *file == '\0') return result(SE_ERR_FNF);
    const QString target = QString::fromUtf8(file);
    QUrl url(target, QUrl::StrictMode);
    // Only a text with a scheme of two or more letters is an address; everything else, also
    // "C:..."-like names, is a path, relative to `directory` when one is given.
    if (!url.isValid() || url.scheme().size() < 2) {
        QString path = target;
        if (QFileInfo(path).isRelative() && directory != nullptr && *directory != '\0')
            path = QString::fromUtf8(directory) + '/' + path;
        if (!QFileInfo::exists(path)) return result(SE_ERR_FNF);
        url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    }
    return result(QDesktopServices::openUrl(url) ? 42 : SE_ERR_NOASSOC);
}

} // namespace win
