// The dialog that chooses the GUI language among the registered ones. A language is loaded the
// moment it is picked, so the dialog shows its texts at once; OK keeps it and stores its code,
// anything else goes back to the language that was current when the dialog opened.
#pragma once

#include "appcommons/baseform.h"

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

class TLangWnd2 : public TBaseForm {
    Q_OBJECT

public:
    explicit TLangWnd2(QWidget* owner = nullptr);

    // Where the dialog reads and stores the settings' `Language`. Until one is given the
    // dialog behaves as on a first start (-1) and stores nothing.
    void SetLanguageSetting(std::function<int32_t()> read, std::function<void(int32_t)> store);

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
    void done(int modalResult) override;

private:
    int32_t currentSetting() const;
    int32_t chosenCode() const;

    int32_t FPreviousLanguage = -1;
    std::function<int32_t()> readLanguage_;
    std::function<void(int32_t)> storeLanguage_;
};
