/*
 * Checks TMyApplication, which holds the program's fixed names and reads its version texts from a
 * VersionResource. That resource is a list of translations plus a map of string paths, looked up
 * through the first translation's table. MyApp() gives the shared instance built from the
 * program's own resource. Tests build their own instances with a hand-made resource or none, and a
 * directory, to probe one rule at a time. SDL is checked for appending lines to a log in the
 * program directory.
 */
#include "appcommons/appcommons.h"

#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The translation 0x04E20415 matches the table "041504E2": its low 16 bits in hex, then its high
// 16 bits.
VersionResource resourceWithFileVersion(const std::string& fileVersion) {
    return {{0x04E20415u},
            {{"\\StringFileInfo\\041504E2\\FileVersion", fileVersion},
             {"\\StringFileInfo\\041504E2\\ProductVersion", "2.1"}}};
}

// MyApp returns the same pointer on every call. The build is the part of FileVersion after the
// last dot, so 2.1.0.15293 gives 15293. The short and full names join title, version and build.
TEST(Identity, ConstantsAndNamesFromTheProgramsVersionResource) {
    TMyApplication* app = MyApp();
    EXPECT_EQ(app, MyApp());
    EXPECT_EQ(app->Title, "Lettora");
    EXPECT_EQ(app->VersionSign, "LTR310TSM4");
    EXPECT_EQ(app->ArchiveVersionSign, "LTR310TSM4");
    EXPECT_EQ(app->IniFile, "lettora.ini");
    EXPECT_EQ(app->DataFile, "lettora.dat");
    EXPECT_EQ(app->HelpFile, "lettora.chm");
    EXPECT_EQ(app->GetFileVersion(), "2.1.0.15293");
    EXPECT_EQ(app->GetVersion(), "2.1");
    EXPECT_EQ(app->GetProductName(), "Lettora");
    EXPECT_EQ(app->ExtractVersionFromRes("\\InternalName"), "lettora.exe");
    EXPECT_FALSE(app->GetCopyright().empty());
    EXPECT_EQ(app->GetBuild(), "15293");
    EXPECT_EQ(app->GetShortName(), "Lettora 2.1");
    EXPECT_EQ(app->GetFullName(), "Lettora 2.1 build 15293");
}

// Fields set directly take precedence over the resource. The suffix goes at the very end of both
// names, after the build in the full name.
TEST(Identity, FieldsWinOverTheResourceAndTheSuffixEndsBothNames) {
    TMyApplication app;
    app.Version = "3.0";
    app.Build = '7';
    app.VersionSuffix = " beta";
    EXPECT_EQ(app.GetShortName(), "Lettora 3.0 beta");
    EXPECT_EQ(app.GetFullName(), "Lettora 3.0 build 7 beta");
}

TEST(Identity, BuildIsThePartAfterTheLastDotOrTheWholeVersion) {
    const struct {
        const char* fileVersion;
        const char* build;
    } cases[] = {{"2.1.0.15293", "15293"}, {"2015", "2015"}, {"1.2.", ""}};
    for (const auto& c : cases) {
        const VersionResource resource = resourceWithFileVersion(c.fileVersion);
        TMyApplication app(&resource);
        EXPECT_EQ(app.GetBuild(), c.build) << c.fileVersion;
    }
}

// A missing key, a missing table or a missing resource each give an empty string rather than an
// error.
TEST(Identity, MissingKeyTableOrResourceGivesEmptyText) {
    const VersionResource resource = resourceWithFileVersion("1.0");
    EXPECT_EQ(TMyApplication(&resource).ExtractVersionFromRes("\\LegalCopyright"), "");
    // The first translation names a table the resource does not have.
    const VersionResource otherTable{{0x04B00409u}, resource.strings};
    EXPECT_EQ(TMyApplication(&otherTable).GetFileVersion(), "");
    EXPECT_EQ(TMyApplication(nullptr).GetFileVersion(), "");
    EXPECT_EQ(TMyApplication(nullptr).GetBuild(), "");
}

// A separator is appended only when the path lacks one, so "/" stays "/".
TEST(Identity, DirectoriesEndWithASeparator) {
    EXPECT_EQ(TMyApplication(nullptr, "/").GetDirectory(), "/");
    EXPECT_EQ(TMyApplication(nullptr, "/opt/lettora").GetDirectory(), "/opt/lettora/");
    EXPECT_EQ(TMyApplication(nullptr, "/opt/lettora").GetHintsDirectory(), "/opt/lettora/Hints/");
    EXPECT_EQ(MyApp()->GetDirectory(), platform::programDirectory());
}

// Only a plain file name is joined. An empty name, a dot entry, any slash or backslash, or an
// absolute path gives an empty result.
TEST(Identity, HelpFileIsABareNameInTheProgramDirectory) {
    TMyApplication app(nullptr, "/opt/lettora/");
    EXPECT_EQ(app.HelpFilePath("Lettora_EN.chm"), "/opt/lettora/Lettora_EN.chm");
    for (const char* bad : {"", ".", "..", "../etc/passwd", "/etc/passwd", "sub/x.chm", "a\\b.chm"})
        EXPECT_EQ(app.HelpFilePath(bad), "") << bad;
}

// SDL appends to the named file in the program directory and ends each line with CR LF. Removing
// the file before and after makes each run start from an empty log.
TEST(Identity, EachLogCallAppendsOneLine) {
    const std::string name = "identity_test_log.txt";
    const std::string path = platform::programDirectory() + name;
    std::remove(path.c_str());
    SDL("first", name);
    SDL("second", name);
    std::ifstream log(path, std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "first\r\nsecond\r\n");
    std::remove(path.c_str());
}

} // namespace
