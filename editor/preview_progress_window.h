// The print engine's progress window: a message and a Cancel button that clears `Status`.
#pragma once

#include "appcommons/baseform.h"

class QLabel;
class QPushButton;

class TPreviewProgressWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TPreviewProgressWnd(QWidget* owner = nullptr);

    // true: go on; false: the user cancelled.
    bool Status() const { return FStatus; }
    void SetStatus(bool status) { FStatus = status; }

    void SetForPrinting();
    void SetForPreview();
    void SetForPDF();

    QLabel* LMessage;
    QPushButton* BCancel;

    void FormCreate();
    void FormShow();
    void BCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTexts(const char* captionKey, const char* messageKey);

    bool FStatus = true;
};
