#include "editor/update_window.h"

#include "appcommons/appcommons.h"
#include "appcommons/exception.h"
#include "appcommons/guimarvane.h"
#include "appcommons/messageboxes.h"
#include "editor/main_window.h"
#include "editor/settings.h"
#include "editor/update_check.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QNetworkAccessManager>
#include <QShowEvent>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const UpdateFolderPath = "/web-content/aggiornamenti/";

// The hourglass for as long as the check runs, whichever way it ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The update page is outside input: it is shown as text and layout only. Whatever it refers
// to (pictures, style sheets, imports, backgrounds; files, the network or anything else) comes
// back empty, so a page cannot make the program open a local file or ask another server. The
// answers are empty but valid, as the document would otherwise look for the resource itself.
class UpdatePageDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl&) override {
        // A picture that is null would be loaded straight from its name instead.
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QByteArray();
    }
};

QString decodePage(const QByteArray& body) {
    const auto encoding = QStringConverter::encodingForHtml(body);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(body);
}

} // namespace

TUpdateWnd::TUpdateWnd(QWidget* owner) : TBaseForm(owner), timeoutMs_(UpdateRequestTimeoutMs) {
    setObjectName(QStringLiteral("UpdateWnd"));
    setWindowTitle(QStringLiteral("Application update"));
    resize(640, 480);

    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setDocument(new UpdatePageDocument(WebBrowser));
    // The page is outside input: its links open in the desktop's browser, and only web ones.
    WebBrowser->setOpenLinks(false);
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = WebBrowser->document()->baseUrl().resolved(link);
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(target);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser);

    FormCreate();
}

void TUpdateWnd::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    if (event->spontaneous()) return;
    // Centred on the main form, whether or not it was given as the owner.
    const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (main == nullptr) {
        for (const QWidget* candidate : QApplication::topLevelWidgets())
            if (qobject_cast<const TMainWnd*>(candidate) != nullptr && candidate->isVisible())
                main = candidate;
    }
    if (main != nullptr) move(pos() + main->geometry().center() - geometry().center());
}

void TUpdateWnd::FormCreate() {
    http_ = new QNetworkAccessManager(this);
}

void TUpdateWnd::SetUpdateHost(const std::string& host) {
    updateHost_ = host;
}

void TUpdateWnd::SetRequestTimeout(int milliseconds) {
    timeoutMs_ = milliseconds;
}

std::string TUpdateWnd::UpdateFolder() const {
    const std::string host = !updateHost_.empty()
                                 ? updateHost_
                                 : UpdateHostSetting(SettingsFilePath(MyApp()->GetDirectory()));
    return "http://" + host + UpdateFolderPath;
}

bool TUpdateWnd::DoCheck(const std::string& local, const std::string& remote) {
    return IsNewerVersion(local, remote);
}

bool TUpdateWnd::Check() {
    try {
        BusyCursor busy;
        const QUrl folder(QString::fromStdString(UpdateFolder()));
        // The setting names a host and port only: it must not move the request to another path,
        // query or user of the server.
        if (!folder.isValid() || folder.host().isEmpty() || !folder.userInfo().isEmpty() ||
            folder.hasQuery() || folder.hasFragment() ||
            folder.path() != QLatin1String(UpdateFolderPath))
            throw Exception("The update host is not a valid host name.");
        const QByteArray version =
            HttpGetBounded(*http_, folder.resolved(QUrl(QStringLiteral("version.txt"))), timeoutMs_,
                           UpdateBodyLimit);
        if (!DoCheck(MyApp()->GetFileVersion(), version.toStdString())) return false;

        const QUrl page = folder.resolved(QUrl(QStringLiteral("lettora.htm")));
        const QByteArray html = HttpGetBounded(*http_, page, timeoutMs_, UpdateBodyLimit);
        WebBrowser->document()->setBaseUrl(page);
        WebBrowser->setHtml(decodePage(html));
        return true;
    } catch (const std::exception&) {
        ErrorMsg(MRV_LngStr("UpdateWnd", "ErrorCantConnect"));
        return false;
    }
}
