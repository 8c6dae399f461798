// Start-up: the order of its steps, the language question, the failures that end it, and the
// script fonts with the default face.
#include "appcommons/guimarvane.h"
#include "appcommons/languages.h"
#include "appcommons/vavazedadalib.h"
#include "appcommons/zolvex.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor_fixture.h"
#include "platform/vcl_ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>

namespace {

class Startup : public ::testing::Test {
protected:
    // The fonts are linked into a Fonts folder of the test's own program directory, so a test can
    // remove or replace one without touching the built files.
    void SetUp() override {
        EditorTestApp();
        ASSERT_TRUE(QDir().mkdir(dir_.path() + "/Fonts"));
        for (const char* file : ScriptFontFiles)
            ASSERT_TRUE(QFile::link(QString(LETTORA_APP_DIR "Fonts/") + file,
                                    dir_.path() + "/Fonts/" + file));
        // Catalogue, languages and the stored language are process-wide; they are cleared so that
        // every start-up here begins from nothing.
        GetFontCatalogue()->Faces->Clear();
        GUILanguages()->Clear();
        GetLocalSettings()->Language = -1;

        hooks_.ProgramDirectory = dir_.path().toStdString() + "/";
        hooks_.SettingsPath = hooks_.ProgramDirectory + "lettora.ini";
        // Every hook appends a step to steps_, and the tests compare that list to check the order
        // of start-up.
        hooks_.ShowSplash = [this] { steps_.push_back("splash"); };
        hooks_.FreeSplash = [this] { steps_.push_back("free splash"); };
        // The step records the language current when the question is asked. With dialogChoice_ at
        // -1 the dialog chooses nothing; otherwise it loads and stores that language as a user
        // choice would.
        hooks_.ChooseLanguage = [this] {
            steps_.push_back("language " + std::to_string(GetLocalSettings()->Language));
            if (dialogChoice_ >= 0) {
                GUILanguages()->FindByCode(dialogChoice_)->Load();
                GetLocalSettings()->Language = dialogChoice_;
            }
        };
        hooks_.ShowError = [this](const std::string& text) { steps_.push_back("error " + text); };
        // Only the file name is recorded. The real language library is bound once per process,
        // because the module handle stays set across tests.
        hooks_.BindLanguageLibrary = [this](const std::string& path) {
            steps_.push_back("bind " +
                             QFileInfo(QString::fromStdString(path)).fileName().toStdString());
            if (failing_ == MarvaneFileName) throw std::runtime_error("missing");
            if (!GuiMarvaneModule) InitGuiMarvane(std::string(LETTORA_APP_DIR) + MarvaneFileName);
        };
        // The path must be the program directory plus the file name. This hook binds nothing
        // itself; it only throws for the file named in failing_.
        hooks_.BindLibrary = [this](const std::string& fileName, const std::string& path) {
            EXPECT_EQ(path, hooks_.ProgramDirectory + fileName);
            steps_.push_back("bind " + fileName);
            if (failing_ == fileName) throw std::runtime_error("missing");
        };
    }
    void TearDown() override {
        // The other tests' catalogue comes back on their next set-up.
        GetFontCatalogue()->Faces->Clear();
        GetLocalSettings()->Language = -1;
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(hooks_.SettingsPath, std::ios::binary) << text;
    }

    QTemporaryDir dir_;
    TStartupHooks hooks_;
    std::vector<std::string> steps_;
    // The file whose binding throws; empty means that nothing fails.
    std::string failing_;
    int dialogChoice_ = -1;
};

using Steps = std::vector<std::string>;

TEST_F(Startup, RunsItsStepsInOrderAndMakesTheLastFaceTheDefault) {
    WriteSettings("[SETTINGS]\r\nLanguage=1\r\nPrintCharacter=0\r\n");
    // Language=1 is stored and registered, so no language step appears between the splash and the
    // bindings.
    ASSERT_TRUE(ProgramStartup(hooks_));
    EXPECT_EQ(steps_,
              (Steps{"splash", "bind libmarvane.so", "bind libwexmoor.so", "bind libfolvane.so",
                     "bind libzolvex.so", "bind libvavazedada.so", "free splash"}));
    EXPECT_EQ(MRV_LngStr("LANGWND2", "LangWnd2"), "Language selection");
    EXPECT_EQ(GetLocalSettings()->Language, 1);
    EXPECT_FALSE(GetLocalSettings()->PrintCharacter);
    // Local settings outlive the test, so the default is put back for the tests that follow.
    GetLocalSettings()->PrintCharacter = true;

    TFontFacesList* faces = GetFontCatalogue()->Faces;
    // Start-up adds these faces here, and the default is the last one added, at index 10.
    ASSERT_EQ(faces->GetCount(), 11);
    TFontFace* last = faces->ItemT(10);
    EXPECT_EQ(GetFontCatalogue()->GetDefaultFace(), last);
    EXPECT_EQ(QString::fromStdU16String(last->Alias.GetText()), "Liberation Serif");
}

TEST_F(Startup, AsksForTheLanguageWhenNoneOfTheRegisteredIsStored) {
    // There is no file, the codes 4, 5 and 6, which the test name takes as unregistered, and a
    // value that is not a number; each must lead to the question with -1.
    for (const char* settings : {"", "[SETTINGS]\r\nLanguage=4\r\n", "[SETTINGS]\r\nLanguage=5\r\n",
                                 "[SETTINGS]\r\nLanguage=6\r\n", "[SETTINGS]\r\nLanguage=x\r\n"}) {
        // Start-up adds faces on every run, so the catalogue is cleared before each pass.
        GetFontCatalogue()->Faces->Clear();
        steps_.clear();
        if (*settings)
            WriteSettings(settings);
        else
            QFile::remove(QString::fromStdString(hooks_.SettingsPath));
        ASSERT_TRUE(ProgramStartup(hooks_)) << settings;
        ASSERT_GE(steps_.size(), 3u);
        EXPECT_EQ(steps_[2], "language -1") << settings;
        // Italian, the base language, is current while the dialog is shown.
        EXPECT_EQ(MRV_LngStr("LANGWND2", "LangWnd2"), "Selezione della lingua") << settings;
    }
}

TEST_F(Startup, TheLanguageChosenInTheDialogSurvivesTheSettingsBeingRead) {
    // Code 5 is not registered, so the dialog is asked; PrintSymmetryAxis=1 checks that the rest
    // of the file is still read afterwards.
    WriteSettings("[SETTINGS]\r\nLanguage=5\r\nPrintSymmetryAxis=1\r\n");
    dialogChoice_ = LANG_DE;
    ASSERT_TRUE(ProgramStartup(hooks_));
    EXPECT_EQ(GetLocalSettings()->Language, LANG_DE);
    EXPECT_TRUE(GetLocalSettings()->PrintSymmetryAxis);
    GetLocalSettings()->PrintSymmetryAxis = false;
}

TEST_F(Startup, FailuresEndStartUpWithTheirMessageAndFreeTheSplash) {
    WriteSettings("[SETTINGS]\r\nLanguage=1\r\n");
    struct Case {
        std::string failing;
        std::string message;
    };
    const Case cases[] = {
        {MarvaneFileName,
         "Cannot load libmarvane.so or its version is other than required. The application will "
         "terminate. Reinstallation may fix the problem."},
        {ZolvexFileName, "zolvex"},
        {VavazedadaFileName, "Nie można zainicjować libvavazedada.so"},
        {"dejavu-serif.xml", "dejavu-serif.xml"},
    };
    for (const Case& c : cases) {
        GetFontCatalogue()->Faces->Clear();
        steps_.clear();
        failing_ = c.failing;
        // This case fails no library: removing the font file from the test's Fonts folder makes
        // the font loading fail instead.
        if (c.failing == "dejavu-serif.xml") {
            failing_.clear();
            ASSERT_TRUE(QFile::remove(dir_.path() + "/Fonts/dejavu-serif.xml"));
        }
        EXPECT_FALSE(ProgramStartup(hooks_)) << c.failing;
        ASSERT_GE(steps_.size(), 2u);
        // The splash is gone before the message is shown, so it cannot hide it.
        EXPECT_EQ(steps_[steps_.size() - 2], "free splash") << c.failing;
        const std::string& error = steps_.back();
        // rfind with position 0 matches only at the start, so this checks that the last step is
        // the error.
        EXPECT_EQ(error.rfind("error ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The localised text names the library that failed, after the language was chosen.
    GetFontCatalogue()->Faces->Clear();
    steps_.clear();
    failing_ = ZolvexFileName;
    EXPECT_FALSE(ProgramStartup(hooks_));
    EXPECT_EQ(steps_.back(), "error Cannot load libzolvex.so. The application will terminate.");
}

TEST_F(Startup, ASettingsFileOverTheSizeLimitIsRefusedWithAMessageAndKept) {
    std::string text = "[SETTINGS]\r\nLanguage=1\r\n";
    // The header plus MaxIniFileBytes semicolons puts the file just over the limit.
    text.append(std::size_t(vcl::MaxIniFileBytes), ';');
    WriteSettings(text);
    EXPECT_FALSE(ProgramStartup(hooks_));
    EXPECT_EQ(steps_.at(steps_.size() - 2), "free splash");
    EXPECT_NE(steps_.back().find("lettora.ini\" is larger than"), std::string::npos)
        << steps_.back();
    std::ifstream kept(hooks_.SettingsPath, std::ios::binary | std::ios::ate);
    // The size is unchanged, so a refused file is neither truncated nor rewritten.
    EXPECT_EQ(std::size_t(kept.tellg()), text.size());
}

TEST_F(Startup, FontFilesThatAddNoFaceEndStartUpInsteadOfLeavingNoDefault) {
    WriteSettings("[SETTINGS]\r\nLanguage=1\r\n");
    for (const char* file : ScriptFontFiles) {
        const QString path = dir_.path() + "/Fonts/" + file;
        // Each entry is a link to the shipped file; it is removed first so the write creates a new
        // file instead of overwriting the target through the link.
        ASSERT_TRUE(QFile::remove(path));
        std::ofstream(path.toStdString()) << "<notafont/>";
    }
    EXPECT_FALSE(ProgramStartup(hooks_));
    EXPECT_EQ(steps_.back().rfind("error No script font", 0), 0u);
    // No face was added, so there is no default face to fall back on.
    EXPECT_EQ(GetFontCatalogue()->Faces->GetCount(), 0);
}

TEST_F(Startup, TheFontListIsTheShippedOrder) {
    std::ifstream list(std::string(LETTORA_TEST_DATA) + "../../data/Fonts/faces.tsv");
    ASSERT_TRUE(list);
    std::vector<std::string> shipped;
    // Empty lines and lines starting with "#" are skipped; the first tab-separated field is the
    // file name, and the list must match ScriptFontFiles in order.
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') shipped.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(shipped, std::vector<std::string>(ScriptFontFiles.begin(), ScriptFontFiles.end()));
}

} // namespace
