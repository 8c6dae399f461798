// The base of a program's local settings in an ini file. A derived class reads and writes its
// keys in the two hooks; this base decides how the file is opened: loading reads an existing
// file directly, saving rewrites the whole file from an image that keeps the keys it does not
// write.
#pragma once

#include "platform/vcl_string_list.h"

#include <cstdint>
#include <string>

namespace vcl {
class TCustomIniFile;
}

namespace kembrel {

class TLocalSettingsBase {
public:
    TLocalSettingsBase();
    virtual ~TLocalSettingsBase() = default;

    virtual void ReadFromIni(vcl::TCustomIniFile& iniFile);
    virtual void WriteToIni(vcl::TCustomIniFile& iniFile);
    // "" for a position outside the list, negative ones included.
    virtual std::string GetHost(int index) const;
    virtual int GetHostCount() const { return Hosts.Count(); }
    // A missing file leaves every setting as it is and calls no hook.
    virtual void LoadFromFile(const std::string& path);
    // Throws vcl::EIniFileException when the file cannot be written; the old file then stays.
    virtual void SaveToFile(const std::string& path);
    // Appends unless the list holds the name already, ignoring case.
    virtual void AddHost(const std::string& name);

    std::string SpareText;
    vcl::TStringList Hosts;
    std::int32_t Port = 80;
    std::int32_t SpareValue = 0;
};

} // namespace kembrel
