// The program's persistent settings: four keys of section SETTINGS in "lettora.ini".
#pragma once

#include "Kembrel/Commons/local_settings.h"

#include <cstdint>
#include <string>

class TLocalSettings : public kembrel::TLocalSettingsBase {
public:
    // Each key is read with the member's current value as its default.
    void ReadFromIni(vcl::TCustomIniFile& iniFile) override;
    void WriteToIni(vcl::TCustomIniFile& iniFile) override;

    bool AutoUpdateSearch = false;
    bool PrintCharacter = true;
    bool PrintSymmetryAxis = false;
    // A GUI language code; -1 (or a code no language is registered for): not chosen yet.
    std::int32_t Language = -1;
};

// The one instance, created on first use.
TLocalSettings* GetLocalSettings();

// Reads only `Language` from the file at `path`: -1 when the file or the key is missing; a file
// that cannot be read leaves it as it is.
void ReadLanguageSetting(TLocalSettings& settings, const std::string& path);

// Where "lettora.ini" lives: beside the program when `programDirectory` (ending with '/') is
// writable, otherwise in $XDG_CONFIG_HOME/lettora/ (default ~/.config/lettora/), which is
// created when missing.
std::string SettingsFilePath(const std::string& programDirectory);
