/*
 * Creates one offscreen QApplication on first call, keeping any QT_QPA_PLATFORM already set, and
 * returns it afterwards.
 */
#include "test_app.h"

#include <cstdlib>

QApplication& testApp() {
    static int argc = 1;
    static char name[] = "appcommons_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}
