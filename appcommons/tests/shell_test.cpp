// The shell part of the platform layer: which address ShellExecuteA hands to the desktop.
#include "platform/shell.h"

#include "test_app.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Takes the place of the desktop's viewers for the schemes it is registered for.
class Viewer : public QObject {
    Q_OBJECT

public:
    // URLs in the order the handlers delivered them.
    QList<QUrl> opened;

public slots:
    // setUrlHandler invokes the handler through this slot's name, so it must stay a slot.
    void open(const QUrl& url) { opened << url; }
};

// Turns ShellExecuteA's HINSTANCE into an integer; values above 32 mean success and smaller ones
// are error codes.
uintptr_t code(win::HINSTANCE result) {
    return reinterpret_cast<uintptr_t>(result);
}

TEST(ShellExecute, OpensFilesAndAddressesWithTheDesktopsViewer) {
    testApp();
    Viewer viewer;
    QDesktopServices::setUrlHandler("file", &viewer, "open");
    QDesktopServices::setUrlHandler("https", &viewer, "open");

    // The data path is joined directly to the file name, so it must end in a separator.
    const std::string dir = LETTORA_TEST_DATA;
    // The relative name is resolved against the directory argument; the null verb below opens too.
    EXPECT_GT(code(win::ShellExecuteA(nullptr, "open", "shell_test.cpp", nullptr, dir.c_str(),
                                      win::SW_SHOWNORMAL)),
              32u);
    EXPECT_GT(code(win::ShellExecuteA(nullptr, nullptr, "https://example.org/update", nullptr,
                                      nullptr, win::SW_SHOWNORMAL)),
              32u);
    ASSERT_EQ(viewer.opened.size(), 2);
    EXPECT_EQ(viewer.opened[0],
              QUrl::fromLocalFile(QString::fromStdString(dir + "shell_test.cpp")));
    EXPECT_EQ(viewer.opened[1], QUrl("https://example.org/update"));

    // Failures return error codes and reach no viewer: a missing file, the print verb and an empty
    // name.
    EXPECT_EQ(code(win::ShellExecuteA(nullptr, "open", "no_such_help.chm", nullptr, dir.c_str(),
                                      win::SW_SHOWNORMAL)),
              win::SE_ERR_FNF);
    EXPECT_EQ(code(win::ShellExecuteA(nullptr, "print", "shell_test.cpp", nullptr, dir.c_str(),
                                      win::SW_SHOWNORMAL)),
              win::SE_ERR_ACCESSDENIED);
    EXPECT_EQ(code(win::ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 0)), win::SE_ERR_FNF);
    EXPECT_EQ(viewer.opened.size(), 2);

    // Removes the handlers so no later call reaches the destroyed viewer.
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
}

} // namespace

#include "shell_test.moc"
