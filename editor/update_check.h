// What the update check needs besides its window: the comparison of version texts and one
// bounded, blocking HTTP GET.
#pragma once

#include <QByteArray>

#include <string>

class QNetworkAccessManager;
class QUrl;

constexpr int UpdateRequestTimeoutMs = 10000;
constexpr qint64 UpdateBodyLimit = 64 * 1024;

// The publisher's web host (host[:port]) the program was built with.
std::string DefaultUpdateHost();
// `UpdateHost` of section SETTINGS in the ini file at `iniPath`, or the default when the file or
// the key is missing or empty.
std::string UpdateHostSetting(const std::string& iniPath);

// True when `remote` is newer than `local`. Both are four dot-separated decimal numbers; the
// first field that differs decides. Raises Exception when either text is not such a version:
// a field empty, not a decimal number or out of range; the fourth field is the whole rest of
// the text, so a fifth field or a trailing line break fails there.
bool IsNewerVersion(const std::string& local, const std::string& remote);

// GET `url` and answer the body. Waits on a local event loop that takes no user input, at most
// `timeoutMs`. Raises Exception when the server cannot be reached, answers with a status other
// than 2xx (redirects are not followed), takes too long, or sends more than `limit` bytes.
QByteArray HttpGetBounded(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs,
                          qint64 limit);
