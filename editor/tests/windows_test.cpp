// The about box, the splash, the progress window and the licence window.
#include "appcommons/appcommons.h"
#include "editor/about_window.h"
#include "editor/language_window.h"
#include "editor/licence_window.h"
#include "editor/preview_progress_window.h"
#include "editor/settings.h"
#include "editor/splash_window.h"
#include "editor/startup.h"

#include "window_test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

// QtGui's own entry for a mouse event from the window system, the way a real click arrives:
// through the modality checks, unlike an event sent straight to a widget.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

// Sends a press and then a release through qt_handleMouseEvent at the widget's point, mapped into
// its top-level window and onto the screen, so the click is routed the way the window system would
// route it, modal dialogs included.
void clickAt(QWidget* widget, QPoint where) {
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint local = widget->mapTo(widget->window(), where);
    const QPoint global = widget->mapToGlobal(where);
    // The timestamp grows by 10 for each event, so every event is later than the one before it,
    // across calls too.
    static int timestamp = 1000;
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, timestamp += 10);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp += 10);
}

class Windows : public ::testing::Test {
protected:
    // Each test starts with the languages registered and English current, and clears them
    // afterwards.
    void SetUp() override { registerGuiLanguages(); }
    void TearDown() override { GUILanguages()->Clear(); }
};

TEST_F(Windows, AboutBoxShowsTheBuildAndTheLanguageTexts) {
    TAboutWnd about;
    // MRV_UpdateMe fills the box with the current language's texts, so the texts checked below are
    // the English ones.
    MRV_UpdateMe(static_cast<QObject*>(&about));
    EXPECT_EQ(about.objectName(), "AboutWnd");
    EXPECT_EQ(about.LBuild->text(), "build 2.1.0.15293");
    EXPECT_EQ(about.LTitle->text().toStdString(), MyApp()->GetShortName());
    EXPECT_EQ(about.LWWW->text().toStdString(), MyApp()->MyWWW);
    EXPECT_EQ(about.LWWW->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.BClose->text(), "Close");
    EXPECT_EQ(about.BHelp->text(), "Help");
    EXPECT_EQ(about.LPublisher->text(), "Published by the Lettora developers");
    ASSERT_FALSE(about.Image1->pixmap().isNull());
    EXPECT_EQ(about.Image1->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(about.Image1->size(), QSize(64, 64));

    // Escape and Close end the box.
    about.show();
    about.BClose->click();
    EXPECT_FALSE(about.isVisible());
    about.show();
    // Escape sent straight to the box must close it as Close does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&about, &escape);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(Windows, SplashClosesAndFreesItselfOnAClickOrAKey) {
    for (const bool byKey : {false, true}) {
        SplashWnd = new TSplashWnd;
        // The QPointer turns null when the splash is destroyed, which the raw SplashWnd pointer
        // alone cannot show.
        QPointer<TSplashWnd> splash = SplashWnd;
        splash->show();
        if (byKey) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(splash, &key);
        } else {
            clickAt(splash->Image1, splash->Image1->rect().center());
        }
        // The splash frees itself through a deferred delete, so those events are delivered before
        // the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(splash.isNull()) << byKey;
        EXPECT_EQ(SplashWnd, nullptr) << byKey;
    }
    // Freed by its owner instead: the variable is cleared too.
    SplashWnd = new TSplashWnd;
    // Deleting it directly clears SplashWnd as well, so the splash resets the global when it is
    // destroyed.
    delete SplashWnd;
    EXPECT_EQ(SplashWnd, nullptr);
}

TEST_F(Windows, ClickingTheSplashDuringTheStartUpLanguageDialogClosesIt) {
    const int32_t saved = GetLocalSettings()->Language;
    // Language -1 makes start-up ask for a language in LangWnd2; the saved value is restored at
    // the end.
    GetLocalSettings()->Language = -1;
    SplashWnd = new TSplashWnd;
    QPointer<TSplashWnd> splash = SplashWnd;
    splash->show();

    bool dialogWasUp = false;
    // ChooseLanguageAtStartup blocks in the modal dialog, so the test acts from a zero timer that
    // runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(LangWnd2, nullptr);
        dialogWasUp = LangWnd2->isVisible() && QApplication::activeModalWidget() == LangWnd2;
        // The click passes through the modality checks, yet it must still close the splash while
        // the dialog is up.
        clickAt(splash->Image1, splash->Image1->rect().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Start-up goes on with the dialog: OK picks the preselected language.
        LangWnd2->BOK->click();
    });
    ChooseLanguageAtStartup();
    EXPECT_TRUE(dialogWasUp);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(SplashWnd, nullptr);
    EXPECT_EQ(LangWnd2, nullptr);
    // The language preselected, and so picked by OK, is Italian.
    EXPECT_EQ(GetLocalSettings()->Language, LANG_IT);
    GetLocalSettings()->Language = saved;
}

TEST_F(Windows, ProgressWindowStatusAndTexts) {
    TPreviewProgressWnd progress;
    EXPECT_EQ(progress.objectName(), "PreviewProgressWnd");
    // Status stays true while the job may go on; Cancel turns it false and hides the window.
    EXPECT_TRUE(progress.Status());
    EXPECT_TRUE(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    progress.show();
    EXPECT_EQ(progress.focusWidget(), progress.BCancel);
    progress.BCancel->click();
    EXPECT_FALSE(progress.Status());
    EXPECT_FALSE(progress.isVisible());
    progress.show(); // showing again starts a new job
    EXPECT_TRUE(progress.Status());

    const struct {
        void (TPreviewProgressWnd::*set)();
        const char* caption;
        const char* message;
    } cases[] = {
        {&TPreviewProgressWnd::SetForPrinting, "PrintCaption", "PrintMessage"},
        {&TPreviewProgressWnd::SetForPreview, "PreviewCaption", "PreviewMessage"},
        {&TPreviewProgressWnd::SetForPDF, "PDFCaption", "PDFMessage"},
    };
    for (const auto& c : cases) {
        (progress.*c.set)();
        const std::string caption = MRV_LngStr("PREVIEWPROGRESSWND", c.caption);
        EXPECT_FALSE(caption.empty()) << c.caption;
        EXPECT_EQ(progress.windowTitle().toStdString(), caption);
        EXPECT_EQ(progress.LMessage->text().toStdString(),
                  MRV_LngStr("PREVIEWPROGRESSWND", c.message));
    }
    // SetForPDF, the last setter applied, leaves the English caption.
    EXPECT_EQ(progress.windowTitle(), "PDF export");
}

TEST_F(Windows, LicenceWindowIsAReadOnlyTextThatCloses) {
    TLicenceWnd licence;
    EXPECT_EQ(licence.objectName(), "LicenceWnd");
    // The licence text is shown read-only, and Close hides the window.
    EXPECT_TRUE(licence.Memo1->isReadOnly());
    EXPECT_EQ(licence.Memo1->toPlainText(), ""); // the program carries no licence text
    licence.show();
    licence.BClose->click();
    EXPECT_FALSE(licence.isVisible());
}

} // namespace
