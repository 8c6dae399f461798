// Editing with the layout view attached, as the program runs it: face changes and the letters
// the face lacks, composed accents, letters dragged to the ends of their lines, edits, undo,
// closing and Escape while a letter is being dragged, and views too large to draw at the chosen
// zoom.
#include "editor/layout_view.h"
#include "editor/project_file.h"
#include "editor_fixture.h"
#include "render_test_support.h"
#include "window_test_support.h"

#include "Kembrel/Commons/number_text.h"
#include "platform/shell.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using Ids = std::vector<int>;

int Px(double mm) {
    return static_cast<int>(mm * 96 / 25.4);
}

std::string WidthText(double mm) {
    return kembrel::FormatNumber(mm, 2, true, false) + " mm   ";
}

// Adds letters (code-page bytes) to every size of a face of the test catalogue, measured as its
// other letters are.
void AddLetters(unsigned faceId, const char* letters) {
    TFontFace* face = GetFontCatalogue()->Faces->FindById(faceId);
    for (int i = 0; i < face->Sizes->GetCount(); ++i) {
        TFontSize* size = face->Sizes->ItemT(i);
        for (const char* c = letters; *c; ++c) {
            TGlyph* glyph = size->Glyphs->NewItemT();
            glyph->Char.SetValue(static_cast<unsigned char>(*c));
            glyph->Width.SetValue(size->Value.GetValue() * 0.5);
            glyph->Height.SetValue(size->Value.GetValue());
            glyph->Spacing.SetValue(1.0);
        }
    }
}

// The window of the editing tests with the layout view the program gives it. The mixed face also
// has "é", "c" and "ß", the capitals face "É" and "C" (in size 30 of the mixed face a letter is
// 15 mm wide and 30 mm high, 1 mm apart).
class EditingWithView : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        render_test::BindLibraries();
        AddLetters(test_catalogue::MixedFaceId, "\xE9"
                                                "c\xDF");
        AddLetters(test_catalogue::CapitalsFaceId, "\xC9"
                                                   "C");
        auto view = std::make_unique<TMainWndLayoutView>(*wnd_);
        view_ = view.get();
        view_->SetModified = [this] { wnd_->MarkModified(); };
        wnd_->SetLayoutView(std::move(view));
        wnd_->RenderPreview();
        saveAnswer_ = win::IDNO;
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        // The next test installs the catalogue afresh, without the letters added here.
        GetFontCatalogue()->Faces->Clear();
    }

    TCharacter* Letter(int line, int index) const { return Line(line)->Characters->ItemT(index); }
    std::string WidthLabel(int line) const {
        return wnd_->findChild<QLabel*>("PLineHeight" + QString::number(line + 1))
            ->text()
            .toStdString();
    }
    QString StatusPanel(const char* name) const {
        auto* panel = wnd_->StatusBar->findChild<QLabel*>(name);
        return panel && panel->isVisibleTo(wnd_->StatusBar) ? panel->text() : QString();
    }
    void Mouse(QEvent::Type type, int x, int y) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, view_->LayoutBox()->mapToGlobal(at.toPoint()), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view_->LayoutBox(), &event);
    }
    // Presses on the `index`-th letter of the first line (size 30 of the mixed face).
    void PressOnLetter(int index) {
        pressedAt_ = QPoint(Px(7.5 + 16 * index), Px(15));
        Mouse(QEvent::MouseButtonPress, pressedAt_.x(), pressedAt_.y());
        ASSERT_TRUE(view_->Dragging());
        ASSERT_EQ(view_->DragCharacter(), Letter(0, index));
    }
    void MoveBy(int dx) { Mouse(QEvent::MouseMove, pressedAt_.x() + dx, pressedAt_.y()); }
    void ReleaseAt(int dx) {
        Mouse(QEvent::MouseButtonRelease, pressedAt_.x() + dx, pressedAt_.y());
    }
    // Lets the drag timer redraw the view as it does after the pointer stops.
    void WaitForTheDragRedraw() {
        QElapsedTimer waited;
        waited.start();
        while (wnd_->DragTimer->isActive() && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    TMainWndLayoutView* view_ = nullptr;
    QPoint pressedAt_;
};

TEST_F(EditingWithView, AFaceChangeTakesTheOtherCaseAndSaysWhatTheFaceLacks) {
    ChooseSize("20");
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Aébcß"));
    Focus(0);
    wnd_->APaste->trigger();
    ASSERT_EQ(Line(0)->GetText(), "A\xE9"
                                  "bc\xDF");
    EXPECT_TRUE(StatusPanel("MissingLettersPanel").isEmpty());

    ChooseFace(1); // capitals only, first size 40: 20 mm wide letters, 1 mm apart
    EXPECT_EQ(Line(0)->GetText(), "A\xC9"
                                  "BC\xDF");
    EXPECT_EQ(Editor(0)->text(), QString::fromUtf8("AÉBCß"));
    // Four letters on the template, and the one the face has in neither case named.
    EXPECT_EQ(WidthLabel(0), WidthText(4 * 20 + 3));
    EXPECT_TRUE(StatusPanel("MissingLettersPanel").contains(QString::fromUtf8("ß")))
        << StatusPanel("MissingLettersPanel").toStdString();
    EXPECT_EQ(UndoIds().back(), 3);

    // Undo brings back the letters, their face and their size, in the boxes too; so does redo.
    wnd_->AUndo->trigger();
    EXPECT_EQ(Editor(0)->text(), QString::fromUtf8("Aébcß"));
    EXPECT_EQ(wnd_->CBFontFaces->currentText(), "Mixed");
    EXPECT_EQ(wnd_->CBFontSizes->currentText(), "20");
    EXPECT_TRUE(StatusPanel("MissingLettersPanel").isEmpty());
    wnd_->ARedo->trigger();
    EXPECT_EQ(Editor(0)->text(), QString::fromUtf8("AÉBCß"));
    EXPECT_EQ(wnd_->CBFontFaces->currentText(), "Capitals");
    EXPECT_EQ(wnd_->CBFontSizes->currentText(), "40");
    EXPECT_FALSE(StatusPanel("MissingLettersPanel").isEmpty());
    // The next letter at a line start comes out in the letters' size.
    wnd_->AUndo->trigger();
    Type(1, "L");
    EXPECT_EQ(Sizes(1), (std::vector<std::uint32_t>{20}));
}

TEST_F(EditingWithView, AccentsTypedOrPastedAsSeparateMarksAreComposed) {
    Focus(0);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("e\u0301b"));
    wnd_->APaste->trigger();
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("e\u0301"));
    QApplication::sendEvent(Editor(0), &composed);
    EXPECT_EQ(Line(0)->GetText(), "\xE9"
                                  "b\xE9");
    EXPECT_EQ(Editor(0)->text(), QString::fromUtf8("ébé"));

    // A paste's hundred characters are letters with their marks, not the marks counted apart.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("e\u0301").repeated(60));
    Focus(1);
    wnd_->APaste->trigger();
    EXPECT_EQ(Line(1)->GetText(), std::string(60, '\xE9'));
}

TEST_F(EditingWithView, AVietnameseLetterTheCodePageLacksComposedIsTypedAsLetterAndMark) {
    platform::setCodePageForTesting(1258);
    AddLetters(test_catalogue::MixedFaceId, "\xEA\xEC"); // "ê" and the combining acute
    Focus(0);
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("ê\u0301"));
    QApplication::sendEvent(Editor(0), &composed);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u1EBF")); // the same, ready-made
    wnd_->APaste->trigger();
    EXPECT_EQ(Line(0)->GetText(), "\xEA\xEC\xEA\xEC");
    EXPECT_EQ(Editor(0)->text(), QString::fromUtf8("ê\u0301ê\u0301"));
}

TEST_F(EditingWithView, ALetterTheCodePageCannotHoldWholeIsLeftOutWholeAndNamed) {
    // Under each code page the face has the letters it holds: in 1250 0xA3 is "Ł" and 0xCA "Ę",
    // in 1252 0xC5 is "Å", 0xD8 "Ø" and 0xD1 "Ñ".
    AddLetters(test_catalogue::MixedFaceId, "MRTENOSZK \xC5\xD8\xD1\xA3\xCA");
    const struct {
        win::UINT codePage;
        const char* text;
        const char* line;
        const char* named;
        bool typed; // also typed key by key
    } cases[] = {
        {1250, "MÅRTEN ØSTER ÑOÑO", "MRTEN STER OO", "Å Ø Ñ", true},
        {1252, "MÅRTEN ØSTER ÑOÑO", "M\xC5RTEN \xD8STER \xD1O\xD1O", "", true},
        {1252, "ZAŁĘSKA", "ZASKA", "Ł Ę", true},
        {1250, "ZAŁĘSKA", "ZA\xA3\xCASKA", "", true},
        // A mark alone is shown on a circle, an invisible character by its code.
        {1252, "\u0301A\u200B", "A", "\u25CC\u0301 U+200B", false},
    };
    for (const auto& c : cases)
        for (const bool typing : {false, true}) {
            if (typing && !c.typed) continue;
            const std::string name =
                std::to_string(c.codePage) + (typing ? " typed " : " pasted ") + c.text;
            platform::setCodePageForTesting(c.codePage);
            wnd_->NewProject();
            Focus(0);
            if (typing) {
                SendText(Editor(0), c.text);
            } else {
                QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
                wnd_->APaste->trigger();
            }
            EXPECT_EQ(Line(0)->GetText(), c.line) << name;
            EXPECT_EQ(Editor(0)->text(), FromCodePage(c.line)) << name;
            EXPECT_EQ(StatusPanel("LettersLeftOutPanel"),
                      *c.named ? "Not in the system's character set, so left out: " +
                                     QString::fromUtf8(c.named)
                               : QString())
                << name;
        }
}

TEST_F(EditingWithView, TheLeftOutNoteStaysForTheProjectInTheCurrentLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    saveName_ = dir.filePath("names.ltp").toStdString();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("AŁ"));
    Focus(0);
    wnd_->APaste->trigger();
    const QString named =
        "Not in the system's character set, so left out: " + QString::fromUtf8("Ł");
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"), named);
    // Letters typed and pasted later leave it, and add theirs.
    SendText(Editor(0), "B");
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"), named);
    SendText(Editor(0), "Ę");
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"), named + QString::fromUtf8(" Ę"));

    registerGuiLanguages();
    wnd_->ShowLanguageDialog = [] { return GUILanguages()->FindByCode(LANG_DE)->Load(); };
    wnd_->ALanguage->trigger();
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"),
              QString::fromUtf8("Nicht im Zeichensatz des Systems, daher weggelassen: Ł Ę"));
    wnd_->ShowLanguageDialog = [] { return GUILanguages()->FindByCode(LANG_EN)->Load(); };
    wnd_->ALanguage->trigger();
    GUILanguages()->Clear();

    // Another project, new or opened, starts without it.
    wnd_->ASave->trigger();
    wnd_->NewProject();
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"), "");
    Focus(0);
    wnd_->APaste->trigger();
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"), named);
    ASSERT_TRUE(wnd_->LoadProjectFile(saveName_));
    EXPECT_EQ(Line(0)->GetText(), "AB");
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"), "");
}

TEST_F(EditingWithView, AVietnameseLetterIsNeverCutFromItsMark) {
    platform::setCodePageForTesting(1258);
    const QString toned = QString::fromUtf8("\u1EBF"); // here "ê" and the combining acute
    Focus(0);
    // A face without the mark takes the letter in neither way.
    AddLetters(test_catalogue::MixedFaceId, "\xEA");
    QGuiApplication::clipboard()->setText(toned);
    wnd_->APaste->trigger();
    QInputMethodEvent composed;
    composed.setCommitString(toned);
    QApplication::sendEvent(Editor(0), &composed);
    EXPECT_EQ(Line(0)->GetText(), "");

    // With the mark, a line with room for one letter more takes neither part.
    AddLetters(test_catalogue::MixedFaceId, "\xEC");
    wnd_->NewProject();
    Focus(0);
    QGuiApplication::clipboard()->setText(QString(99, 'A') + toned);
    wnd_->APaste->trigger();
    EXPECT_EQ(Line(0)->GetText(), std::string(99, 'A'));
    EXPECT_EQ(StatusPanel("LettersLeftOutPanel"),
              QString("A line holds at most 100 letters: the rest was left out"));
    QApplication::sendEvent(Editor(0), &composed);
    EXPECT_EQ(Line(0)->GetText(), std::string(99, 'A'));
}

TEST(CodePageComposition, MarksJoinTheirLettersWhereTheCodePageHasTheJoinedLetter) {
    struct Case {
        win::UINT codePage;
        const char* text;
        const char* expected;
    } cases[] = {
        {1252, "e\u0301", "\xE9"},
        {1252, "u\u0308A\u030A", "\xFC\xC5"},
        {1252, "\u00E9", "\xE9"},    // ready-made
        {1252, "a\u0301\u0301", ""}, // the second mark has nothing to join and no byte
        {1252, "\u0301", ""},        // a mark alone
        {1252, "\u212B", "\xC5"},    // the angstrom sign is the letter Å
        // The Vietnamese code page has some toned letters; the others are a letter and a mark.
        {1258, "a\u0300", "\xE0"},
        {1258, "\u00EA\u0301", "\xEA\xEC"},
        {1258, "e\u0302\u0301", "\xEA\xEC"},
        {1258, "\u1EBF", "\xEA\xEC"},
        {1258, "\u1EC7", "\xEA\xF2"}, // the circumflex joins past the dot below
        {1258, "\u1EDD", "\xF5\xCC"}, // the horn joins, the grave stays apart
        {1258, "\u0301", "\xEC"},     // a mark alone has a byte of its own here
        {1258, "\u0431\u0301", ""},   // the marks of a letter the code page lacks go with it
    };
    for (const Case& c : cases) {
        platform::setCodePageForTesting(c.codePage);
        EXPECT_EQ(CodePageBytes(QString::fromUtf8(c.text)), c.expected)
            << c.codePage << " " << c.text;
    }
    platform::setCodePageForTesting(0);
}

TEST_F(EditingWithView, ADragKeepsTheLetterInsideItsLine) {
    // Left aligned: a letter dragged far to the left stops at the line's start.
    Type(0, "ABL");
    PressOnLetter(1);
    MoveBy(-1500);
    ReleaseAt(-1500);
    EXPECT_DOUBLE_EQ(Letter(0, 1)->SpaceBefore.GetValue(), -16.0);
    EXPECT_EQ(WidthLabel(0), WidthText(31)); // B at 0, L after it at 16
    wnd_->AUndo->trigger();
    // The first letter cannot move left at all; to the right it moves freely.
    PressOnLetter(0);
    ReleaseAt(-200);
    EXPECT_EQ(Letter(0, 0)->SpaceBefore.GetValue(), 0.0);
    PressOnLetter(0);
    ReleaseAt(Px(10));
    EXPECT_NEAR(Letter(0, 0)->SpaceBefore.GetValue(), Px(10) * 25.4 / 96, 1e-9);

    // Right aligned, a letter dragged right moves the letters after it the other way: they stop
    // at the line's start.
    wnd_->ARightJustify->trigger();
    PressOnLetter(0);
    ReleaseAt(1500);
    EXPECT_DOUBLE_EQ(Letter(0, 0)->SpaceAfter.GetValue(), -16.0);
    EXPECT_EQ(WidthLabel(0), WidthText(31)); // B at 0, L after it at 16, A over B
}

TEST_F(EditingWithView, AnEditUndoOrRedoEndsADragFirst) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* text; // the first line afterwards
        Ids undoIds;
    } cases[] = {
        {"undo", [&] { SendKey(Editor(0), Qt::Key_Z, Qt::ControlModifier); }, "A", {1}},
        {"typing", [&] { SendText(Editor(0), "L"); }, "ABL", {1, 1, 1}},
        {"face", [&] { ChooseFace(1); }, "AB", {1, 1, 3}},
        // With the letter back in its place there is no letter spacing to reset first.
        {"alignment", [&] { wnd_->ACenter->trigger(); }, "AB", {1, 1, 4}},
    };
    for (const Case& c : cases) {
        wnd_->NewProject();
        Type(0, "AB");
        PressOnLetter(1);
        MoveBy(40);
        c.edit();
        EXPECT_FALSE(view_->Dragging()) << c.name;
        MoveBy(80);
        ReleaseAt(80);
        // The release records nothing, and the letter is as it was before the drag.
        EXPECT_EQ(Line(0)->GetText(), c.text) << c.name;
        EXPECT_EQ(UndoIds(), c.undoIds) << c.name;
        if (Line(0)->Characters->GetCount() > 1) {
            EXPECT_EQ(Letter(0, 1)->SpaceBefore.GetValue(), 0.0) << c.name;
        }
    }

    // An undo during the drag leaves the letter to redo, unmoved.
    wnd_->NewProject();
    Type(0, "AB");
    PressOnLetter(1);
    MoveBy(40);
    SendKey(Editor(0), Qt::Key_Z, Qt::ControlModifier);
    ReleaseAt(80);
    ASSERT_TRUE(wnd_->ARedo->isEnabled());
    SendKey(Editor(0), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Line(0)->GetText(), "AB");
    EXPECT_EQ(Letter(0, 1)->SpaceBefore.GetValue(), 0.0);
    // And a drag of a letter that is gone by the release records nothing.
    PressOnLetter(1);
    MoveBy(40);
    Line(0)->Characters->RemoveItemInGroup(1, Letter(0, 1));
    const Ids removed = UndoIds();
    ReleaseAt(80);
    EXPECT_EQ(UndoIds(), removed);
    EXPECT_FALSE(view_->Dragging());
}

TEST_F(EditingWithView, ASaveDuringADragWritesTheLetterAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    saveName_ = dir.filePath("dragged.ltp").toStdString();
    Type(0, "AB");
    PressOnLetter(1);
    MoveBy(40);
    wnd_->ASave->trigger();
    EXPECT_FALSE(view_->Dragging());
    ReleaseAt(80);
    EXPECT_EQ(
        ReadProjectFile(saveName_)->Lines->ItemT(0)->Characters->ItemT(1)->SpaceBefore.GetValue(),
        0.0);
    EXPECT_EQ(Letter(0, 1)->SpaceBefore.GetValue(), 0.0);
}

TEST_F(EditingWithView, ClosingDuringADragEndsItBeforeTheSaveQuestion) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        int answer;
        std::function<void()> close;
        bool closed;
    } cases[] = {
        {"F10", win::IDYES, [&] { SendKey(Editor(0), Qt::Key_F10); }, true},
        {"window", win::IDYES, [&] { wnd_->close(); }, true},
        // Cancel keeps the window, with the drag ended as any other command ends it.
        {"cancel", win::IDCANCEL, [&] { wnd_->close(); }, false},
    };
    for (const auto& c : cases) {
        wnd_->show();
        wnd_->NewProject();
        saveName_ = dir.filePath(QString(c.name) + ".ltp").toStdString();
        saveAnswer_ = c.answer;
        Type(0, "AB");
        PressOnLetter(1);
        MoveBy(40);
        c.close();
        EXPECT_EQ(wnd_->isVisible(), !c.closed) << c.name;
        EXPECT_FALSE(view_->Dragging()) << c.name;
        ReleaseAt(80);
        EXPECT_EQ(Letter(0, 1)->SpaceBefore.GetValue(), 0.0) << c.name;
        EXPECT_EQ(UndoIds(), (Ids{1, 1})) << c.name;
        if (c.closed)
            EXPECT_EQ(ReadProjectFile(saveName_)
                          ->Lines->ItemT(0)
                          ->Characters->ItemT(1)
                          ->SpaceBefore.GetValue(),
                      0.0)
                << c.name;
        else
            EXPECT_TRUE(wnd_->Modified()) << c.name;
    }
}

TEST_F(EditingWithView, EscapeDuringADragShowsTheLineAsItWas) {
    Type(0, "AB");
    PressOnLetter(1);
    MoveBy(Px(10));
    WaitForTheDragRedraw();
    EXPECT_EQ(WidthLabel(0), WidthText(31 + Px(10) * 25.4 / 96));
    // Escape where no key refreshes the labels by itself.
    auto* upDown = wnd_->findChild<QSpinBox*>("UDTextSpacing2");
    upDown->setFocus();
    SendKey(upDown, Qt::Key_Escape);
    EXPECT_FALSE(view_->Dragging());
    EXPECT_EQ(WidthLabel(0), WidthText(31));
    EXPECT_EQ(Letter(0, 1)->SpaceBefore.GetValue(), 0.0);
}

TEST_F(EditingWithView, TheZoomCommandsTakeTheirCaptionsFromTheLanguage) {
    registerGuiLanguages();
    // Finnish between the others, whose zoom texts are alike, so that a panel left in the
    // language before shows.
    const struct {
        int32_t code;
        const char *in, *out, *zoom;
    } languages[] = {{LANG_DE, "Vergrößern", "Verkleinern", "Zoom: 100 %"},
                     {LANG_FI, "Lähennä", "Loitonna", "Zoomaus: 100 %"},
                     {LANG_IT, "Ingrandisci", "Riduci", "Zoom: 100 %"},
                     {LANG_EN, "Zoom in", "Zoom out", "Zoom: 100 %"}};
    for (const auto& language : languages) {
        GUILanguages()->FindByCode(language.code)->Load();
        MRV_UpdateMe(static_cast<QObject*>(wnd_.get()));
        EXPECT_EQ(wnd_->AZoomIn->text(), QString::fromUtf8(language.in));
        EXPECT_EQ(wnd_->AZoomOut->text(), QString::fromUtf8(language.out));
        // The status bar's texts come from the language too, written as the view is drawn.
        wnd_->RenderPreview();
        EXPECT_EQ(StatusPanel("ZoomPanel"), QString::fromUtf8(language.zoom));
    }
    // The language command shows the view's texts in the chosen language at once.
    wnd_->ShowLanguageDialog = [] { return GUILanguages()->FindByCode(LANG_PL)->Load(); };
    wnd_->ALanguage->trigger();
    EXPECT_EQ(StatusPanel("ZoomPanel"), QString::fromUtf8("Powiększenie: 100 %"));
    GUILanguages()->Clear();
}

} // namespace
