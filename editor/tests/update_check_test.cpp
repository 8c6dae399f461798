// The update check: the version comparison, the update host setting, and whole checks against a
// server of the test's own on 127.0.0.1.
#include "appcommons/exception.h"
#include "editor/update_check.h"
#include "editor/update_window.h"

#include "window_test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace {

// Each case compares the fields as numbers, left to right; the remote is newer only when the first
// field that differs is larger there, so equal versions are not newer and 10 beats 2.
TEST(UpdateVersions, FirstDifferingFieldDecides) {
    const struct {
        const char* local;
        const char* remote;
        bool newer;
    } cases[] = {
        {"2.1.0.15293", "2.1.0.15293", false}, {"2.1.0.15293", "2.1.1.0", true},
        {"2.1.0.15293", "2.0.9.99999", false}, {"2.1.0.15293", "2.1.0.15294", true},
        {"2.1.0.15293", "10.0.0.0", true},     // numbers, not texts
        {"2.1.0.15293", " 2.1.0.15294", true}, // leading blanks, as the number conversion takes
        {"2.1.0.15293", "+2.1.0.15294", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.local, c.remote), c.newer) << c.local << " " << c.remote;
}

// A remote text that is not exactly four dot-separated numbers makes the comparison throw
// Exception instead of answering false.
TEST(UpdateVersions, TextsThatAreNotVersionsRaise) {
    const char* remotes[] = {
        "3",                 // no dots: an empty first field
        "2.1.0.15294\n",     // a line break after the fourth number
        "2.1.0.15294\r\n",   //
        "2.1.0.15293.1",     // a fifth field ends up in the fourth
        "2.1",               // too few fields
        "",                  //
        "2..0.1",            // an empty field
        "2.1.0.99999999999", // out of range
        "2.1.0.0x10",        //
        "<html>404</html>",  //
        "2.1.0.15293 ",      // trailing blank
        "3.x.0.0",           // a newer first field does not excuse the rest
        "2.1.1.0\n",         //
    };
    for (const char* remote : remotes)
        EXPECT_THROW(IsNewerVersion("2.1.0.15293", remote), Exception) << remote;
    // The length constructor keeps the NUL that a C string would cut off, so a NUL after the
    // fourth number must raise too.
    const std::string withNul("2.1.0.15293\0", 12);
    EXPECT_THROW(IsNewerVersion("2.1.0.15293", withNul), Exception);
    // A malformed local version raises as well, not only a remote one.
    EXPECT_THROW(IsNewerVersion("2.1", "2.1.0.0"), Exception);
}

// UpdateHostSetting reads UpdateHost from the SETTINGS section of the ini file; a missing file, a
// missing key and an empty value each fall back to DefaultUpdateHost.
TEST(UpdateHost, IniKeyOverridesTheBuildDefault) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("lettora.ini").toStdString();
    EXPECT_EQ(UpdateHostSetting(path), DefaultUpdateHost()); // no file
    std::ofstream(path) << "[SETTINGS]\r\nLanguage=1\r\n";
    EXPECT_EQ(UpdateHostSetting(path), DefaultUpdateHost()); // no key
    std::ofstream(path) << "[SETTINGS]\r\nUpdateHost=\r\n";
    EXPECT_EQ(UpdateHostSetting(path), DefaultUpdateHost()); // empty key
    // The section and the key match without regard to case, and the value keeps its port.
    std::ofstream(path) << "[Settings]\r\nupdatehost=updates.example.org:8080\r\n";
    EXPECT_EQ(UpdateHostSetting(path), "updates.example.org:8080");
    EXPECT_FALSE(DefaultUpdateHost().empty());
}

// An HTTP server on 127.0.0.1 that answers each path with a fixed status and body; a path
// without an answer gets 404, and a silent path gets no answer at all.
class UpdateServer {
public:
    // One canned reply: status and body, plus silent, which makes the server read the request and
    // never answer it.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false;
    };

    // Port 0 lets the system choose a free port; every pending connection is served as soon as it
    // arrives.
    UpdateServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }
    // Answers are keyed by the full request path, so the file "version.txt" answers the request
    // for "/web-content/aggiornamenti/version.txt".
    void answer(const QByteArray& file, Answer a) {
        answers_["/web-content/aggiornamenti/" + file] = a;
    }

    // The path of every request received, in order, so tests can check what was asked and what was
    // not.
    QList<QByteArray> requested;

private:
    // The request is collected over several readyRead signals in a shared buffer until the blank
    // line that ends the headers; the second space-separated word of the request line is taken as
    // the path.
    void serve(QTcpSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            const QByteArray path = request->split(' ').value(1);
            requested.append(path);
            const auto found = answers_.find(path);
            const Answer a = found != answers_.end() ? found->second : Answer{404, "not here"};
            // A silent answer leaves the socket open and unanswered, so the client can only end
            // the wait by its own timeout.
            if (a.silent) return;
            socket->write("HTTP/1.1 " + QByteArray::number(a.status) +
                          " X\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + a.body);
            // Closing after the write, together with Connection: close, ends the exchange once the
            // body is sent.
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    std::map<QByteArray, Answer> answers_;
};

// The English message that every failed check is expected to show.
const std::string ConnectError = "Can't connect to update server.";

// The messages shown, one per line.
std::string shown(const QStringList& texts) {
    // Joining lets an empty list compare equal to "" and shows several boxes as several lines.
    return texts.join('\n').toStdString();
}
const QByteArray Page =
    "<html><body><h1>Lettora 2.1.1</h1><a href=\"notes.htm\">Notes</a></body></html>";

class UpdateCheck : public ::testing::Test {
protected:
    // The server's sockets need the application before the fixture is built.
    static void SetUpTestSuite() { windowTestApp(); }
    void SetUp() override { registerGuiLanguages(); }
    // Clearing the languages after each test makes the next SetUp register them afresh, with
    // English current again.
    void TearDown() override { GUILanguages()->Clear(); }

    // Runs a whole check against the server; the messages shown are in `messages`.
    bool check(TUpdateWnd& window) {
        // The watcher must exist before Check runs, so that boxes opened during the check are
        // recorded and answered.
        MessageBoxWatcher watcher;
        window.SetUpdateHost(server.host());
        const bool newer = window.Check();
        messages = watcher.texts;
        // The busy cursor must be restored after every check, whatever its outcome.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        return newer;
    }

    UpdateServer server;
    QStringList messages;
};

// Only a newer version leads to the page being fetched and shown; a body that is not a version
// shows the connection error instead of a page.
TEST_F(UpdateCheck, VersionBodiesDecideWhetherThePageIsShown) {
    server.answer("lettora.htm", {200, Page});
    const struct {
        QByteArray body;
        bool newer;
        bool error;
    } cases[] = {
        {"2.1.0.15293", false, false},
        {"2.1.1.0", true, false},
        {"2.0.9.99999", false, false},
        {"3", false, true},
        {"2.1.1.0\r\n", false, true},
        {"garbage", false, true},
        {"", false, true},
    };
    for (const auto& c : cases) {
        server.answer("version.txt", {200, c.body});
        TUpdateWnd window;
        EXPECT_EQ(check(window), c.newer) << c.body.constData();
        EXPECT_EQ(shown(messages), c.error ? ConnectError : "") << c.body.constData();
        EXPECT_EQ(window.WebBrowser->toPlainText().contains("Lettora 2.1.1"), c.newer);
    }
    // The version file is always asked for first; the page is asked for at least once over the
    // cases.
    EXPECT_EQ(server.requested.first(), "/web-content/aggiornamenti/version.txt");
    EXPECT_TRUE(server.requested.contains("/web-content/aggiornamenti/lettora.htm"));
}

// The browser's base URL is the update folder, so a relative link such as notes.htm points back
// into the server's folder.
TEST_F(UpdateCheck, ThePageLinksResolveAgainstTheUpdateFolder) {
    server.answer("version.txt", {200, "2.1.1.0"});
    server.answer("lettora.htm", {200, Page});
    TUpdateWnd window;
    ASSERT_TRUE(check(window));
    EXPECT_EQ(
        window.WebBrowser->document()->baseUrl().resolved(QUrl("notes.htm")).toString(),
        QString::fromStdString("http://" + server.host() + "/web-content/aggiornamenti/notes.htm"));
}

// A FIFO that tells whether anyone opened it. A reader blocks in open until a writer comes; the
// watcher keeps trying to open it for writing without blocking, so it sees every reader and lets
// it go with an empty file.
class WatchedFifo {
public:
    explicit WatchedFifo(const QString& path) : path_(path.toStdString()) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        watcher_ = std::thread([this] {
            while (!stop_) {
                // Opening a FIFO for writing with O_NONBLOCK fails while no reader has it open, so
                // a successful open proves a reader; closing at once gives that reader end of
                // file, so it does not hang.
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~WatchedFifo() {
        // The thread reads path_ and the flags, so it is stopped and joined before the members go.
        stop_ = true;
        watcher_.join();
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool Opened() const { return opened_; }

private:
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

// Each reference points at the FIFO by file URL or plain path, or relatively at the server;
// showing the page must open none of them and ask the server for nothing beyond the version file
// and the page.
TEST_F(UpdateCheck, ThePageLoadsNothingItRefersTo) {
    QTemporaryDir dir;
    const QByteArray fifo = dir.filePath("fifo").toUtf8();
    const QByteArray url = "file://" + fifo;
    const QByteArray references[] = {
        "<style>@import url(" + url + ");</style>",
        "<style>@import \"" + url + "\";</style>",
        "<style>@import url(" + fifo + ");</style>",
        "<link rel=\"stylesheet\" href=\"" + url + "\">",
        "<style>p { background-image: url(" + url + ") }</style>",
        "<img src=\"" + url + "\">",
        "<img src=\"" + fifo + "\">",
        "<img src=\"" + fifo + "\" width=\"20\" height=\"20\">",
        "<table background=\"" + url + "\"><tr><td>cell</td></tr></table>",
        "<body background=\"" + url + "\">",
        "<div style=\"background-image: url(" + fifo + ")\">block</div>",
        // Relative ones would be fetched from the update server.
        "<style>@import url(style.css);</style><link rel=\"stylesheet\" href=\"more.css\">"
        "<img src=\"logo.png\">",
    };
    server.answer("version.txt", {200, "2.1.1.0"});
    server.answer("style.css", {200, "p { color: red }"});
    server.answer("more.css", {200, "p { color: red }"});
    // The relative resources do exist on the server, so any fetch of them would succeed and show
    // up in requested.
    server.answer("logo.png", {200, QByteArray("\x89PNG")});
    for (const QByteArray& reference : references) {
        // A fresh FIFO for each case lets Opened speak of that reference alone; the file is
        // removed at the end of the pass so mkfifo can create it again.
        WatchedFifo watched(QString::fromUtf8(fifo));
        server.answer("lettora.htm",
                      {200, "<html><head>" + reference + "</head><body><p>Lettora 2.1.1</p>" +
                                reference + "</body></html>"});
        server.requested.clear();
        TUpdateWnd window;
        ASSERT_TRUE(check(window)) << reference.constData();
        // Showing, laying out the document, grabbing a picture and processing events give the
        // browser every chance to load what the page refers to before the FIFO and the requests
        // are checked.
        window.show();
        window.WebBrowser->document()->size();
        window.grab();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.WebBrowser->toPlainText().contains("Lettora 2.1.1"));
        EXPECT_FALSE(watched.Opened()) << reference.constData();
        EXPECT_EQ(server.requested.size(), 2) << server.requested.join(' ').toStdString();
        QFile::remove(QString::fromUtf8(fifo));
    }
}

// An HTTP server on 127.0.0.1, in a thread of its own, that answers one request with an endless
// body in pieces of one byte, as fast as it can, until the client goes away or a bound is
// reached.
class FloodingServer {
public:
    // Chunked sends each byte as a chunk of its own, Length announces 1000000000 bytes, and Close
    // marks the end of the body only by closing.
    enum class Framing { Chunked, Length, Close };

    // A blocking socket on the loopback address with port 0; getsockname then reads back the port
    // the system chose.
    explicit FloodingServer(Framing framing) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, framing] { serve(framing); });
    }
    ~FloodingServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    FloodingServer(const FloodingServer&) = delete;
    FloodingServer& operator=(const FloodingServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // Bounds that end the server thread even if the client never stops reading: 256 MiB of body or
    // 30 seconds, whichever comes first.
    static constexpr std::int64_t MaxBodyBytes = 256 * 1024 * 1024;
    static constexpr int MaxSeconds = 30;

    // Waits up to MaxSeconds for a single connection, reads the request up to the end of its
    // headers, then sends the head and repeats the pieces until the client goes away or a bound is
    // reached.
    void serve(Framing framing) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, MaxSeconds * 1000) != 1) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
        if (framing == Framing::Length) head += "Content-Length: 1000000000\r\n";
        head += "Connection: close\r\n\r\n";
        // Many one-byte pieces per write, so that the pieces arrive faster than they are read.
        std::string pieces;
        // With chunked framing each "1\r\n9\r\n" is a chunk of size one carrying "9"; otherwise
        // the piece is 64 plain bytes, so each write carries 64 body bytes in every framing.
        for (int i = 0; i < 64; ++i)
            pieces += framing == Framing::Chunked ? "1\r\n9\r\n" : "9";
        // MSG_NOSIGNAL makes a send to a closed client return an error instead of raising SIGPIPE,
        // and a failed send ends the loop.
        bool open = ::send(connection, head.data(), head.size(), MSG_NOSIGNAL) > 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(MaxSeconds);
        for (std::int64_t sent = 0; open && !stop_ && sent < MaxBodyBytes; sent += 64) {
            open = ::send(connection, pieces.data(), pieces.size(), MSG_NOSIGNAL) > 0 &&
                   std::chrono::steady_clock::now() < end;
        }
        ::close(connection);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// HttpGetBounded must stop at UpdateBodyLimit and raise, however the endless body is framed.
TEST_F(UpdateCheck, ABodyInOneBytePiecesStopsAtTheLimit) {
    const struct {
        const char* what;
        FloodingServer::Framing framing;
    } cases[] = {
        {"chunked", FloodingServer::Framing::Chunked},
        {"with a length", FloodingServer::Framing::Length},
        {"ended by closing", FloodingServer::Framing::Close},
    };
    for (const auto& c : cases) {
        FloodingServer flood(c.framing);
        QNetworkAccessManager manager;
        const QUrl url(QString::fromStdString("http://" + flood.host() + "/version.txt"));
        try {
            // Long enough that only the body's size can end it.
            HttpGetBounded(manager, url, 20000, UpdateBodyLimit);
            ADD_FAILURE() << c.what << ": an endless body was taken";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), "The server's answer is larger than expected.") << c.what;
        }
    }
}

TEST_F(UpdateCheck, FailuresOfTheServerShowTheConnectionError) {
    // A newer version, as leading blanks of a field are allowed, but longer than the limit.
    const QByteArray oversized = "9.0.0." + QByteArray(UpdateBodyLimit, ' ') + "0";
    const struct {
        const char* what;
        std::optional<UpdateServer::Answer> version;
        std::optional<UpdateServer::Answer> page;
    } cases[] = {
        {"not found", UpdateServer::Answer{404, "2.1.1.0"}, std::nullopt},
        {"server error", UpdateServer::Answer{500, "2.1.1.0"}, std::nullopt},
        {"redirect", UpdateServer::Answer{302, "2.1.1.0"}, std::nullopt},
        {"oversized", UpdateServer::Answer{200, oversized}, UpdateServer::Answer{200, Page}},
        {"newer but no page", UpdateServer::Answer{200, "2.1.1.0"}, std::nullopt},
        {"page too large", UpdateServer::Answer{200, "2.1.1.0"},
         UpdateServer::Answer{200, QByteArray(UpdateBodyLimit + 1, 'x')}},
    };
    for (const auto& c : cases) {
        // A server for each case, so that the answers of earlier cases do not carry over.
        UpdateServer own;
        if (c.version) own.answer("version.txt", *c.version);
        if (c.page) own.answer("lettora.htm", *c.page);
        TUpdateWnd window;
        MessageBoxWatcher watcher;
        window.SetUpdateHost(own.host());
        EXPECT_FALSE(window.Check()) << c.what;
        EXPECT_EQ(shown(watcher.texts), ConnectError) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
    }
}

TEST_F(UpdateCheck, ASilentServerTimesOutAndNoServerFailsAtOnce) {
    server.answer("version.txt", {200, {}, true});
    TUpdateWnd window;
    // The check must wait at least about as long as the 300 timeout, with 250 leaving room for
    // timer slack, and give up well before five seconds.
    window.SetRequestTimeout(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(check(window));
    EXPECT_EQ(shown(messages), ConnectError);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);

    // A port nobody listens on.
    QTcpServer closed;
    // Listening and then closing yields a port that was just free, so the connection is refused at
    // once instead of timing out.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string host = "127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();
    TUpdateWnd nobody;
    nobody.SetUpdateHost(host);
    MessageBoxWatcher watcher;
    EXPECT_FALSE(nobody.Check());
    EXPECT_EQ(shown(watcher.texts), ConnectError);
}

TEST_F(UpdateCheck, UpdateFolderIsBuiltFromTheHost) {
    TUpdateWnd window;
    window.SetUpdateHost("updates.example.org:8080");
    EXPECT_EQ(window.UpdateFolder(), "http://updates.example.org:8080/web-content/aggiornamenti/");
    EXPECT_EQ(window.objectName(), "UpdateWnd");
    // MRV_UpdateMe loads the current language's texts into the window, which gives the English
    // title.
    MRV_UpdateMe(static_cast<QObject*>(&window));
    EXPECT_EQ(window.windowTitle(), "Application update");
    // A host that is no host fails like a missing connection, without a request.
    window.SetUpdateHost("");
    // Only the last setting counts; a slash and a space make it no host, so the check fails with
    // the connection error.
    window.SetUpdateHost("bad host/with space");
    MessageBoxWatcher watcher;
    EXPECT_FALSE(window.Check());
    EXPECT_EQ(shown(watcher.texts), ConnectError);
}

// A path, user info, query, fragment or dot segment added to the host is refused before any
// request, so the server, which would answer, is never asked.
TEST_F(UpdateCheck, AHostSettingThatIsMoreThanAHostAsksNothing) {
    server.answer("version.txt", {200, "2.1.1.0"});
    server.answer("lettora.htm", {200, Page});
    const std::string host = server.host();
    for (const std::string& setting :
         {host + "/elsewhere", "someone@" + host, host + "?page=1", host + "#top", host + "/.."}) {
        TUpdateWnd window;
        window.SetUpdateHost(setting);
        MessageBoxWatcher watcher;
        EXPECT_FALSE(window.Check()) << setting;
        EXPECT_EQ(shown(watcher.texts), ConnectError) << setting;
    }
    EXPECT_TRUE(server.requested.isEmpty()) << server.requested.join(' ').toStdString();
}

} // namespace
