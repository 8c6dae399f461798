/*
 * Runs start-up as one fixed sequence over the hooks, so a test can swap every window and library
 * binding. A SplashGuard shows the splash on entry and frees it once, before any error text and on
 * every return. The language library and GUI languages come first so later messages can be looked
 * up; then the stored language is loaded or the user asked, then the system libraries, the full
 * settings and the script fonts. Every failure returns false through SplashGuard::Fail;
 * ProgramStartupHooks fills in the real bindings.
 */
#include "editor/startup.h"

#include "appcommons/folvaneer.h"
#include "appcommons/guimarvane.h"
#include "appcommons/languages.h"
#include "appcommons/messageboxes.h"
#include "appcommons/vavazedadalib.h"
#include "appcommons/wexmoor.h"
#include "appcommons/zolvex.h"
#include "editor/language_window.h"
#include "editor/settings.h"
#include "model/data.h"

#include <QApplication>

#include <iostream>

TLangWnd2* LangWnd2 = nullptr;

const std::array<const char*, 11> ScriptFontFiles = {
    "dejavu-sans.xml",      "dejavu-sans-condensed.xml",
    "dejavu-serif.xml",     "dejavu-serif-condensed.xml",
    "dejavu-sans-mono.xml", "liberation-sans.xml",
    "liberation-mono.xml",  "free-sans.xml",
    "free-serif.xml",       "free-mono.xml",
    "liberation-serif.xml"};

namespace {

// Frees the splash window on every way out of start-up, and before any message: a message
// under the splash would leave the program looking hung.
class SplashGuard {
public:
    // hooks_ is a reference, so the hooks must outlive the guard, as ProgramStartup's parameter
    // does.
    explicit SplashGuard(const TStartupHooks& hooks) : hooks_(hooks) {
        if (hooks_.ShowSplash) hooks_.ShowSplash();
    }
    ~SplashGuard() { Free(); }
    SplashGuard(const SplashGuard&) = delete;
    SplashGuard& operator=(const SplashGuard&) = delete;

    void Free() {
        // freed_ is set even with no FreeSplash hook, so the destructor after a Fail frees nothing
        // twice.
        if (!freed_ && hooks_.FreeSplash) hooks_.FreeSplash();
        freed_ = true;
    }
    // Start-up cannot go on: the splash goes, then `text` is shown.
    bool Fail(const std::string& text) {
        Free();
        // ShowError is called without a check; ProgramStartupHooks always sets it.
        hooks_.ShowError(text);
        return false;
    }

private:
    const TStartupHooks& hooks_;
    bool freed_ = false;
};

void RegisterGuiLanguages() {
    // Only Italian is loaded here; the other four languages are only registered.
    LoadEmbeddedGUILang(LANG_IT, 10004);
    if (TLanguageRecord* base = GUILanguages()->FindByCode(LANG_IT)) base->Load();
    LoadEmbeddedGUILang(LANG_EN, 10003);
    LoadEmbeddedGUILang(LANG_DE, 10005);
    LoadEmbeddedGUILang(LANG_PL, 10002);
    LoadEmbeddedGUILang(LANG_FI, 10006);
}

} // namespace

TStartupHooks ProgramStartupHooks(const std::string& programDirectory) {
    TStartupHooks hooks;
    hooks.ProgramDirectory = programDirectory;
    hooks.SettingsPath = SettingsFilePath(programDirectory);
    hooks.ShowError = [](const std::string& text) {
        std::cerr << text << '\n';
        // Without a screen nobody could close the box, and start-up would never end.
        const QString platform = QGuiApplication::platformName();
        if (platform != "offscreen" && platform != "minimal") ErrorMsg(text);
    };
    hooks.BindLanguageLibrary = [](const std::string& path) { InitGuiMarvane(path); };
    hooks.BindLibrary = [](const std::string& fileName, const std::string& path) {
        // Each comparison is independent; a file name matching none of the four binds nothing and
        // raises nothing.
        if (fileName == WexmoorFileName) InitWexmoor(path);
        if (fileName == FolvaneFileName) InitFolvaneer(path);
        if (fileName == ZolvexFileName) InitZolvex(path);
        if (fileName == VavazedadaFileName) InitVavazedadaLib(path);
    };
    return hooks;
}

void ChooseLanguageAtStartup() {
    // exec blocks until the dialog closes, so the global is non-null only for that time.
    LangWnd2 = new TLangWnd2();
    // Modal to no window rather than to the application, so that the splash it comes up above
    // stays clickable; there is no other window yet.
    LangWnd2->setWindowModality(Qt::WindowModal);
    MRV_UpdateMe(static_cast<QObject*>(LangWnd2));
    LangWnd2->exec();
    delete LangWnd2;
    LangWnd2 = nullptr;
}

bool ProgramStartup(const TStartupHooks& hooks) {
    SplashGuard splash(hooks);
    const std::string& directory = hooks.ProgramDirectory;
    try {
        // A failure here is reported in fixed English text, since no language texts are registered
        // yet.
        hooks.BindLanguageLibrary(directory + MarvaneFileName);
    } catch (const std::exception&) {
        return splash.Fail(std::string("Cannot load ") + MarvaneFileName +
                           " or its version is other than required. The application will "
                           "terminate. Reinstallation may fix the problem.");
    }
    MRV_SetAppObject(QCoreApplication::instance());
    // The language texts are resources of the program itself.
    MRV_SetResourceModule(reinterpret_cast<win::HINSTANCE>(QCoreApplication::instance()));
    RegisterGuiLanguages();

    TLocalSettings* settings = GetLocalSettings();
    ReadLanguageSetting(*settings, hooks.SettingsPath);
    // FindByCode gives null for -1 and for any unregistered code, so both lead to the chooser with
    // Language reset to -1.
    if (TLanguageRecord* language = GUILanguages()->FindByCode(settings->Language)) {
        language->Load();
    } else {
        settings->Language = -1;
        if (hooks.ChooseLanguage) hooks.ChooseLanguage();
    }
    // Reading all settings below must not take back the language chosen here.
    const std::int32_t chosenLanguage = settings->Language;

    // Bound in this order, the first failure ends start-up; its message is looked up by section
    // INIT and key ErrorCantLoadLibrary, now that a language is loaded.
    for (const std::string fileName : {WexmoorFileName, FolvaneFileName, ZolvexFileName}) {
        try {
            hooks.BindLibrary(fileName, directory + fileName);
        } catch (const std::exception&) {
            return splash.Fail(MRV_LngStr("INIT", "ErrorCantLoadLibrary", fileName));
        }
    }
    try {
        // This library has its own message in fixed text rather than one looked up.
        hooks.BindLibrary(VavazedadaFileName, directory + VavazedadaFileName);
    } catch (const std::exception&) {
        return splash.Fail(std::string("Nie można zainicjować ") + VavazedadaFileName);
    }

    try {
        settings->LoadFromFile(hooks.SettingsPath);
        // LoadFromFile reads Language again; restoring it keeps a choice made in the dialog, which
        // the file may not hold yet.
        settings->Language = chosenLanguage;

        TFontCatalogue* catalogue = GetFontCatalogue();
        for (const char* fileName : ScriptFontFiles)
            catalogue->LoadFromFile(directory + "Fonts/" + fileName);
        if (!catalogue->MakeLastFaceDefault()) {
            return splash.Fail("No script font could be loaded from " + directory + "Fonts/.");
        }
        catalogue->RegisterFontFiles();
    } catch (const std::exception& error) {
        return splash.Fail(error.what());
    }
    return true;
}
