/*
 * Gives the program's forms a common dialog base: bringing a form forward, centering it, and
 * walking up the parent chain to the nearest form. Centering measures the desktop and, for a form
 * inside an MDI sub-window, that area's viewport; it leaves the arithmetic to
 * CenteredFormPosition.
 */
#include "appcommons/baseform.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

TBaseForm::TBaseForm(QWidget* owner) : QDialog(owner) {}

void TBaseForm::MakeActive() {
    showNormal();
    raise();
    activateWindow();
}

QPoint CenteredFormPosition(const QRect& desktop, const QSize& formSize, bool mdiChild,
                            const QSize& mainClientSize) {
    int left;
    int top;
    if (mdiChild) {
        left = (mainClientSize.width() - formSize.width()) / 2;
        top = (mainClientSize.height() - formSize.height()) / 2;
    } else {
        // Example: a desktop at (0,0) of 1920x1080 and a form of 800x600 give (560, 240). Odd
        // sizes round toward zero when halved.
        left = desktop.width() / 2 + desktop.left() - formSize.width() / 2;
        top = desktop.height() / 2 + desktop.top() - formSize.height() / 2;
    }
    // The clamp applies in both cases, so an MDI child wider than the client area is also pinned
    // to the desktop's left edge rather than the area's.
    if (left < desktop.left()) left = desktop.left();
    if (top < desktop.top()) top = desktop.top();
    return {left, top};
}

void TBaseForm::CenterOnDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the desktop is an empty rectangle at (0,0), so a desktop-centered
    // form is clamped to (0,0).
    const QRect desktop = screen != nullptr ? screen->virtualGeometry() : QRect();
    auto* subWindow = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QMdiArea* area = subWindow != nullptr ? subWindow->mdiArea() : nullptr;
    const QSize client = area != nullptr ? area->viewport()->size() : QSize();
    // Inside an MDI area the sub-window frame is moved, since moving the dialog itself would only
    // shift it within that frame.
    QWidget* moved = area != nullptr ? static_cast<QWidget*>(subWindow) : this;
    moved->move(
        CenteredFormPosition(desktop, moved->frameGeometry().size(), area != nullptr, client));
}

namespace {

// A window, or a form class placed inside another window.
bool isForm(const QWidget* widget) {
    return widget->isWindow() || qobject_cast<const QDialog*>(widget) != nullptr ||
           qobject_cast<const QMainWindow*>(widget) != nullptr;
}

} // namespace

QWidget* TBaseForm::FindParentForm(QWidget* control) {
    for (QWidget* w = control != nullptr ? control->parentWidget() : nullptr; w != nullptr;
         w = w->parentWidget())
        if (isForm(w)) return w;
    return nullptr;
}

TBaseForm* TBaseForm::FindParentBaseForm(QWidget* control) {
    for (QWidget* w = control != nullptr ? control->parentWidget() : nullptr; w != nullptr;
         w = w->parentWidget())
        if (auto* form = qobject_cast<TBaseForm*>(w)) return form;
    return nullptr;
}
