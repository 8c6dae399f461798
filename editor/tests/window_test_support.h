// What the tests of the editor's small windows share: one offscreen application, the language
// library bound with the program's five GUI languages registered as start-up registers them,
// and a watcher that answers message boxes.
#pragma once

#include "appcommons/guimarvane.h"
#include "appcommons/languages.h"
#include "appcommons/tests/embedded_gui_languages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline QApplication& windowTestApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "editor_tests";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return *new QApplication(argc, argv);
}

// Binds the language library once and registers the GUI languages in the program's order
// (Italian first); English is made current.
inline void registerGuiLanguages() {
    QApplication& app = windowTestApp();
    if (GuiMarvaneModule == nullptr) {
        InitGuiMarvane(std::string(LETTORA_APP_DIR) + MarvaneFileName);
        MRV_SetAppObject(&app);
        MRV_SetResourceModule(reinterpret_cast<win::HINSTANCE>(&app));
    }
    registerEmbeddedGuiLanguages();
    GUILanguages()->FindByCode(LANG_EN)->Load();
}

// Records the text of every message box that opens while it lives and presses its first button,
// or the button `answer` names where it is set. A box without that button fails the test and is
// closed, so that the test goes on instead of waiting for a press that never comes.
class MessageBoxWatcher {
public:
    MessageBoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            texts.append(box->text());
            QAbstractButton* button =
                answer == QMessageBox::NoButton
                    ? (box->buttons().isEmpty() ? nullptr : box->buttons().first())
                    : box->button(answer);
            if (button != nullptr) {
                button->click();
                return;
            }
            ADD_FAILURE() << "The message box \"" << box->text().toStdString()
                          << "\" lacks the button the test answers with";
            box->done(QMessageBox::NoButton);
        });
        timer_.start();
    }

    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QStringList texts;

private:
    QTimer timer_;
};
