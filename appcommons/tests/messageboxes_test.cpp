/*
 * Checks the message-box functions by answering each box from inside its own modal loop.
 * answerNextBox queues a zero-delay timer before the call. The timer fires once the box runs its
 * event loop, records the box's caption, text, icon, buttons and override cursor into a SeenBox
 * owned by the test, and then clicks a button or rejects the box. The tests compare the recorded
 * box and the returned win:: result with the flags that were passed.
 */
#include "appcommons/appcommons.h"
#include "appcommons/messageboxes.h"

#include "test_app.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // BitmapCursor stands for no override cursor, as answerNextBox records it.
    Qt::CursorShape cursor = Qt::BitmapCursor;
};

// Answers the next message box with `press` (or closes it with Escape when NoButton) and records
// what it showed.
void answerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
    // The zero delay defers the lambda to the event loop the modal box starts, so it runs while
    // the box is shown; seen must outlive that.
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                QGuiApplication::overrideCursor() != nullptr
                    ? QGuiApplication::overrideCursor()->shape()
                    : Qt::BitmapCursor};
        // reject closes the box as Escape would.
        if (press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(press)->click();
    });
}

TEST(MessageBoxes, FlagsGiveIconButtonsAndResult) {
    testApp();
    // Each case pairs win:: flags with the icon and buttons Qt must show, the button pressed and
    // the expected return code.
    const struct {
        unsigned flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        int result;
    } cases[] = {
        {win::MB_ICONERROR, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, win::IDOK},
        {win::MB_YESNOCANCEL, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, win::IDNO},
        {win::MB_YESNOCANCEL | win::MB_ICONQUESTION, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
         win::IDCANCEL},
        // Closing without a button answers Cancel where there is one.
        {win::MB_YESNOCANCEL, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton,
         win::IDCANCEL},
        {win::MB_OKCANCEL | win::MB_ICONWARNING, QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, win::IDOK},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        answerNextBox(seen, c.press);
        EXPECT_EQ(MsgBox("Zapisać projekt?", c.flags), c.result) << c.flags;
        // Every case expects the application name as the caption.
        EXPECT_EQ(seen.caption, "Lettora");
        EXPECT_EQ(seen.text, QString::fromUtf8("Zapisać projekt?"));
        EXPECT_EQ(seen.icon, c.icon) << c.flags;
        EXPECT_EQ(seen.buttons, c.buttons) << c.flags;
    }
}

TEST(MessageBoxes, ArrowWhileShownThenTheCallersCursorAgain) {
    testApp();
    // A wait cursor set by the caller must give way to an arrow while the box is up, then come
    // back.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SeenBox seen;
    answerNextBox(seen, QMessageBox::Ok);
    NotifyMsg("done");
    EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Drops the test's own override so later tests see none.
    QGuiApplication::restoreOverrideCursor();
}

TEST(MessageBoxes, ConfirmIsTrueOnlyForYes) {
    testApp();
    SeenBox seen;
    answerNextBox(seen, QMessageBox::Yes);
    EXPECT_TRUE(ConfirmMsg("Continue?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    answerNextBox(seen, QMessageBox::No);
    EXPECT_FALSE(ConfirmMsg("Continue?"));
    answerNextBox(seen, QMessageBox::Ok);
    WarnMsg("careful");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    answerNextBox(seen, QMessageBox::Ok);
    ErrorMsg("failed");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

// A failure reported before the application object exists must not take the process down.
TEST(MessageBoxesDeathTest, WithoutAnApplicationTheTextGoesToTheErrorOutput) {
    // The threadsafe style re-runs the test binary for the statement, so the child has no
    // QApplication even when earlier tests created one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit turns the returned code into the exit status; the text is expected on the error
    // output as caption, colon and text.
    EXPECT_EXIT(std::exit(win::MessageBoxA(nullptr, "Cannot load libzolvex.so.", "Lettora",
                                           win::MB_ICONERROR)),
                ::testing::ExitedWithCode(win::IDOK), "Lettora: Cannot load libzolvex.so.");
    // Yes/No/Cancel with no application answers IDCANCEL; the question mark is escaped for the
    // regex.
    EXPECT_EXIT(std::exit(win::MessageBoxA(nullptr, "Save?", "Lettora", win::MB_YESNOCANCEL)),
                ::testing::ExitedWithCode(win::IDCANCEL), "Save\\?");
}

} // namespace
