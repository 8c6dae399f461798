// The program entry: start-up, then the program's forms in their fixed order, the current
// language applied to all of them, and the message loop.
#include "appcommons/appcommons.h"
#include "appcommons/guimarvane.h"
#include "appcommons/messageboxes.h"
#include "editor/language_window.h"
#include "editor/main_window.h"
#include "editor/settings.h"
#include "editor/startup.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(MyApp()->Title));

    TStartupHooks hooks = ProgramStartupHooks(MyApp()->GetDirectory());
    hooks.ChooseLanguage = [] {
        LangWnd2 = new TLangWnd2();
        MRV_UpdateMe(static_cast<QObject*>(LangWnd2));
        LangWnd2->exec();
        delete LangWnd2;
        LangWnd2 = nullptr;
    };
    // A program that could not start must not report success.
    if (!ProgramStartup(hooks)) return EXIT_FAILURE;

    try {
        std::unique_ptr<TMainWnd> mainWnd = std::make_unique<TMainWnd>();
        MainWnd = mainWnd.get();
        MainWnd->SetSettingsPath(hooks.SettingsPath);
        std::unique_ptr<TLangWnd2> langWnd = std::make_unique<TLangWnd2>(MainWnd);
        LangWnd2 = langWnd.get();
        MainWnd->ShowLanguageDialog = [] { return LangWnd2->exec() == QDialog::Accepted; };

        MRV_UpdateAll();
        MainWnd->showMaximized();
        const int result = QApplication::exec();
        LangWnd2 = nullptr;
        MainWnd = nullptr;
        return result;
    } catch (const std::exception& error) {
        ErrorMsg(error.what());
    } catch (...) {
        ErrorMsg("");
    }
    return EXIT_FAILURE;
}
