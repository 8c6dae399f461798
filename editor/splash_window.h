// The splash picture shown during start-up. A click or any key closes it, and closing frees it;
// its destruction clears `SplashWnd`, so whoever frees it through that variable later finds
// nothing left to free.
#pragma once

#include "appcommons/baseform.h"

class QLabel;

class TSplashWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TSplashWnd(QWidget* owner = nullptr);
    ~TSplashWnd() override;

    QLabel* Image1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

extern TSplashWnd* SplashWnd;
