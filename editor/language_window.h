// The dialog that chooses the GUI language among the registered ones. A language is loaded the
// moment it is picked, so the dialog shows its texts at once; OK keeps it and stores its code,
// anything else goes back to the language that was current when the dialog opened.
#pragma once

#include "appcommons/baseform.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

class TLangWnd2 : public TBaseForm {
    Q_OBJECT

public:
    explicit TLangWnd2(QWidget* owner = nullptr);

    int32_t PreviousLanguage() const { return FPreviousLanguage; }

    QLabel* LLanguages;
    QComboBox* CBLanguages;
    QPushButton* BOK;
    QPushButton* BCancel;

    void FormShow();
    void CBLanguagesSelect(int index);
    void BOKClick();
    void BCancelClick();
    // Keeps or reverts the language for the modal result; the dialog always closes.
    bool FormCloseQuery(int modalResult);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int modalResult) override;

private:
    int32_t chosenCode() const;

    int32_t FPreviousLanguage = -1;
};
