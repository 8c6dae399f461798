// The tests' message-box watcher: it presses the button a test answers with, and a box without
// that button fails the test instead of leaving it waiting.
#include "editor_fixture.h"
#include "window_test_support.h"

#include <gtest/gtest-spi.h>

namespace {

// Closes a box that is still open after `limit`, so that a watcher that does not answer fails
// the test instead of hanging it.
int ExecWithin(QMessageBox& box, int limit) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&box] {
        if (box.isVisible()) box.done(-1);
    });
    guard.start(limit);
    return box.exec();
}

TEST(MessageBoxWatcher, PressesTheButtonTheTestAnswersWith) {
    EditorTestApp();
    QMessageBox box(QMessageBox::NoIcon, "Lettora", "Replace?", QMessageBox::Yes | QMessageBox::No);
    MessageBoxWatcher watcher;
    watcher.answer = QMessageBox::No;
    EXPECT_EQ(ExecWithin(box, 5000), QMessageBox::No);
    EXPECT_EQ(watcher.texts, QStringList{"Replace?"});
}

TEST(MessageBoxWatcher, ABoxWithoutTheAnswersButtonFailsTheTestAndIsClosed) {
    EditorTestApp();
    QMessageBox box(QMessageBox::NoIcon, "Lettora", "Replace?", QMessageBox::Yes | QMessageBox::No);
    MessageBoxWatcher watcher;
    watcher.answer = QMessageBox::Cancel;
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = ExecWithin(box, 5000), "lacks the button");
    EXPECT_NE(result, -1) << "the box stayed open until the guard closed it";
    EXPECT_FALSE(box.isVisible());
}

} // namespace
