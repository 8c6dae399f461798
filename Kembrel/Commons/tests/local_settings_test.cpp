/*
 * Tests TLocalSettingsBase through a subclass that keeps two keys in the SETTINGS section and
 * counts how often its read and write hooks run. The checks cover the built-in defaults and host
 * list, and a missing file that leaves the defaults untouched. They also cover a save that
 * rewrites known keys in place and keeps keys and sections it does not know.
 */
#include "Kembrel/Commons/local_settings.h"
#include "platform/vcl_ini_file.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace kembrel;

namespace {

// Settings with one key of their own, counting the hook calls.
class Settings : public TLocalSettingsBase {
public:
    void ReadFromIni(vcl::TCustomIniFile& ini) override {
        ++reads;
        Language = ini.ReadInteger("SETTINGS", "Language", Language);
        Rulers = ini.ReadBool("SETTINGS", "Rulers", Rulers);
    }
    void WriteToIni(vcl::TCustomIniFile& ini) override {
        ++writes;
        ini.WriteInteger("SETTINGS", "Language", Language);
        ini.WriteBool("SETTINGS", "Rulers", Rulers);
    }
    // Language starts at -1, so a test can tell whether a load changed it.
    int Language = -1;
    bool Rulers = true;
    int reads = 0;
    int writes = 0;
};

// The file is read in binary mode, so its CR LF line ends are compared exactly as written.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(LocalSettings, Defaults) {
    Settings settings;
    EXPECT_EQ(settings.GetHostCount(), 1);
    EXPECT_EQ(settings.GetHost(0), "localhost");
    EXPECT_EQ(settings.GetHost(1), "");
    EXPECT_EQ(settings.GetHost(-1), "");
    EXPECT_EQ(settings.Port, 80);
    EXPECT_EQ(settings.SpareValue, 0);
    // AddHost ignores a host already in the list, whatever its letter case.
    settings.AddHost("LOCALHOST");
    EXPECT_EQ(settings.GetHostCount(), 1);
    settings.AddHost("example.org");
    EXPECT_EQ(settings.GetHostCount(), 2);
}

TEST(LocalSettings, MissingFileKeepsDefaultsAndCallsNoHook) {
    const ScratchFolder scratch;
    Settings settings;
    // For a path that does not exist, the read hook is never called.
    settings.LoadFromFile((scratch / "missing.ini").string());
    EXPECT_EQ(settings.reads, 0);
    EXPECT_EQ(settings.Language, -1);
}

TEST(LocalSettings, SaveKeepsForeignKeysAndLoadReadsBack) {
    const ScratchFolder scratch;
    const std::string path = (scratch / "settings.ini").string();
    std::ofstream(path, std::ios::binary)
        << "[SETTINGS]\r\nLanguage=3\r\nUpdateHost=example.org:8080\r\n[Other]\r\nx=1\r\n";
    Settings settings;
    settings.LoadFromFile(path);
    EXPECT_EQ(settings.reads, 1);
    EXPECT_EQ(settings.Language, 3);
    settings.Language = 2;
    settings.Rulers = false;
    settings.SaveToFile(path);
    // The changed Language keeps its place before the foreign UpdateHost key. The new Rulers key
    // goes at the end of its section, and the Other section survives unchanged.
    EXPECT_EQ(contents(path), "[SETTINGS]\r\nLanguage=2\r\nUpdateHost=example.org:8080\r\n"
                              "Rulers=0\r\n[Other]\r\nx=1\r\n");
    Settings again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.Language, 2);
    EXPECT_FALSE(again.Rulers);
}
