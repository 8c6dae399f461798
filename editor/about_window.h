// The about box: title, build, the publisher, the web and mail addresses and the help button.
#pragma once

#include "appcommons/baseform.h"

class QLabel;
class QPushButton;

class TAboutWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TAboutWnd(QWidget* owner = nullptr);

    QLabel* LTitle;
    QLabel* LAuthor;
    QLabel* LWWW;
    QLabel* Image1;
    QLabel* LPublisher;
    QLabel* LBuild;
    QLabel* LMail;
    QPushButton* BHelp;
    QPushButton* BClose;

    void FormCreate();
    void LWWWClick();
    void LMailClick();
    void BHelpClick();
    void BCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
