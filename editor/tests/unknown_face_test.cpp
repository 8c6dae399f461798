// A project whose face the catalogue lacks (another installation's face, or a damaged id): it
// opens with a word to the user and keeps its face id.
#include "editor/project_file.h"
#include "editor_fixture.h"
#include "window_test_support.h"

#include "platform/shell.h"

#include <QTemporaryDir>

namespace {

// An id that none of the test catalogue's faces carries, so the opened project names a face the
// catalogue lacks.
constexpr unsigned UnknownFaceId = 4711;

class UnknownFace : public MainWindowFixture {
protected:
    // Builds a script project set in the given face, with one letter 'A' of size 30 in its first
    // line, writes it into the fixture's temporary folder and returns the path for openName_.
    std::string WriteProject(unsigned faceId, const char* name) const {
        auto project = NewScriptProject();
        project->FontFaceId.SetValue(faceId);
        TCharacter* letter = project->Lines->ItemT(0)->Characters->NewItemT();
        letter->Code.SetValue('A');
        letter->Size.SetValue(30);
        const std::string path = dir_.filePath(name).toStdString();
        WriteProjectFile(path, *project, "LTR310TSM4");
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(UnknownFace, OpeningSaysTheFaceIsUndefinedInTheLanguageAndSavingKeepsItsId) {
    registerGuiLanguages();
    // A project in a known face opens without a message, so any message later on comes from the
    // unknown face alone.
    openName_ = WriteProject(test_catalogue::CapitalsFaceId, "known.ltp");
    wnd_->AOpen->trigger();
    EXPECT_TRUE(errors_.empty());

    openName_ = WriteProject(UnknownFaceId, "unknown.ltp");
    const struct {
        int32_t code;
        const char* text;
    } languages[] = {{LANG_PL, "Nie określono kroju pisma."},
                     {LANG_EN, "The font face is undefined."}};
    // The same file is opened once per language; errors_ is cleared first, so each pass sees only
    // the message in the language just loaded.
    for (const auto& language : languages) {
        GUILanguages()->FindByCode(language.code)->Load();
        errors_.clear();
        wnd_->AOpen->trigger();
        EXPECT_EQ(errors_, std::vector<std::string>{language.text});
    }
    GUILanguages()->Clear();
    EXPECT_EQ(wnd_->FileName(), openName_);
    EXPECT_EQ(Editor(0)->text(), "A");
    EXPECT_FALSE(wnd_->Modified());

    // Centering changes the project, which gives Save something to write.
    wnd_->ACenter->trigger();
    ASSERT_TRUE(wnd_->Modified());
    wnd_->ASave->trigger();
    // errors_ still holds the English message from the last opening, so a count of one means
    // saving added no message of its own.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(ReadProjectFile(openName_)->FontFaceId.GetValue(), UnknownFaceId);
}

} // namespace
