/*
 * Builds a frameless splash form whose only child is a label holding a picture painted at
 * construction. A key press, a press on the form, or a press on the label (caught by an event
 * filter) closes it, and WA_DeleteOnClose then deletes it. The destructor clears the global
 * SplashWnd only when it still points at this form, and the form centres itself when the program
 * shows it.
 */
#include "editor/splash_window.h"

#include "appcommons/appcommons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

TSplashWnd* SplashWnd = nullptr;

namespace {

// The splash picture: the program's name and version on the publisher's stone grey.
QPixmap splashPicture() {
    QPixmap picture(420, 240);
    picture.fill(QColor(0x60, 0x60, 0x68));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    // Lifting the bottom edge by 40 px centres the name at y 100 of the 240-pixel picture, above
    // the version line.
    painter.drawText(picture.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter,
                     QString::fromStdString(MyApp()->GetShortName()));
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    // The version sits on the bottom of a box ending 24 px above the picture's lower edge, at y
    // 216.
    painter.drawText(picture.rect().adjusted(0, 0, 0, -24), Qt::AlignHCenter | Qt::AlignBottom,
                     QString::fromStdString(MyApp()->GetFileVersion()));
    return picture;
}

} // namespace

TSplashWnd::TSplashWnd(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("SplashWnd"));
    // Not kept on top: a dialog or message of start-up must come up above it.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Closing frees the form.
    setAttribute(Qt::WA_DeleteOnClose);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(splashPicture());
    // The filter closes the form on a press over the picture and returns true, so the press goes
    // no further.
    Image1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    // SetFixedSize makes the form exactly the label's size hint, the 420 by 240 picture with no
    // margins.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TSplashWnd::~TSplashWnd() {
    if (SplashWnd == this) SplashWnd = nullptr;
}

bool TSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TSplashWnd::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only a
    // show the program asks for recentres the form.
    if (!event->spontaneous()) CenterOnDesktop();
}

void TSplashWnd::keyPressEvent(QKeyEvent* event) {
    event->accept();
    close();
}

void TSplashWnd::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}
