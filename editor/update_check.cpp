#include "editor/update_check.h"

#include "appcommons/exception.h"
#include "platform/vcl_ini_file.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <array>
#include <charconv>
#include <limits>
#include <memory>

#ifndef LETTORA_UPDATE_HOST
#error "LETTORA_UPDATE_HOST names the publisher's web host"
#endif

std::string DefaultUpdateHost() {
    return LETTORA_UPDATE_HOST;
}

std::string UpdateHostSetting(const std::string& iniPath) {
    std::string host;
    try {
        vcl::TIniFile iniFile(iniPath);
        host = iniFile.ReadString("SETTINGS", "UpdateHost", "");
    } catch (const std::exception&) {
        // An unreadable file names no host.
    }
    return host.empty() ? DefaultUpdateHost() : host;
}

namespace {

constexpr int VersionFields = 4;

// A whole text as a signed 32-bit decimal number: leading blanks and one sign allowed, nothing
// after the digits.
int32_t versionField(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) throw Exception("'" + text + "' is not a valid integer value");
    if (text[start] == '+') ++start;
    int32_t value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        throw Exception("'" + text + "' is not a valid integer value");
    return value;
}

// The text before the first dot, and the text cut after that dot; without a dot the field is
// empty, as a search that finds nothing copies nothing.
std::string takeField(std::string& text) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos) return {};
    std::string field = text.substr(0, dot);
    text.erase(0, dot + 1);
    return field;
}

// The four numbers of a version text; the fourth is the whole rest after the third dot.
std::array<int32_t, VersionFields> versionFields(const std::string& text) {
    std::array<int32_t, VersionFields> fields{};
    std::string rest = text;
    for (int i = 0; i < VersionFields - 1; ++i)
        fields[i] = versionField(takeField(rest));
    fields[VersionFields - 1] = versionField(rest);
    return fields;
}

} // namespace

bool IsNewerVersion(const std::string& local, const std::string& remote) {
    const std::array<int32_t, VersionFields> l = versionFields(local);
    const std::array<int32_t, VersionFields> r = versionFields(remote);
    return r > l;
}

QByteArray HttpGetBounded(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs,
                          qint64 limit) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(manager.get(request),
                                                                   [](QNetworkReply* r) {
                                                                       r->disconnect();
                                                                       r->abort();
                                                                       r->deleteLater();
                                                                   });
    // The network side holds at most this much before it is read here, and reports every piece
    // as it comes; without the bound, a body in many small pieces piles up unreported (however
    // it is framed) until the sender pauses.
    reply->setReadBufferSize(limit + 1);

    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit) {
            tooLarge = true;
            loop.quit();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (tooLarge) throw Exception("The server's answer is larger than expected.");
    if (timedOut) throw Exception("The server did not answer in time.");
    if (reply->error() != QNetworkReply::NoError)
        throw Exception(reply->errorString().toStdString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw Exception("The server answered with status " + std::to_string(status) + ".");
    body += reply->read(limit + 1 - body.size());
    if (body.size() > limit) throw Exception("The server's answer is larger than expected.");
    return body;
}
