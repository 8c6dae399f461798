// The program's five GUI languages, registered from the embedded language resources in the order
// start-up registers them (Italian first). Shared by the tests of the language library and of the
// editor's windows.
#pragma once

#include "appcommons/languages.h"

inline void registerEmbeddedGuiLanguages() {
    GUILanguages()->Clear();
    LoadEmbeddedGUILang(LANG_IT, 10004);
    LoadEmbeddedGUILang(LANG_EN, 10003);
    LoadEmbeddedGUILang(LANG_DE, 10005);
    LoadEmbeddedGUILang(LANG_PL, 10002);
    LoadEmbeddedGUILang(LANG_FI, 10006);
}
