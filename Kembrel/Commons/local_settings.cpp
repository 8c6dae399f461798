/*
 * Implements the settings base. The host list starts with localhost, and the ini hooks are empty
 * here, so a derived class supplies every key.
 */
#include "Kembrel/Commons/local_settings.h"

#include "platform/vcl_ini_file.h"

#include <sys/stat.h>

namespace kembrel {

TLocalSettingsBase::TLocalSettingsBase() {
    Hosts.Add("localhost");
}

void TLocalSettingsBase::ReadFromIni(vcl::TCustomIniFile&) {}

void TLocalSettingsBase::WriteToIni(vcl::TCustomIniFile&) {}

std::string TLocalSettingsBase::GetHost(int index) const {
    return index >= 0 && index < Hosts.Count() ? Hosts.Get(index) : std::string();
}

void TLocalSettingsBase::LoadFromFile(const std::string& path) {
    struct stat info {};
    // A missing file returns before any ini object is opened.
    if (::stat(path.c_str(), &info) != 0) return;
    vcl::TIniFile iniFile(path);
    ReadFromIni(iniFile);
}

void TLocalSettingsBase::SaveToFile(const std::string& path) {
    vcl::TMemIniFile iniFile(path);
    WriteToIni(iniFile);
    // Nothing reaches the disk until UpdateFile writes the in-memory image.
    iniFile.UpdateFile();
}

void TLocalSettingsBase::AddHost(const std::string& name) {
    if (Hosts.IndexOf(name) < 0) Hosts.Add(name);
}

} // namespace kembrel
