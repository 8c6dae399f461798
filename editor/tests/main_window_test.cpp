// The main window: its controls after start, the new/open/save commands and their questions,
// closing, and the refresh of labels and status bar.
#include "Kembrel/Commons/number_text.h"
#include "appcommons/appcommons.h"
#include "editor/project_file.h"
#include "editor/settings.h"
#include "editor/update_window.h"
#include "editor_fixture.h"
#include "model/markup/quorin_script.h"
#include "platform/shell.h"
#include "platform/tests/unprivileged_scope.h"
#include "platform/vcl_streams.h"
#include "window_test_support.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folder syncs fail with this errno while it is not 0.
int failedFolderSyncs = 0;

} // namespace

// Every fsync of this test program passes through here, so that a test can have a folder's sync
// fail.
extern "C" int fsync(int fd) {
    // The real fsync is looked up once, on the first call, as the next definition after this one
    // in the dynamic link order, and every later call reuses that pointer.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info {};
    // Only descriptors that fstat reports as folders fail, and only while failedFolderSyncs is
    // non-zero; syncs of plain files and calls whose fstat fails go to the real fsync, so a save's
    // file data still reaches the disk while its folder's sync reports the chosen errno.
    if (failedFolderSyncs != 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        // The caller sees the usual failing-call contract, -1 with errno set; in the one test that
        // uses this, that is EIO.
        errno = failedFolderSyncs;
        return -1;
    }
    return real(fd);
}

namespace {

// Adds a temporary folder to the fixture's window for each test, so every file a test writes,
// opens or links lives under one path that goes away with the fixture.
class MainWindow : public MainWindowFixture {
protected:
    // Joins with a plain slash, so a name may carry subfolders, as in "no/such/folder/other.ltp",
    // which need not exist.
    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
    static std::string ReadText(const std::string& path) {
        // Reads the file as raw bytes so a refused save can be checked byte for byte; a missing
        // file gives an empty string.
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    QTemporaryDir dir_;
};

TEST_F(MainWindow, StartsWithEightEmptyLinesTheFacesAndSize30) {
    // Editors() indexes the eight lines from zero, while their object names and Tag values count
    // from one.
    ASSERT_EQ(wnd_->Editors().size(), 8u);
    for (int n = 1; n <= 8; ++n) {
        auto* editor = wnd_->findChild<TInscriptionEdit*>(QString("EditText%1").arg(n));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Tag(), n);
        EXPECT_TRUE(editor->text().isEmpty());
        EXPECT_NE(wnd_->findChild<QLabel*>(QString("PLineHeight%1").arg(n)), nullptr);
    }
    EXPECT_EQ(wnd_->findChild<QSpinBox*>("UDTextSpacing1"), nullptr);
    EXPECT_EQ(wnd_->findChild<QSpinBox*>("UDTextSpacing8")->minimum(), -10000);
    EXPECT_EQ(Project()->Lines->GetCount(), 8);
    EXPECT_EQ(Project()->GetUndoLimit(), 50);
    // The test catalogue holds three faces, and a new project starts with the default face "Mixed"
    // at size 30.
    EXPECT_EQ(wnd_->CBFontFaces->count(), 3);
    EXPECT_EQ(wnd_->CBFontFaces->currentText(), "Mixed");
    EXPECT_EQ(wnd_->CBFontSizes->currentText(), "30");
    EXPECT_FALSE(wnd_->Modified());
    EXPECT_FALSE(wnd_->HasFileName());
    EXPECT_EQ(wnd_->AUndo->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(wnd_->ARedo->shortcut(), QKeySequence("Ctrl+Y"));
    EXPECT_EQ(wnd_->AExit->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_FALSE(wnd_->AUndo->isEnabled());
}

TEST_F(MainWindow, TheFocusedEditorIsHighlighted) {
    // Focus takes a zero-based editor index; only the focused editor carries the 0xF4F4F4 base
    // colour, and moving the focus takes it away from the previous editor.
    Focus(2);
    EXPECT_EQ(Editor(2)->palette().color(QPalette::Base), QColor(0xF4F4F4));
    EXPECT_NE(Editor(0)->palette().color(QPalette::Base), QColor(0xF4F4F4));
    Focus(0);
    EXPECT_EQ(Editor(0)->palette().color(QPalette::Base), QColor(0xF4F4F4));
    EXPECT_NE(Editor(2)->palette().color(QPalette::Base), QColor(0xF4F4F4));
}

TEST_F(MainWindow, AFaceWithoutSize30StartsNewProjectsWithItsFirstSize) {
    TFontCatalogue* catalogue = GetFontCatalogue();
    // The second face is the default only while NewProject runs; the catalogue is put back right
    // after, and the project keeps the face it was made with.
    catalogue->Faces->ItemT(0)->Default.SetValue(false);
    catalogue->Faces->ItemT(1)->Default.SetValue(true);
    wnd_->NewProject();
    catalogue->Faces->ItemT(1)->Default.SetValue(false);
    catalogue->Faces->ItemT(0)->Default.SetValue(true);
    EXPECT_EQ(Project()->FontFaceId.GetValue(), test_catalogue::CapitalsFaceId);
    EXPECT_EQ(wnd_->CBFontFaces->currentText(), "Capitals");
    // That face offers no size 30, so the size box starts at its first size, 40.
    EXPECT_EQ(wnd_->CBFontSizes->currentText(), "40");
}

TEST_F(MainWindow, LabelsPanelsAndStatusBarFollowTheProject) {
    // The C locale fixes the decimal point used by FormatNumber and the labels, so the texts
    // compared here do not depend on the machine's locale.
    QLocale::setDefault(QLocale::c());
    Type(0, "AB");
    wnd_->findChild<QSpinBox*>("UDTextSpacing2")->setValue(3);
    auto text = [&](const char* name) { return wnd_->findChild<QLabel*>(name)->text(); };
    // The line height panel ends in the unit followed by three spaces.
    EXPECT_TRUE(text("PLineHeight1").endsWith(" mm   ")) << text("PLineHeight1").toStdString();
    EXPECT_TRUE(text("LTextSpacing2").endsWith(" mm")) << text("LTextSpacing2").toStdString();
    EXPECT_TRUE(text("LTextSpacing2").startsWith("3")) << text("LTextSpacing2").toStdString();
    // The texts are the current language's; the values are the program's and the project's.
    EXPECT_TRUE(
        wnd_->StatusPanels[0]->text().contains(QString::fromStdString(MyApp()->GetFileVersion())));
    EXPECT_FALSE(wnd_->StatusPanels[1]->text().isEmpty());
    EXPECT_TRUE(wnd_->StatusPanels[2]->text().contains(QString::fromStdString(
        kembrel::FormatNumber(Project()->Lines->GetHeight(), 2, true, false))))
        << wnd_->StatusPanels[2]->text().toStdString();
}

TEST_F(MainWindow, SaveAsThenSaveWritesTheSameFileWithoutAskingAgain) {
    Type(0, "A");
    // saveName_ is the name the save dialog answers with, and saveDialogs_ counts how often that
    // dialog was shown.
    saveName_ = Path("one.ltp");
    wnd_->ASave->trigger();
    EXPECT_EQ(saveDialogs_, 1);
    EXPECT_FALSE(wnd_->Modified());
    EXPECT_EQ(ReadProjectFile(saveName_)->Lines->ItemT(0)->GetText(), "A");

    // The second Save reuses the name chosen by the first, so the dialog count stays at one.
    SendText(Editor(0), "B");
    wnd_->ASave->trigger();
    EXPECT_EQ(saveDialogs_, 1);
    EXPECT_EQ(ReadProjectFile(saveName_)->Lines->ItemT(0)->GetText(), "AB");
}

TEST_F(MainWindow, DeletedLettersHeldForUndoAreNotSaved) {
    // Backspace removes 'L' and Delete on the selected first letter removes 'A', leaving "B"; both
    // removed letters stay held for undo.
    Type(0, "ABL");
    Key(0, Qt::Key_Backspace);
    Editor(0)->setSelection(0, 1);
    Key(0, Qt::Key_Delete);
    ASSERT_EQ(Line(0)->GetText(), "B");
    saveName_ = Path("deleted.ltp");
    wnd_->ASave->trigger();
    std::ifstream file(saveName_, std::ios::binary | std::ios::ate);
    // The size is checked to the byte, so any bytes written for the two held letters would change
    // it.
    EXPECT_EQ(file.tellg(), std::streamoff(161 + 27));
    EXPECT_EQ(ReadProjectFile(saveName_)->Lines->ItemT(0)->GetText(), "B");
    // The held letters still come back.
    wnd_->AUndo->trigger();
    wnd_->AUndo->trigger();
    EXPECT_EQ(Editor(0)->text(), "ABL");
}

TEST_F(MainWindow, CancellingTheSaveDialogKeepsTheProjectModified) {
    Type(0, "A");
    // An empty saveName_ makes the dialog come back cancelled, so nothing is written.
    saveName_.clear();
    wnd_->ASave->trigger();
    EXPECT_TRUE(wnd_->Modified());
    EXPECT_EQ(saveDialogs_, 1);
}

TEST_F(MainWindow, YesThenACancelledSaveDialogCancelsTheNewProject) {
    Type(0, "A");
    // Answering Yes to saving the changes and then cancelling the save dialog stops the New
    // command, so the typed line and the modified mark stay.
    saveAnswer_ = win::IDYES;
    saveName_.clear();
    wnd_->ANew->trigger();
    EXPECT_EQ(Line(0)->GetText(), "A");
    EXPECT_TRUE(wnd_->Modified());

    // No throws the changes away and New goes ahead.
    saveAnswer_ = win::IDNO;
    wnd_->ANew->trigger();
    EXPECT_EQ(Line(0)->GetText(), "");
    EXPECT_FALSE(wnd_->Modified());
}

TEST_F(MainWindow, OpeningLoadsTheFileAndSetsTheControls) {
    // The project is built in memory and written straight to a file, so opening it goes through
    // the same path as a user's file.
    auto project = NewScriptProject();
    project->FontFaceId.SetValue(test_catalogue::CapitalsFaceId);
    project->FixedSpacing.SetValue(12);
    project->Lines->ItemT(2)->LineSpacing.SetValue(7.9);
    TCharacter* c = project->Lines->ItemT(1)->Characters->NewItemT();
    c->Code.SetValue('L');
    c->Size.SetValue(25);
    WriteProjectFile(Path("open.ltp"), *project, "LTR310TSM4");

    // The window's own project is modified first, so opening asks about saving it; IDNO discards
    // it.
    Type(0, "A");
    saveAnswer_ = win::IDNO;
    openName_ = Path("open.ltp");
    wnd_->AOpen->trigger();
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(wnd_->Modified());
    EXPECT_TRUE(wnd_->HasFileName());
    EXPECT_EQ(wnd_->FileName(), openName_);
    // The loaded lines replace the typed one, and the undo history starts empty.
    EXPECT_EQ(Editor(0)->text(), "");
    EXPECT_EQ(Editor(1)->text(), "L");
    EXPECT_EQ(wnd_->CBFontFaces->currentText(), "Capitals");
    EXPECT_EQ(wnd_->CBFontSizes->itemText(0), "40");
    EXPECT_EQ(wnd_->UDFixedSpacing->value(), 12);
    EXPECT_EQ(Project()->GetUndoCount(), 0);

    // The up-down beside line 3 starts from line 3's spacing: one click is one millimetre.
    QSpinBox* upDown = wnd_->findChild<QSpinBox*>("UDTextSpacing3");
    // The spacing of 7.9 shows as 7, and one step up sets exactly 8.0 rather than 8.9.
    EXPECT_EQ(upDown->value(), 7);
    upDown->stepUp();
    EXPECT_EQ(Line(2)->LineSpacing.GetValue(), 8.0);

    // Saving a loaded project writes its own file without a dialog.
    EXPECT_TRUE(wnd_->Modified());
    // The project has a file name from opening, so Save writes it without a dialog.
    wnd_->ASave->trigger();
    EXPECT_EQ(saveDialogs_, 0);
    EXPECT_FALSE(wnd_->Modified());
    EXPECT_EQ(ReadProjectFile(openName_)->Lines->ItemT(2)->LineSpacing.GetValue(), 8.0);
}

TEST_F(MainWindow, ADamagedFileIsRefusedAndTheCurrentProjectStays) {
    // Seven bytes that do not form a whole project file.
    std::ofstream(Path("bad.ltp"), std::ios::binary) << std::string("\x0a\0\0\0LTR", 7);
    Type(0, "AB");
    // The pointer is kept to show that the very same project object stays after a refused open.
    TScriptProject* before = Project();
    saveAnswer_ = win::IDNO;
    openName_ = Path("bad.ltp");
    wnd_->AOpen->trigger();
    // Each refused open reports one error; the missing file adds the second.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(Project(), before);
    EXPECT_EQ(Editor(0)->text(), "AB");
    EXPECT_TRUE(wnd_->Modified());
    EXPECT_FALSE(wnd_->HasFileName());

    openName_ = Path("missing.ltp");
    wnd_->AOpen->trigger();
    EXPECT_EQ(errors_.size(), 2u);
    EXPECT_EQ(Project(), before);
}

TEST_F(MainWindow, SavingThroughALinkWritesTheFileItPointsTo) {
    WriteProjectFile(Path("other.ltp"), *NewScriptProject(), "LTR310TSM4");
    // The link's target is relative, so it resolves in the temporary folder.
    ASSERT_EQ(::symlink("other.ltp", Path("sl.ltp").c_str()), 0);
    openName_ = Path("sl.ltp");
    wnd_->AOpen->trigger();
    Type(0, "A");
    // Saving writes through the link and leaves the link itself in place.
    wnd_->ASave->trigger();
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(wnd_->Modified());
    EXPECT_TRUE(std::filesystem::is_symlink(Path("sl.ltp")));
    EXPECT_EQ(ReadProjectFile(Path("other.ltp"))->Lines->ItemT(0)->GetText(), "A");

    // Save as onto a dangling link makes the file it names.
    ASSERT_EQ(::symlink("made.ltp", Path("dangling.ltp").c_str()), 0);
    saveName_ = Path("dangling.ltp");
    wnd_->ASaveAs->trigger();
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.ltp")));
    EXPECT_EQ(ReadProjectFile(Path("made.ltp"))->Lines->ItemT(0)->GetText(), "A");
    EXPECT_EQ(wnd_->FileName(), Path("dangling.ltp"));
    // Exactly the four entries are there (QDir::System also lists the links), so no extra file is
    // left beside them.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).size(), 4);
}

TEST_F(MainWindow, AProjectTheUserMayNotWriteIsNotReplaced) {
    // The folder is made writable by everyone, so only the file's own mode or owner can stop the
    // save.
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0777), 0);
    const struct Case {
        const char* name;
        mode_t mode;
        bool ownedByTheUser;
    } cases[] = {{"write-protected", 0444, true}, {"another user's", 0644, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GTEST_SKIP leaves the whole test, and this case is the last one.
        if (!c.ownedByTheUser && ::geteuid() != 0) GTEST_SKIP() << "needs root to own a file";
        const std::string path = Path("protected.ltp");
        WriteProjectFile(path, *NewScriptProject(), "LTR310TSM4");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // As root, the write-protected file is given to the unprivileged user, who then owns it
        // but may not write it; the root-owned 0644 file is another user's once privileges are
        // dropped.
        if (c.ownedByTheUser && ::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), UnprivilegedScope::User, UnprivilegedScope::User), 0);
        }
        // The old bytes are kept to show that the refused save leaves the file as it was.
        const std::string old = ReadText(path);
        openName_ = path;
        saveAnswer_ = win::IDNO;
        wnd_->AOpen->trigger();
        Type(0, "A");
        errors_.clear();
        std::string direct;
        {
            // Inside this scope the process runs without root's override of file permissions; the
            // save is sent as Ctrl+S to the first editor.
            UnprivilegedScope unprivileged;
            ASSERT_TRUE(unprivileged.Unprivileged()) << "cannot leave root's override";
            SendKey(Editor(0), Qt::Key_S, Qt::ControlModifier);
            // What a direct write of the file is told (the system refuses it before it could empty
            // the file).
            try {
                // A direct create-mode open of the same path, whose exception text the window's
                // error message must match exactly.
                vcl::TFileStream(path, vcl::fmCreate);
            } catch (const std::exception& error) {
                direct = error.what();
            }
        }
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], direct);
        EXPECT_NE(direct.find("\"" + path + "\". Permission denied"), std::string::npos) << direct;
        EXPECT_EQ(ReadText(path), old);
        EXPECT_TRUE(wnd_->Modified());
        // Only the protected file remains, so the failed save leaves no other file in the folder.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
        // The file is removed so the next case writes it afresh with its own mode.
        std::filesystem::remove(path);
    }
}

TEST_F(MainWindow, AFailedSaveAsKeepsTheProjectsFile) {
    // A project from a file, saved as into a folder that does not exist: Save writes its own
    // file again.
    WriteProjectFile(Path("own.ltp"), *NewScriptProject(), "LTR310TSM4");
    openName_ = Path("own.ltp");
    wnd_->AOpen->trigger();
    Type(0, "A");
    // The folder does not exist, so the write fails and the project keeps its old file name and
    // its modified mark.
    saveName_ = Path("no/such/folder/other.ltp");
    wnd_->ASaveAs->trigger();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(wnd_->FileName(), Path("own.ltp"));
    EXPECT_TRUE(wnd_->Modified());
    wnd_->ASave->trigger();
    EXPECT_EQ(errors_.size(), 1u);
    // The only dialog was the one for Save As; Save writes own.ltp without asking.
    EXPECT_EQ(saveDialogs_, 1);
    EXPECT_EQ(ReadProjectFile(Path("own.ltp"))->Lines->ItemT(0)->GetText(), "A");

    // An untitled project stays untitled: the next Save asks again.
    saveAnswer_ = win::IDNO;
    wnd_->ANew->trigger();
    Type(0, "B");
    // saveName_ still holds the missing folder's path, so the dialog answers it, the write fails
    // and adds the second error, and the project stays untitled.
    wnd_->ASave->trigger();
    EXPECT_EQ(errors_.size(), 2u);
    EXPECT_FALSE(wnd_->HasFileName());
    EXPECT_EQ(wnd_->FileName(), "");
    saveName_ = Path("new.ltp");
    wnd_->ASave->trigger();
    // Three dialogs in all: the Save As, the failed Save and this one.
    EXPECT_EQ(saveDialogs_, 3);
    EXPECT_EQ(ReadProjectFile(Path("new.ltp"))->Lines->ItemT(0)->GetText(), "B");
}

TEST_F(MainWindow, ClosingWritesTheSettingsFirstAndCancelKeepsEverything) {
    const std::string ini = Path("lettora.ini");
    // Settings go into the temporary folder rather than the user's real file.
    wnd_->SetSettingsPath(ini);
    GetLocalSettings()->Language = 2;
    Type(0, "A");
    // Cancel keeps the window open, yet the settings file already holds the language, since it is
    // written before the question.
    saveAnswer_ = win::IDCANCEL;
    EXPECT_FALSE(wnd_->close());
    EXPECT_TRUE(wnd_->isVisible());
    EXPECT_EQ(Line(0)->GetText(), "A");
    TLocalSettings stored;
    stored.LoadFromFile(ini);
    EXPECT_EQ(stored.Language, 2);
    // Language is set to -1 so later tests do not see 2.
    GetLocalSettings()->Language = -1;
}

TEST_F(MainWindow, EscapeDoesNotCloseTheWindowPastTheQuestion) {
    Type(0, "A");
    // Escape goes to the editor and then to the window itself; neither reaches a close that
    // bypasses the question.
    SendKey(Editor(0), Qt::Key_Escape);
    SendKey(wnd_.get(), Qt::Key_Escape);
    EXPECT_TRUE(wnd_->isVisible());
    EXPECT_EQ(Line(0)->GetText(), "A");
}

TEST_F(MainWindow, AnUnwritableSettingsFileDoesNotKeepTheWindowOpen) {
    // Settings that cannot be written report one error but still let the window close.
    wnd_->SetSettingsPath(Path("no/such/dir/lettora.ini"));
    EXPECT_TRUE(wnd_->close());
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(MainWindow, SettingsCommandsCopyTheirCheckMarksAndPrintJobsFollowThem) {
    TLocalSettings* settings = GetLocalSettings();
    // GetLocalSettings is shared by all tests, so a copy is kept and restored at the end.
    const TLocalSettings saved = *settings;
    EXPECT_EQ(wnd_->APrintCharacter->isChecked(), settings->PrintCharacter);
    wnd_->APrintCharacter->trigger();
    EXPECT_EQ(settings->PrintCharacter, !saved.PrintCharacter);
    wnd_->APrintSymmetryAxis->trigger();
    EXPECT_EQ(settings->PrintSymmetryAxis, !saved.PrintSymmetryAxis);
    TQuorinScript script;
    // SetupScript copies the two check marks into the script, points it at the window's project
    // and turns print mode on.
    wnd_->SetupScript(script);
    EXPECT_EQ(script.Project, Project());
    EXPECT_EQ(script.PrintCharacters, settings->PrintCharacter);
    EXPECT_EQ(script.PrintSymmetryAxis, settings->PrintSymmetryAxis);
    EXPECT_TRUE(script.PrintMode);
    wnd_->AAutoUpdateSearch->trigger();
    EXPECT_EQ(settings->AutoUpdateSearch, !saved.AutoUpdateSearch);
    *settings = saved;
}

TEST_F(MainWindow, WhatTheFirstShowingTellsComesWhenTheWindowIsUpAtItsSize) {
    TLocalSettings* settings = GetLocalSettings();
    const TLocalSettings saved = *settings;
    settings->AutoUpdateSearch = true;
    // A fresh window, not the fixture's, so its first showing can be watched from the start.
    TMainWnd window;
    bool checked = false;
    bool windowWasUp = false;
    QSize sizeThen;
    // A message shown while the window was still being shown left it at the window system's
    // first size, below its minimum, with its controls cut.
    window.UpdateCheck = [&] {
        checked = true;
        windowWasUp = window.windowHandle() != nullptr && window.windowHandle()->isVisible();
        sizeThen = window.size();
    };
    window.show();
    // Events are run in 20 ms slices for up to two seconds, because the update check comes from
    // the event loop after show returns.
    QElapsedTimer waited;
    waited.start();
    while (!checked && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    *settings = saved;
    ASSERT_TRUE(checked);
    EXPECT_TRUE(windowWasUp);
    EXPECT_GE(sizeThen.width(), window.minimumSize().width());
    EXPECT_GE(sizeThen.height(), window.minimumSize().height());
}

TEST_F(MainWindow, TheUpdateWindowOpensCentredOnIt) {
    wnd_->showNormal();
    // The geometry is set after showNormal, and processEvents lets the window system apply it
    // before the frame is read.
    wnd_->setGeometry(60, 40, 700, 520);
    QCoreApplication::processEvents();
    TUpdateWnd update;
    update.show();
    // The update window's frame centre must equal the main window's frame centre.
    EXPECT_EQ(update.frameGeometry().center(), wnd_->frameGeometry().center());
}

// The program's five GUI languages, each applied to the window in turn.
class MainWindowTexts : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // The GUI languages are registered only for this fixture and cleared again in TearDown.
        registerGuiLanguages();
    }
    void TearDown() override {
        GUILanguages()->Clear();
        MainWindow::TearDown();
    }
    void Apply(int32_t code) {
        // Loads the language, refreshes the window's texts with MRV_UpdateMe and runs pending
        // events, so layouts and sizes follow the new texts.
        GUILanguages()->FindByCode(code)->Load();
        MRV_UpdateMe(static_cast<QObject*>(wnd_.get()));
        QCoreApplication::processEvents();
    }
    static constexpr int32_t Languages[] = {LANG_EN, LANG_DE, LANG_PL, LANG_IT, LANG_FI};
};

TEST_F(MainWindowTexts, AtItsMinimumSizeEveryControlShowsWhole) {
    // A face whose name is longer than the others by far.
    wnd_->CBFontFaces->addItem("Condensed Face With A Rather Long Name");
    wnd_->CBFontFaces->setCurrentIndex(0);
    for (const int32_t code : Languages) {
        Apply(code);
        wnd_->showNormal();
        // The layout is activated so the minimum size reflects the current language's texts.
        wnd_->layout()->activate();
        const QSize minimum = wnd_->minimumSize();
        // A common laptop screen holds the whole window.
        EXPECT_LE(minimum.width(), 1366) << code;
        EXPECT_LE(minimum.height(), 768) << code;
        wnd_->resize(minimum);
        wnd_->layout()->activate();
        const QRect window = wnd_->rect();
        for (QWidget* control : wnd_->findChildren<QWidget*>()) {
            // Only visible, non-window controls placed directly in the tool bar or the lines panel
            // are checked.
            if (!control->isVisibleTo(wnd_.get()) || control->isWindow() ||
                control->parentWidget() == nullptr ||
                (control->parentWidget()->objectName() != "ToolBar" &&
                 control->parentWidget()->objectName() != "LinesPanel"))
                continue;
            const std::string name = control->objectName().toStdString();
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name << " " << code;
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << name << " " << code;
            // Each control's rectangle, mapped into window coordinates, must lie wholly inside the
            // window.
            EXPECT_TRUE(
                window.contains(QRect(control->mapTo(wnd_.get(), QPoint()), control->size())))
                << name << " " << code;
            if (auto* button = qobject_cast<QToolButton*>(control)) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << name << " " << code;
            }
        }
        // Every face can be told apart by its whole name.
        int longest = 0;
        for (int i = 0; i < wnd_->CBFontFaces->count(); ++i)
            longest = std::max(longest, wnd_->CBFontFaces->fontMetrics().horizontalAdvance(
                                            wnd_->CBFontFaces->itemText(i)));
        // The face box must be wider than the widest face name in its own font.
        EXPECT_GT(wnd_->CBFontFaces->width(), longest) << code;
    }
}

TEST_F(MainWindowTexts, TheRestoreDefaultSpacingButtonHasACaptionAndATip) {
    auto* button = wnd_->findChild<QToolButton*>("TBRestoreDefaultSpacing");
    ASSERT_NE(button, nullptr);
    for (const int32_t code : Languages) {
        Apply(code);
        // The language's string for the button starts with '@', and the rest is both caption and
        // tip.
        const QString hint =
            QString::fromStdU16String(MRV_LngStrW("MAINWND", "TBRestoreDefaultSpacing"));
        ASSERT_TRUE(hint.startsWith('@')) << code;
        EXPECT_EQ(button->text(), hint.mid(1)) << code;
        EXPECT_EQ(button->toolTip(), hint.mid(1)) << code;
        // Enabling and disabling the command keeps both.
        wnd_->findChild<QAction*>("ARestoreDefaultSpacing")->setEnabled(code % 2 == 0);
        EXPECT_EQ(button->text(), hint.mid(1)) << code;
        EXPECT_EQ(button->toolTip(), hint.mid(1)) << code;
    }
    Apply(LANG_EN);
    // Back in English the caption is the plain English text.
    EXPECT_EQ(button->text(), "Restore default spacing");
}

TEST_F(MainWindow, SaveAsMovesToTheNewFileWhenOnlyTheFolderSyncFails) {
    WriteProjectFile(Path("own.ltp"), *NewScriptProject(), "LTR310TSM4");
    openName_ = Path("own.ltp");
    wnd_->AOpen->trigger();
    Type(0, "A");
    saveName_ = Path("saved.ltp");
    // The folder sync fails with EIO only during this Save As.
    failedFolderSyncs = EIO;
    wnd_->ASaveAs->trigger();
    failedFolderSyncs = 0;
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("\"" + Path("saved.ltp") + "\""), std::string::npos) << errors_[0];
    // The one error names the new file in quotes and warns that it may not survive a power loss.
    EXPECT_NE(errors_[0].find("may not survive a power loss"), std::string::npos) << errors_[0];
    // The data itself was written, so the project moves to the new file and counts as saved.
    EXPECT_EQ(wnd_->FileName(), Path("saved.ltp"));
    EXPECT_FALSE(wnd_->Modified());
    EXPECT_EQ(ReadProjectFile(Path("saved.ltp"))->Lines->ItemT(0)->GetText(), "A");

    // Save writes the new file again, without asking.
    Type(0, "B");
    wnd_->ASave->trigger();
    // Folder syncs work again, so the second Save adds no error and asks for no name.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(saveDialogs_, 1);
    EXPECT_EQ(ReadProjectFile(Path("saved.ltp"))->Lines->ItemT(0)->GetText(), "AB");
    // The old file still holds its empty first line, since neither save touched it.
    EXPECT_EQ(ReadProjectFile(Path("own.ltp"))->Lines->ItemT(0)->GetText(), "");
}

} // namespace
