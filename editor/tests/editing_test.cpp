// Inscription editing through the line editors and commands, with the undo groups and their
// action ids.
#include "editor_fixture.h"

#include "platform/shell.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QStatusBar>

namespace {

using Editing = MainWindowFixture;
using Ids = std::vector<int>;

// Each typed letter is its own undo group with id 1: "AB" leaves {1, 1}, and one undo takes back
// only B.
TEST_F(Editing, TypingInsertsLettersEachUndoneAsOneStep) {
    Type(0, "AB");
    EXPECT_EQ(Line(0)->GetText(), "AB");
    EXPECT_EQ(Editor(0)->text(), "AB");
    EXPECT_EQ(UndoIds(), (Ids{1, 1}));
    EXPECT_TRUE(wnd_->Modified());
    EXPECT_TRUE(wnd_->AUndo->isEnabled());

    wnd_->AUndo->trigger();
    EXPECT_EQ(Line(0)->GetText(), "A");
    EXPECT_EQ(Editor(0)->text(), "A");
    wnd_->ARedo->trigger();
    EXPECT_EQ(Editor(0)->text(), "AB");

    // A letter the face lacks in either case is refused without a trace.
    SendText(Editor(0), "Z");
    EXPECT_EQ(Editor(0)->text(), "AB");
    EXPECT_EQ(UndoIds(), (Ids{1, 1}));
}

TEST_F(Editing, TypingReplacesTheSelectionInOneGroup) {
    Type(0, "ABL");
    Editor(0)->setSelection(0, 2);
    // Replacing the two selected letters with V is one group, so a single undo brings back ABL.
    SendText(Editor(0), "V");
    EXPECT_EQ(Line(0)->GetText(), "VL");
    EXPECT_EQ(Editor(0)->text(), "VL");
    wnd_->AUndo->trigger();
    EXPECT_EQ(Line(0)->GetText(), "ABL");
}

TEST_F(Editing, CapitalsOnlyAndSmallOnlyFacesTakeTheOtherCase) {
    ChooseFace(1); // capitals only
    Type(0, "ab");
    // The capitals face turns typed a and b into A and B instead of refusing them.
    EXPECT_EQ(Line(0)->GetText(), "AB");
    ChooseFace(2); // small letters only
    Type(1, "AB");
    EXPECT_EQ(Line(1)->GetText(), "ab");
    EXPECT_EQ(Editor(1)->text(), "ab");
}

// A is typed at 30, the box's first size; with the box at 20, B after A still takes A's 30, while
// L typed at the line start takes the box's 20.
TEST_F(Editing, SizeComesFromTheBoxAtALineStartAndFromThePreviousLetterElsewhere) {
    Type(0, "A");
    ChooseSize("20");
    SendText(Editor(0), "B");
    Key(0, Qt::Key_Home);
    SendText(Editor(0), "L");
    EXPECT_EQ(Line(0)->GetText(), "LAB");
    EXPECT_EQ(Sizes(0), (std::vector<std::uint32_t>{20, 30, 30}));
}

TEST_F(Editing, DeleteAndBackspaceAtTheEndsDoNothing) {
    Type(0, "AB");
    // Delete at the end and Backspace at the start record no group, so the ids stay {1, 1}.
    Key(0, Qt::Key_Delete); // caret at the end
    Key(0, Qt::Key_Home);
    Key(0, Qt::Key_Backspace);
    EXPECT_EQ(Line(0)->GetText(), "AB");
    EXPECT_EQ(UndoIds(), (Ids{1, 1}));

    // From the start Delete removes A; End then Backspace removes B, each a group with id 1, so
    // two undos give AB again.
    Key(0, Qt::Key_Delete);
    EXPECT_EQ(Line(0)->GetText(), "B");
    Key(0, Qt::Key_End);
    Key(0, Qt::Key_Backspace);
    EXPECT_EQ(Line(0)->GetText(), "");
    EXPECT_EQ(Editor(0)->text(), "");
    EXPECT_EQ(UndoIds(), (Ids{1, 1, 1, 1}));
    wnd_->AUndo->trigger();
    wnd_->AUndo->trigger();
    EXPECT_EQ(Editor(0)->text(), "AB");
}

TEST_F(Editing, HomeAndEndDropTheSelectionAndEndStopsBeforeTheLastLetter) {
    Type(0, "ABL");
    Editor(0)->setSelection(1, 2);
    // Home first drops the selection, so Shift+Home selects nothing.
    SendKey(Editor(0), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(Editor(0)->SelStart(), 0);
    EXPECT_EQ(Editor(0)->SelLength(), 0);
    // End first puts the caret before the last letter, so Shift+End selects that letter alone.
    SendKey(Editor(0), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Editor(0)->SelStart(), 2);
    EXPECT_EQ(Editor(0)->SelLength(), 1);
    // Without Shift the caret still ends at the end of the line.
    Key(0, Qt::Key_End);
    EXPECT_EQ(Editor(0)->SelStart(), 3);
    EXPECT_EQ(Editor(0)->SelLength(), 0);
    Key(1, Qt::Key_End); // an empty line
    EXPECT_EQ(Editor(1)->SelStart(), 0);
}

TEST_F(Editing, DeletingASelectionIsOneStep) {
    Type(0, "ABLV");
    Editor(0)->setSelection(1, 2);
    // Backspace over the selection BL removes both letters as one group with id 1.
    Key(0, Qt::Key_Backspace);
    EXPECT_EQ(Line(0)->GetText(), "AV");
    EXPECT_EQ(Editor(0)->text(), "AV");
    EXPECT_EQ(UndoIds().back(), 1);
    wnd_->AUndo->trigger();
    EXPECT_EQ(Editor(0)->text(), "ABLV");
}

TEST_F(Editing, CutAndPasteKeepModelAndEditorEqual) {
    Type(0, "ABL");
    Editor(0)->setSelection(1, 2);
    // Cut records id 11 and puts the selected BL on the clipboard.
    SendKey(Editor(0), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "BL");
    EXPECT_EQ(Line(0)->GetText(), "A");
    EXPECT_EQ(UndoIds().back(), 11);

    // Letters the size lacks are left out; small letters become capitals where only those exist.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("vxł?"));
    Key(0, Qt::Key_Home);
    SendKey(Editor(0), Qt::Key_V, Qt::ControlModifier);
    // Of "vxł?", v becomes V, x and ł are left out and ? stays, all inserted before A.
    EXPECT_EQ(Line(0)->GetText(), "V?A");
    EXPECT_EQ(Editor(0)->text(), "V?A");
    // Paste records id 10; undoing it and then the cut walks back to ABL.
    EXPECT_EQ(UndoIds().back(), 10);
    wnd_->AUndo->trigger();
    EXPECT_EQ(Editor(0)->text(), "A");
    wnd_->AUndo->trigger();
    EXPECT_EQ(Editor(0)->text(), "ABL");
}

TEST_F(Editing, PasteStopsAtTheLinesHundredLettersAndSaysSo) {
    // The note is the panel's text only while the panel is shown within the status bar, otherwise
    // empty.
    const auto note = [this] {
        auto* panel = wnd_->StatusBar->findChild<QLabel*>("LettersLeftOutPanel");
        return panel && panel->isVisibleTo(wnd_->StatusBar) ? panel->text() : QString();
    };
    const QString full = "A line holds at most 100 letters: the rest was left out";
    // No is the fixture's answer to a save question, for the NewProject calls below.
    saveAnswer_ = win::IDNO;
    QGuiApplication::clipboard()->setText(QString(150, 'A'));
    Focus(0);
    // Of 150 As only 100 fit; the rest is dropped and the note says so.
    wnd_->APaste->trigger();
    EXPECT_EQ(Line(0)->Characters->GetCount(), 100);
    EXPECT_EQ(note(), full);
    // A second paste and a typed B on the full line add nothing, to the model or to the editor.
    wnd_->APaste->trigger();
    SendText(Editor(0), "B");
    EXPECT_EQ(Line(0)->Characters->GetCount(), 100);
    EXPECT_EQ(Editor(0)->text().size(), 100);

    // Each case starts a new project, types `before`, pastes and checks the count and the note: AB
    // plus 99 As makes 101 and is cut to 100, while 100 As into an empty line just fit.
    const struct {
        const char* name;
        const char* before;
        QString pasted;
        int count;
        bool cut;
    } cases[] = {
        {"into the room left", "AB", QString(99, 'A'), 100, true},
        {"filling the line", "", QString(100, 'A'), 100, false},
        // Characters the face lacks take no room and cut nothing.
        {"a line break after", "", QString(100, 'A') + "\r\n", 100, false},
        {"line breaks before", "", QString(100, '\n') + "AB", 2, false},
    };
    for (const auto& c : cases) {
        wnd_->NewProject();
        // A new project hides the note left by the earlier paste.
        EXPECT_EQ(note(), "") << c.name;
        Type(0, c.before);
        QGuiApplication::clipboard()->setText(c.pasted);
        wnd_->APaste->trigger();
        EXPECT_EQ(Line(0)->Characters->GetCount(), c.count) << c.name;
        EXPECT_EQ(Editor(0)->text().size(), c.count) << c.name;
        EXPECT_EQ(note(), c.cut ? full : QString()) << c.name;
    }
}

// Changing the face gives every letter on every line the new face's first size, 40 here, as one
// group with id 3.
TEST_F(Editing, AFaceChangeGivesEveryLetterTheFirstSizeAndUndoesInOneStep) {
    ChooseSize("20");
    Type(0, "AB");
    Type(2, "L");
    ChooseFace(1);
    EXPECT_EQ(Project()->FontFaceId.GetValue(), test_catalogue::CapitalsFaceId);
    EXPECT_EQ(Sizes(0), (std::vector<std::uint32_t>{40, 40}));
    EXPECT_EQ(Sizes(2), (std::vector<std::uint32_t>{40}));
    EXPECT_EQ(UndoIds().back(), 3);

    // Undo restores the face, the sizes 20 and the face box text.
    wnd_->AUndo->trigger();
    EXPECT_EQ(Project()->FontFaceId.GetValue(), test_catalogue::MixedFaceId);
    EXPECT_EQ(Sizes(0), (std::vector<std::uint32_t>{20, 20}));
    EXPECT_EQ(wnd_->CBFontFaces->currentText(), "Mixed");
    // The size box shows the restored face's sizes again.
    EXPECT_EQ(wnd_->CBFontSizes->itemText(0), "30");
}

TEST_F(Editing, TheSizeBoxAppliesToTheSelectionOfTheLowerEditor) {
    Type(0, "AB");
    Type(1, "AB");
    Editor(1)->setSelection(0, 1);
    Editor(0)->setSelection(1, 1); // the upper one keeps its selection too
    ChooseSize("20");
    EXPECT_EQ(Sizes(0), (std::vector<std::uint32_t>{30, 30}));
    EXPECT_EQ(Sizes(1), (std::vector<std::uint32_t>{20, 30}));
    EXPECT_EQ(UndoIds().back(), 2);
}

TEST_F(Editing, SelectionSurvivesTheFocusMovingAway) {
    Type(0, "AB");
    Editor(0)->setSelection(0, 2);
    // Moving the focus to a spin box leaves the editor's selection in place.
    wnd_->UDFixedSpacing->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Editor(0)->SelLength(), 2);
    // Entering another editor clears the others' selections.
    Focus(1);
    EXPECT_EQ(Editor(0)->SelLength(), 0);
}

TEST_F(Editing, AlignmentFixedSpacingAndRestoreHaveTheirIds) {
    Type(0, "A");
    // Spacing set on the model directly records nothing; UpdateInterface then enables the restore
    // action.
    Line(0)->Characters->ItemT(0)->SpaceBefore.SetValue(3.0);
    wnd_->UpdateInterface();
    EXPECT_TRUE(wnd_->ARestoreDefaultSpacing->isEnabled());

    // The ids show the reset as group 8 ahead of the alignment's 4; Alignment 2 is the centred
    // value.
    wnd_->ACenter->trigger(); // resets the letter spacing first
    EXPECT_EQ(Project()->Alignment.GetValue(), 2);
    EXPECT_EQ(Line(0)->Characters->ItemT(0)->SpaceBefore.GetValue(), 0.0);
    EXPECT_TRUE(wnd_->ACenter->isChecked());
    EXPECT_EQ(UndoIds(), (Ids{1, 8, 4}));

    // Turning fixed spacing on records 6 and its value 7; Tab adds nothing, and restore then adds
    // two groups with id 8, also turning fixed spacing off.
    wnd_->AFixedSpacing->trigger();
    EXPECT_TRUE(Project()->FixedSpacingOn.GetValue());
    EXPECT_TRUE(wnd_->UDFixedSpacing->isEnabled());
    wnd_->UDFixedSpacing->setValue(5);
    EXPECT_EQ(Project()->FixedSpacing.GetValue(), 5);
    // A key that leaves the value as it is records nothing.
    SendKey(wnd_->EFixedSpacing, Qt::Key_Tab);
    Line(0)->Characters->ItemT(0)->SpaceAfter.SetValue(2.0);
    wnd_->UpdateInterface();
    wnd_->ARestoreDefaultSpacing->trigger();
    EXPECT_EQ(Line(0)->Characters->ItemT(0)->SpaceAfter.GetValue(), 0.0);
    EXPECT_FALSE(Project()->FixedSpacingOn.GetValue());
    EXPECT_EQ(UndoIds(), (Ids{1, 8, 4, 6, 7, 8, 8}));

    // Three undos take back both 8 groups and the value's 7, so the spacing is 0 again and the
    // spin box follows.
    wnd_->AUndo->trigger();
    wnd_->AUndo->trigger();
    wnd_->AUndo->trigger();
    EXPECT_EQ(Project()->FixedSpacing.GetValue(), 0);
    EXPECT_EQ(wnd_->UDFixedSpacing->value(), 0);
}

TEST_F(Editing, OutlineRecordsNothingSoUndoTakesTheChangeBeforeIt) {
    wnd_->ARightJustify->trigger();
    // Outline records no group, so the only id is 4 from right-justify, and undo returns the
    // alignment to 0.
    wnd_->AOutline->trigger();
    EXPECT_TRUE(Project()->Outline.GetValue());
    EXPECT_EQ(UndoIds(), (Ids{4}));
    wnd_->AUndo->trigger();
    EXPECT_EQ(Project()->Alignment.GetValue(), 0);
    EXPECT_TRUE(UndoIds().empty());
    EXPECT_TRUE(wnd_->ALeftJustify->isChecked());
}

TEST_F(Editing, LineSpacingUndoThenAClickContinuesFromTheRestoredValue) {
    // The third line's spin box drives Line(2).
    QSpinBox* upDown = wnd_->findChild<QSpinBox*>("UDTextSpacing3");
    ASSERT_NE(upDown, nullptr);
    upDown->stepUp();
    upDown->stepUp();
    EXPECT_EQ(Line(2)->LineSpacing.GetValue(), 2.0);
    EXPECT_EQ(UndoIds(), (Ids{9, 9}));
    // Undo from 2.0 to 1.0 also sets the spin box to 1, so the next step gives 2.0 rather than
    // 3.0.
    wnd_->AUndo->trigger();
    EXPECT_EQ(Line(2)->LineSpacing.GetValue(), 1.0);
    EXPECT_EQ(upDown->value(), 1);
    EXPECT_EQ(UndoIds(), (Ids{9}));
    upDown->stepUp();
    EXPECT_EQ(Line(2)->LineSpacing.GetValue(), 2.0);
    EXPECT_EQ(wnd_->findChild<QLabel*>("LTextSpacing3")->text().toStdString().substr(0, 1), "2");
}

TEST(CodePage, TypedCharactersAreConvertedAndCaseFollowsTheCodePage) {
    // Code page 1250 is set for this test and set back to 0 at its end, so later tests do not run
    // under it.
    platform::setCodePageForTesting(1250);
    EXPECT_EQ(CodePageByte(QString::fromUtf8("ł")), std::optional<std::uint8_t>(0xB3));
    EXPECT_EQ(CodePageByte(QString::fromUtf8("一")), std::nullopt);
    EXPECT_EQ(OtherCase(0xB3), std::optional<std::uint8_t>(0xA3)); // ł -> Ł
    EXPECT_EQ(OtherCase('a'), std::optional<std::uint8_t>('A'));
    EXPECT_EQ(OtherCase('1'), std::nullopt);
    // CodePageBytes drops what the code page lacks: seven characters give six bytes, the last
    // character left out.
    EXPECT_EQ(CodePageBytes(QString::fromUtf8("Zażółć一")), "Za\xBF\xF3\xB3\xE6");
    platform::setCodePageForTesting(0);
}

} // namespace
