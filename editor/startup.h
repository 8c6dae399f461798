// The program's start-up: the language library and the GUI languages, the choice of the GUI
// language, the libraries of the system, the settings and the script fonts, in that order. The
// windows it shows and the way it binds libraries are hooks, so that a test can replace them.
#pragma once

#include <array>
#include <functional>
#include <string>

class TLangWnd2;

// The language dialog while it exists: during start-up when no language is stored, then the one
// the main window uses.
extern TLangWnd2* LangWnd2;

// The script-font files of the product in the order they are loaded; the last one's face is the
// default face.
extern const std::array<const char*, 11> ScriptFontFiles;

struct TStartupHooks {
    // The program directory, ending with '/'.
    std::string ProgramDirectory;
    // Where "lettora.ini" is read from.
    std::string SettingsPath;
    // The splash window, shown first and freed when start-up ends, whatever the outcome.
    std::function<void()> ShowSplash;
    std::function<void()> FreeSplash;
    // The modal language dialog, shown when no registered language is stored.
    std::function<void()> ChooseLanguage;
    std::function<void(const std::string&)> ShowError;
    // Binds the language library at a path.
    std::function<void(const std::string& path)> BindLanguageLibrary;
    // Binds one of the system's libraries (its file name, its path).
    std::function<void(const std::string& fileName, const std::string& path)> BindLibrary;
};

// The hooks of the running program for `programDirectory`: the real bindings and message boxes,
// no splash and no language dialog (the caller adds the windows it has).
TStartupHooks ProgramStartupHooks(const std::string& programDirectory);

// The language dialog of a first start, shown modally over the splash while start-up waits:
// the program's `ChooseLanguage`.
void ChooseLanguageAtStartup();

// Runs start-up. False, after the reason has been shown, when the program cannot go on.
bool ProgramStartup(const TStartupHooks& hooks);
