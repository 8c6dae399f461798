// The four settings in "lettora.ini": defaults, reading, writing beside keys of others, and
// where the file lives.
#include "editor/settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Binary mode keeps the "\r\n" line ends as the file holds them, so the searches below see exactly
// what was written.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Binary mode writes "\r\n" unchanged; the stream truncates, so each call replaces the whole file.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets a fresh temporary directory, so the settings file is absent at the start of every
// test and is removed afterwards.
class Settings : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    std::string Path() const { return dir_.path().toStdString() + "/lettora.ini"; }
};

TEST_F(Settings, MissingFileAndMissingKeysKeepTheDefaults) {
    TLocalSettings settings;
    settings.LoadFromFile(Path());
    EXPECT_FALSE(settings.AutoUpdateSearch);
    EXPECT_TRUE(settings.PrintCharacter);
    EXPECT_FALSE(settings.PrintSymmetryAxis);
    EXPECT_EQ(settings.Language, -1);

    // Loading again into the same object: the one key present is taken, and the two absent keys
    // keep their default values.
    WriteAll(Path(), "[SETTINGS]\r\nPrintSymmetryAxis=1\r\n");
    settings.LoadFromFile(Path());
    EXPECT_TRUE(settings.PrintSymmetryAxis);
    EXPECT_TRUE(settings.PrintCharacter);
    EXPECT_EQ(settings.Language, -1);
}

TEST_F(Settings, ReadsTheFourKeys) {
    WriteAll(Path(), "[SETTINGS]\r\nAutoUpdateSearch=1\r\nPrintCharacter=0\r\n"
                     "PrintSymmetryAxis=1\r\nLanguage=7\r\n");
    TLocalSettings settings;
    settings.LoadFromFile(Path());
    EXPECT_TRUE(settings.AutoUpdateSearch);
    EXPECT_FALSE(settings.PrintCharacter);
    EXPECT_TRUE(settings.PrintSymmetryAxis);
    EXPECT_EQ(settings.Language, 7);
}

TEST_F(Settings, SavingWritesOnesAndZerosAndKeepsForeignSectionsAndKeys) {
    // "UpdateHost" is a key the settings do not know, in their own section, and "[OTHER]" is a
    // section they do not own; saving must keep both.
    WriteAll(Path(), "[SETTINGS]\r\nUpdateHost=example.test:8080\r\nLanguage=2\r\n"
                     "[OTHER]\r\nKey=Value\r\n");
    TLocalSettings settings;
    settings.LoadFromFile(Path());
    settings.PrintCharacter = false;
    settings.AutoUpdateSearch = true;
    // All four keys are written, including PrintSymmetryAxis, which was never set and goes out as
    // its default 0, and Language, which is carried over from the load.
    settings.SaveToFile(Path());

    const std::string text = ReadAll(Path());
    EXPECT_NE(text.find("UpdateHost=example.test:8080"), std::string::npos) << text;
    EXPECT_NE(text.find("[OTHER]"), std::string::npos) << text;
    EXPECT_NE(text.find("Key=Value"), std::string::npos) << text;
    EXPECT_NE(text.find("AutoUpdateSearch=1"), std::string::npos) << text;
    EXPECT_NE(text.find("PrintCharacter=0"), std::string::npos) << text;
    EXPECT_NE(text.find("PrintSymmetryAxis=0"), std::string::npos) << text;
    EXPECT_NE(text.find("Language=2"), std::string::npos) << text;

    // A second object reads back what was saved, so the written format round-trips.
    TLocalSettings again;
    again.LoadFromFile(Path());
    EXPECT_TRUE(again.AutoUpdateSearch);
    EXPECT_FALSE(again.PrintCharacter);
    EXPECT_EQ(again.Language, 2);
}

TEST_F(Settings, LanguageAloneIsReadAndAnUnreadableFileMeansNotChosen) {
    WriteAll(Path(), "[SETTINGS]\r\nLanguage=1\r\nPrintCharacter=0\r\n");
    TLocalSettings settings;
    // Only Language is taken: the file's PrintCharacter=0 is ignored and the default true stays.
    ReadLanguageSetting(settings, Path());
    EXPECT_EQ(settings.Language, 1);
    EXPECT_TRUE(settings.PrintCharacter);

    // A missing file resets Language to -1 (not chosen), even though the object held 1 from the
    // previous read.
    ReadLanguageSetting(settings, dir_.path().toStdString() + "/missing.ini");
    EXPECT_EQ(settings.Language, -1);
}

TEST_F(Settings, FileLivesBesideAWritableProgramAndInTheUserConfigOtherwise) {
    const std::string program = dir_.path().toStdString() + "/";
    // The temporary directory can be written to, so the file sits beside the program.
    EXPECT_EQ(SettingsFilePath(program), program + "lettora.ini");

    // A directory that cannot be written to (here: one that does not exist).
    const std::string readOnly = program + "absent/";
    const std::string config = program + "config";
    // The variable is saved so that it can be put back for the rest of the process's tests, or
    // unset if it was absent.
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The environment is restored right after the call, before any expectation, so a failed check
    // cannot leave it changed.
    const std::string path = SettingsFilePath(readOnly);
    if (previous)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(path, config + "/lettora/lettora.ini");
    struct stat info {};
    // The "lettora" folder did not exist under the fresh config directory, so SettingsFilePath
    // must have created it.
    EXPECT_EQ(::stat((config + "/lettora").c_str(), &info), 0);
}

} // namespace
