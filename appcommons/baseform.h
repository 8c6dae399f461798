// The base of every form of the program: the hooks the language library calls around applying a
// language (found by name, so they are invokable), and a few window operations.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

class TBaseForm : public QDialog {
    Q_OBJECT

public:
    explicit TBaseForm(QWidget* owner = nullptr);

    // Called by the language library before and after it applies the current language.
    Q_INVOKABLE virtual void OnBeforeShellLoad() {}
    Q_INVOKABLE virtual void OnShellLoaded() {}
    Q_INVOKABLE virtual void OnBeforeXDIChange() {}
    Q_INVOKABLE virtual void OnXDIChanged() {}

    // Restores the form when minimised and brings it to the front.
    virtual void MakeActive();
    virtual void CenterOnDesktop();
    // The nearest form (a window, or a form class placed inside one) or TBaseForm above
    // `control`, starting at its parent; null when the chain ends. The form these are called on
    // plays no part.
    virtual QWidget* FindParentForm(QWidget* control);
    virtual TBaseForm* FindParentBaseForm(QWidget* control);
};

// Where CenterOnDesktop puts a form of `formSize`: within the main form's client area (MDI
// child) or on the desktop spanning all monitors; never left of or above the desktop's edge.
QPoint CenteredFormPosition(const QRect& desktop, const QSize& formSize, bool mdiChild,
                            const QSize& mainClientSize);
