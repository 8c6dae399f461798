/*
 * Sets the program's identity strings on top of the base application, and MyApp hands out one
 * lazily built instance.
 */
#include "appcommons/appcommons.h"

TMyApplication::TMyApplication(const VersionResource* resource, std::string directory)
    : TMyApplicationBase(resource, std::move(directory)) {
    Title = "Lettora";
    VersionSign = "LTR310TSM4";
    ArchiveVersionSign = "LTR310TSM4";
    IniFile = "lettora.ini";
    DataFile = "lettora.dat";
    HelpFile = "lettora.chm";
    MyMail = "contact@lettora.example";
    MyWWW = "www.lettora.example";
}

TMyApplication* MyApp() {
    // A function-local static is built once, on the first call, and is never deleted.
    static TMyApplication* const instance = new TMyApplication();
    return instance;
}
