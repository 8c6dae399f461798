// A resizable window with the program's licence text (data resource 1001, empty when the program
// carries none) and a Close button.
#pragma once

#include "appcommons/baseform.h"

class QPlainTextEdit;
class QPushButton;

class TLicenceWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TLicenceWnd(QWidget* owner = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* BClose;
};
