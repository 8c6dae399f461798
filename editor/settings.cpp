/*
 * Keeps four settings in section SETTINGS of an ini file. ReadFromIni and WriteToIni use the same
 * keys, so a written file reads back to the same values. GetLocalSettings hands out one
 * function-local static instance. ReadLanguageSetting lets start-up learn the language before the
 * full read, and SettingsFilePath picks where the file lives.
 */
#include "editor/settings.h"

#include "platform/vcl_ini_file.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {
const char* const Section = "SETTINGS";
const char* const IniFileName = "lettora.ini";
} // namespace

void TLocalSettings::ReadFromIni(vcl::TCustomIniFile& iniFile) {
    AutoUpdateSearch = iniFile.ReadBool(Section, "AutoUpdateSearch", AutoUpdateSearch);
    PrintCharacter = iniFile.ReadBool(Section, "PrintCharacter", PrintCharacter);
    PrintSymmetryAxis = iniFile.ReadBool(Section, "PrintSymmetryAxis", PrintSymmetryAxis);
    Language = iniFile.ReadInteger(Section, "Language", Language);
}

void TLocalSettings::WriteToIni(vcl::TCustomIniFile& iniFile) {
    iniFile.WriteBool(Section, "AutoUpdateSearch", AutoUpdateSearch);
    iniFile.WriteBool(Section, "PrintCharacter", PrintCharacter);
    iniFile.WriteBool(Section, "PrintSymmetryAxis", PrintSymmetryAxis);
    iniFile.WriteInteger(Section, "Language", Language);
}

TLocalSettings* GetLocalSettings() {
    static TLocalSettings instance;
    return &instance;
}

void ReadLanguageSetting(TLocalSettings& settings, const std::string& path) {
    try {
        vcl::TIniFile iniFile(path);
        // Unlike ReadFromIni, the default here is -1, so a readable file without the key clears
        // any earlier Language.
        settings.Language = iniFile.ReadInteger(Section, "Language", -1);
    } catch (const std::exception&) {
        // An unreadable file means no language has been chosen; start-up asks for one.
    }
}

std::string SettingsFilePath(const std::string& programDirectory) {
    if (::access(programDirectory.c_str(), W_OK) == 0) return programDirectory + IniFileName;
    std::filesystem::path base;
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls through to HOME.
    // With HOME "/h", XDG_CONFIG_HOME unset and an unwritable program directory, the result is
    // /h/.config/lettora/lettora.ini.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return programDirectory + IniFileName;
    const std::filesystem::path directory = base / "lettora";
    std::error_code error;
    // The error_code overload does not throw, so the path is returned whether or not the directory
    // was made.
    std::filesystem::create_directories(directory, error);
    return (directory / IniFileName).string();
}
