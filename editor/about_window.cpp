#include "editor/about_window.h"

#include "appcommons/appcommons.h"
#include "appcommons/guimarvane.h"
#include "platform/shell.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Used for both the pixmap and the label's fixed size in FormCreate, so the image fills the label
// exactly.
constexpr int LogoSize = 64;
const QColor VisitedLink(0x80, 0x00, 0x80);

// The program's logo: its initial on the publisher's stone grey.
QPixmap aboutLogo() {
    QPixmap logo(LogoSize, LogoSize);
    logo.fill(QColor(0x60, 0x60, 0x68));
    QPainter painter(&logo);
    QFont font = painter.font();
    // The glyph is three quarters of the logo: 64 * 3 / 4 = 48 pixels, leaving 8 pixels above and
    // below.
    font.setPixelSize(LogoSize * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("L"));
    return logo;
}

// The owner becomes the Qt parent, so the label is deleted with the form.
QLabel* newLabel(QWidget* owner, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, owner);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Only WindowText in the label's own palette changes, which is the role QLabel draws its text in;
// the colour stays for the life of the dialog.
void markVisited(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VisitedLink);
    label->setPalette(palette);
}

void openWithShell(const std::string& target, int show) {
    win::ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, show);
}

} // namespace

TAboutWnd::TAboutWnd(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("AboutWnd"));
    setWindowTitle(QStringLiteral("About"));
    // Together with SetFixedSize on the layout, this keeps the dialog at the size of its contents.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    TMyApplication* app = MyApp();
    LTitle = newLabel(this, "LTitle", QString::fromStdString(app->GetShortName()));
    QFont titleFont = LTitle->font();
    titleFont.setBold(true);
    // Scales whatever size the label started with, for example 9 points to 13.5.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    LTitle->setFont(titleFont);
    LAuthor = newLabel(this, "LAuthor", QString::fromStdString(app->GetCopyright()));
    LPublisher = newLabel(this, "LPublisher");
    LBuild = newLabel(this, "LBuild",
                      QStringLiteral("build ") + QString::fromStdString(app->GetFileVersion()));
    LWWW = newLabel(this, "LWWW", QString::fromStdString(app->MyWWW));
    LWWW->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the dialog watches the label's mouse events in eventFilter.
    LWWW->installEventFilter(this);
    LMail = newLabel(this, "LMail", QString::fromStdString(app->MyMail));
    Image1 = newLabel(this, "Image1");
    BHelp = new QPushButton(QStringLiteral("Help"), this);
    BHelp->setObjectName(QStringLiteral("BHelp"));
    BClose = new QPushButton(QStringLiteral("Close"), this);
    BClose->setObjectName(QStringLiteral("BClose"));

    auto* texts = new QVBoxLayout;
    for (QLabel* label : {LTitle, LBuild, LAuthor, LPublisher, LWWW, LMail})
        texts->addWidget(label);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BHelp);
    buttons->addWidget(BClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BHelp, &QPushButton::clicked, this, &TAboutWnd::BHelpClick);
    connect(BClose, &QPushButton::clicked, this, &TAboutWnd::BCloseClick);
    // Must run after Image1 exists, because it sizes that label and sets its pixmap.
    FormCreate();
}

void TAboutWnd::FormCreate() {
    Image1->setFixedSize(LogoSize, LogoSize);
    Image1->setPixmap(aboutLogo());
}

bool TAboutWnd::eventFilter(QObject* watched, QEvent* event) {
    // The cast holds because MouseButtonRelease events are QMouseEvent; returning true keeps the
    // label from handling the release itself.
    if (watched == LWWW && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LWWWClick();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TAboutWnd::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore after minimising.
    // Centring only on program-driven shows leaves a dialog the user has moved where it is.
    if (!event->spontaneous()) CenterOnDesktop();
}

void TAboutWnd::LWWWClick() {
    openWithShell("http://" + MyApp()->MyWWW, win::SW_HIDE);
    markVisited(LWWW);
}

void TAboutWnd::LMailClick() {
    TMyApplication* app = MyApp();
    openWithShell("mailto:" + app->MyMail + "?subject=" + app->Title, win::SW_HIDE);
    markVisited(LMail);
}

void TAboutWnd::BHelpClick() {
    const std::string path = MyApp()->HelpFilePath(MRV_LngStr("GENERAL", "HelpFile"));
    // When the path is empty, nothing is opened.
    if (!path.empty()) openWithShell(path, win::SW_SHOWNORMAL);
}

void TAboutWnd::BCloseClick() {
    // Closes the dialog with the Rejected result, ending a modal exec().
    reject();
}
