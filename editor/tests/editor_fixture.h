// A main window over the small test catalogue, shown offscreen, with the dialogs and message
// boxes replaced by answers the test sets.
#pragma once

#include "editor/inscription_editor.h"
#include "editor/main_window.h"
#include "model/data.h"
#include "platform/codepage.h"
#include "test_catalogue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline QApplication& EditorTestApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "editor_tests";
    static char* argv[] = {name, nullptr};
    // Gone when the tests are done, before the process's static objects: the process-wide
    // printer leaves with the application object and needs the drawing tables to do so.
    struct Environment : ::testing::Environment {
        void TearDown() override { delete app; }
        QApplication* app = nullptr;
    };
    static Environment* environment = [] {
        auto* created = new Environment;
        created->app = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(created);
        return created;
    }();
    return *environment->app;
}

// A key pressed and released on `widget`, as the window system delivers it: shortcut overrides
// first, then the key to the widget.
inline void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
    override.ignore();
    QApplication::sendEvent(widget, &override);
    if (!override.isAccepted()) {
        // The window's shortcut map gets the key.
        QKeyEvent shortcut(QEvent::KeyPress, key, modifiers, text);
        const QKeySequence sequence(QKeyCombination(modifiers, Qt::Key(key)));
        for (QAction* action : widget->window()->actions())
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut() == sequence) {
                action->trigger();
                QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
                QApplication::sendEvent(widget, &release);
                return;
            }
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

inline void SendText(QWidget* widget, const char* text) {
    for (const QChar c : QString::fromUtf8(text))
        SendKey(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// `text` in the system code page, letter after letter, without the letters it cannot hold whole.
inline std::string CodePageBytes(const QString& text) {
    std::string bytes;
    for (CodePageLetterReader reader(text); !reader.AtEnd();)
        bytes += reader.Next().bytes;
    return bytes;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EditorTestApp();
        platform::setCodePageForTesting(1252);
        test_catalogue::Install();
        wnd_ = std::make_unique<TMainWnd>();
        wnd_->ShowError = [this](const std::string& text) { errors_.push_back(text); };
        wnd_->AskSaveChanges = [this] { return saveAnswer_; };
        wnd_->AskSaveFileName = [this](const std::string&) {
            ++saveDialogs_;
            return saveName_;
        };
        wnd_->AskOpenFileName = [this] { return openName_; };
        wnd_->show();
        wnd_->activateWindow();
        QElapsedTimer waited;
        waited.start();
        while (!wnd_->isActiveWindow() && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(wnd_->isActiveWindow());
    }
    void TearDown() override {
        wnd_.reset();
        platform::setCodePageForTesting(0);
    }

    TScriptProject* Project() const { return wnd_->Project(); }
    TInscriptionEdit* Editor(int line) const { return wnd_->Editors()[std::size_t(line)]; }
    TTextLine* Line(int line) const { return Project()->Lines->ItemT(line); }
    void Focus(int line) {
        Editor(line)->setFocus();
        QApplication::processEvents();
    }
    void Type(int line, const char* text) {
        Focus(line);
        SendText(Editor(line), text);
    }
    void Key(int line, Qt::Key key) { SendKey(Editor(line), key); }
    // The action ids of the undo stack, oldest first.
    std::vector<int> UndoIds() const {
        std::vector<int> ids;
        for (int i = 0; i < Project()->UndoStack.getCount(); ++i)
            ids.push_back(Project()->UndoStack.getItem(i)->ActionId);
        return ids;
    }
    void ChooseFace(int index) {
        wnd_->CBFontFaces->setCurrentIndex(index);
        emit wnd_->CBFontFaces->activated(index);
    }
    void ChooseSize(const char* text) {
        const int index = wnd_->CBFontSizes->findText(text);
        ASSERT_GE(index, 0) << text;
        wnd_->CBFontSizes->setCurrentIndex(index);
        emit wnd_->CBFontSizes->activated(index);
    }
    std::vector<std::uint32_t> Sizes(int line) const {
        std::vector<std::uint32_t> sizes;
        for (int i = 0; i < Line(line)->Characters->GetCount(); ++i)
            sizes.push_back(Line(line)->Characters->ItemT(i)->Size.GetValue());
        return sizes;
    }

    std::unique_ptr<TMainWnd> wnd_;
    std::vector<std::string> errors_;
    int saveAnswer_ = 0;
    std::string saveName_;
    std::string openName_;
    int saveDialogs_ = 0;
};
