// The program entry: start-up, then the program's eight forms in their fixed order, the current
// language applied to all of them, and the message loop.
#include "appcommons/appcommons.h"
#include "appcommons/guimarvane.h"
#include "appcommons/messageboxes.h"
#include "editor/about_window.h"
#include "editor/language_window.h"
#include "editor/layout_view.h"
#include "editor/licence_window.h"
#include "editor/main_window.h"
#include "editor/preview_progress_window.h"
#include "editor/print_engine.h"
#include "editor/print_preview_window.h"
#include "editor/splash_window.h"
#include "editor/startup.h"
#include "editor/update_window.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(MyApp()->Title));

    // The start-up hooks come from the program folder; the splash and language steps are added
    // here, where those forms are known.
    TStartupHooks hooks = ProgramStartupHooks(MyApp()->GetDirectory());
    hooks.ShowSplash = [] {
        // This first splash is a separate object; SplashWnd is later pointed at a second splash
        // built with the other forms.
        SplashWnd = new TSplashWnd();
        SplashWnd->show();
        // Lets the splash paint before start-up work holds the event loop.
        QCoreApplication::processEvents();
    };
    // A click may have closed and freed it already, which clears the variable.
    hooks.FreeSplash = [] { delete SplashWnd; };
    hooks.ChooseLanguage = ChooseLanguageAtStartup;
    // A program that could not start must not report success.
    if (!ProgramStartup(hooks)) return EXIT_FAILURE;

    // Building and wiring the forms may throw; any exception ends in an error box and a failure
    // exit code.
    try {
        // Each form lives in a unique_ptr scoped to this block and is destroyed when main leaves
        // it; the global pointers are cleared first, so none points at a freed form.
        auto mainWnd = std::make_unique<TMainWnd>();
        MainWnd = mainWnd.get();
        auto aboutWnd = std::make_unique<TAboutWnd>();
        auto updateWnd = std::make_unique<TUpdateWnd>();
        auto printPreviewWnd = std::make_unique<TPrintPreviewWnd>();
        auto previewProgressWnd = std::make_unique<TPreviewProgressWnd>();
        auto langWnd = std::make_unique<TLangWnd2>();
        LangWnd2 = langWnd.get();
        auto splashWnd = std::make_unique<TSplashWnd>();
        SplashWnd = splashWnd.get();
        auto licenceWnd = std::make_unique<TLicenceWnd>();

        MainWnd->SetSettingsPath(hooks.SettingsPath);
        // The main window owns the view from here; it creates the layout box at once if a project
        // exists.
        auto layoutView = std::make_unique<TMainWndLayoutView>(*MainWnd);
        layoutView->SetModified = [] { MainWnd->MarkModified(); };
        MainWnd->SetLayoutView(std::move(layoutView));
        Printing::SetProgramWindows(printPreviewWnd.get(), previewProgressWnd.get());
        MainWnd->SetPrintJobs(std::make_unique<TPrintEngineJobs>());
        // These callbacks hold raw pointers to forms owned by this block; they stay valid only
        // while the event loop runs.
        MainWnd->ShowLanguageDialog = [] { return LangWnd2->exec() == QDialog::Accepted; };
        MainWnd->ShowAbout = [about = aboutWnd.get()] { about->exec(); };
        MainWnd->UpdateCheck = [update = updateWnd.get()] {
            if (update->Check()) update->exec();
        };

        MRV_UpdateAll();
        MainWnd->showMaximized();
        const int result = QApplication::exec();
        // Detaches the preview windows before they are destroyed at the end of the block.
        Printing::SetProgramWindows(nullptr, nullptr);
        SplashWnd = nullptr;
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
