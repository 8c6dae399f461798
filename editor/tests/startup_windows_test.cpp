// Start-up's windows on a real X server with a window manager: the first-start language dialog
// comes up above the splash, and the message of a failed start-up is shown after the splash has
// gone. The program itself runs, from a program directory of the test's own.
#include "window_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

constexpr int StartTimeoutMs = 60000;

// One top-level window as the window manager lists it.
struct ClientWindow {
    QString id;
    QString type; // the first of its window types, e.g. "_NET_WM_WINDOW_TYPE_SPLASH"
    QString name;
};

bool toolsPresent() {
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
    return true;
}

// An X server of its own (Xvfb on a display it picks itself) with openbox managing it; both end
// with the object. What runs on it has a home folder of the desktop's own, removed with it, so
// that the window manager's log and any cache stay out of the user's home.
class Desktop {
public:
    ~Desktop() {
        for (QProcess* process : {&windowManager_, &server_}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Empty when the desktop is up, otherwise what failed.
    std::string Start() {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1366x768x24"});
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 20000 &&
               server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(200);
            number += server_.readAllStandardOutput();
        }
        if (!number.contains('\n')) return "Xvfb did not start";
        display_ = ":" + QString::fromLatin1(number.trimmed());

        windowManager_.setProcessEnvironment(Environment());
        windowManager_.start("openbox", {"--sm-disable"});
        const bool managed = WaitFor([this] {
            return xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        });
        return managed ? std::string() : "openbox did not start on " + display_.toStdString();
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", home_.path());
        environment.insert("XDG_CACHE_HOME", home_.filePath(".cache"));
        return environment;
    }

    // The managed windows, bottom to top.
    std::vector<ClientWindow> Stacking() const {
        std::vector<ClientWindow> windows;
        const QString list = xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
        static const QRegularExpression idPattern("0x[0-9a-f]+");
        for (auto match = idPattern.globalMatch(list.section('#', 1)); match.hasNext();) {
            ClientWindow window{match.next().captured(), {}, {}};
            const QString properties = xprop({"-id", window.id, "_NET_WM_WINDOW_TYPE", "WM_NAME"});
            static const QRegularExpression typePattern("_NET_WM_WINDOW_TYPE\\(ATOM\\) = (\\w+)");
            static const QRegularExpression namePattern("WM_NAME\\(\\w+\\) = \"(.*)\"");
            window.type = typePattern.match(properties).captured(1);
            window.name = namePattern.match(properties).captured(1);
            windows.push_back(window);
        }
        return windows;
    }

    // Polls `done` until it holds or the start-up time has run out.
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > StartTimeoutMs) return false;
            QThread::msleep(100);
        }
        return true;
    }

private:
    QString xprop(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start("xprop", QStringList{"-display", display_} + arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir home_;
    QProcess server_;
    QProcess windowManager_;
    QString display_;
};

std::optional<size_t> findWindow(const std::vector<ClientWindow>& windows, const QString& type) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const ClientWindow& w) { return w.type == type; });
    if (found == windows.end()) return std::nullopt;
    return size_t(found - windows.begin());
}

std::string describe(const std::vector<ClientWindow>& windows) {
    std::string text;
    for (const ClientWindow& w : windows)
        text += (w.id + " " + w.type + " \"" + w.name + "\"\n").toStdString();
    return text;
}

class StartupWindows : public ::testing::Test {
protected:
    void SetUp() override {
        windowTestApp();
        if (!toolsPresent())
            GTEST_SKIP() << "Xvfb, openbox and xprop are needed to run the program under a window "
                            "manager; scripts/deps installs them";
        const std::string failure = desktop_.Start();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    void TearDown() override {
        program_.kill();
        program_.waitForFinished(5000);
    }

    // The built program directory, the program copied (it finds its directory from its own
    // path) and everything else linked, but for the settings and the font files left out.
    void StageProgramDirectory(std::initializer_list<QString> missingFonts = {}) {
        const QDir built(LETTORA_APP_DIR);
        for (const QFileInfo& entry :
             built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString target = dir_.filePath(entry.fileName());
            if (entry.fileName() == "lettora.ini") continue;
            if (entry.fileName() == "lettora") {
                ASSERT_TRUE(QFile::copy(entry.filePath(), target));
                QFile::setPermissions(target, entry.permissions());
            } else if (entry.fileName() == "Fonts") {
                ASSERT_TRUE(QDir().mkdir(target));
                for (const QFileInfo& font : QDir(entry.filePath()).entryInfoList(QDir::Files)) {
                    if (!std::count(missingFonts.begin(), missingFonts.end(), font.fileName())) {
                        ASSERT_TRUE(QFile::link(font.filePath(), target + "/" + font.fileName()));
                    }
                }
            } else {
                ASSERT_TRUE(QFile::link(entry.filePath(), target));
            }
        }
    }

    void StartProgram() {
        QProcessEnvironment environment = desktop_.Environment();
        // The X client library hands the sanitiser's strict string checks strings that end at
        // a length, not a NUL; and the program is ended by a signal, not to be checked for leaks.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(dir_.filePath("lettora"), {});
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // The managed windows once a dialog has come up, or nothing when none came.
    std::optional<std::vector<ClientWindow>> WaitForDialog() {
        std::vector<ClientWindow> windows;
        const bool shown = Desktop::WaitFor([&] {
            windows = desktop_.Stacking();
            return findWindow(windows, "_NET_WM_WINDOW_TYPE_DIALOG").has_value() ||
                   program_.state() == QProcess::NotRunning;
        });
        if (!shown || program_.state() == QProcess::NotRunning) return std::nullopt;
        // Let the window manager settle any restacking the dialog asked for.
        QThread::msleep(500);
        return desktop_.Stacking();
    }

    Desktop desktop_;
    QTemporaryDir dir_;
    QProcess program_;
};

TEST_F(StartupWindows, TheFirstStartLanguageDialogIsAboveTheSplash) {
    StageProgramDirectory();
    StartProgram();
    const auto windows = WaitForDialog();
    ASSERT_TRUE(windows.has_value()) << "no language dialog came up";
    const auto dialog = findWindow(*windows, "_NET_WM_WINDOW_TYPE_DIALOG");
    const auto splash = findWindow(*windows, "_NET_WM_WINDOW_TYPE_SPLASH");
    ASSERT_TRUE(splash.has_value()) << describe(*windows);
    EXPECT_GT(*dialog, *splash) << describe(*windows);
    EXPECT_EQ(windows->at(*dialog).name, "Selezione della lingua") << describe(*windows);
}

TEST_F(StartupWindows, AFailedStartUpShowsItsMessageAfterTheSplashHasGone) {
    StageProgramDirectory({"dejavu-serif.xml"});
    QFile settings(dir_.filePath("lettora.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[SETTINGS]\r\nLanguage=1\r\n");
    settings.close();
    StartProgram();
    const auto windows = WaitForDialog();
    ASSERT_TRUE(windows.has_value()) << "no message came up";
    EXPECT_FALSE(findWindow(*windows, "_NET_WM_WINDOW_TYPE_SPLASH").has_value())
        << describe(*windows);
}

} // namespace
