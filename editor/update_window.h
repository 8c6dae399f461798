// The update window: asks the publisher's server for the newest version and, when it is newer
// than the program's own, shows the publisher's update page.
#pragma once

#include "appcommons/baseform.h"

#include <string>

class QNetworkAccessManager;
class QTextBrowser;

class TUpdateWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TUpdateWnd(QWidget* owner = nullptr);

    // True when the version text `remote` is newer than `local` (four dot-separated decimal
    // numbers, compared field by field). Raises Exception when a field is not a number.
    virtual bool DoCheck(const std::string& local, const std::string& remote);
    // True when a newer version exists and its page is in the browser. Every failure shows the
    // one connection error and answers false. Blocks until the server answers or times out.
    virtual bool Check();

    // host[:port] of the publisher's web server. Until one is set, the check reads `UpdateHost`
    // from lettora.ini and falls back to the build's default.
    void SetUpdateHost(const std::string& host);
    // "http://" + host + "/web-content/aggiornamenti/".
    std::string UpdateFolder() const;
    void SetRequestTimeout(int milliseconds);

    QTextBrowser* WebBrowser;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    QNetworkAccessManager* http_ = nullptr;
    std::string updateHost_;
    int timeoutMs_;
};
