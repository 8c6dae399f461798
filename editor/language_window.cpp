/*
 * Builds the language dialog and refills its combo box from the registered languages each time the
 * program shows it. A language is loaded as soon as the user activates an entry. Every close runs
 * through done and then FormCloseQuery: result 1 stores and loads the chosen code, and any other
 * result reloads the language saved in FPreviousLanguage when there is one. A stored setting of -1
 * means no language has been chosen yet; Cancel is then disabled and Escape does nothing.
 */
#include "editor/language_window.h"

#include "appcommons/guimarvane.h"
#include "appcommons/languages.h"
#include "editor/settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The entry preselected when no language is stored yet.
constexpr int32_t FirstStartLanguage = LANG_IT;

} // namespace

TLangWnd2::TLangWnd2(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("LangWnd2"));
    setWindowTitle(QStringLiteral("Language selection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    LLanguages = new QLabel(QStringLiteral("Select from available languages:"), this);
    LLanguages->setObjectName(QStringLiteral("LLanguages"));
    CBLanguages = new QComboBox(this);
    CBLanguages->setObjectName(QStringLiteral("CBLanguages"));
    CBLanguages->setMinimumWidth(240);
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LLanguages);
    layout->addWidget(CBLanguages);
    layout->addLayout(buttons);
    // The fixed size constraint keeps the dialog at its layout's size, so the window grows with
    // longer texts and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only a choice of the user loads a language, not the selection made by FormShow.
    connect(CBLanguages, &QComboBox::activated, this, &TLangWnd2::CBLanguagesSelect);
    connect(BOK, &QPushButton::clicked, this, &TLangWnd2::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &TLangWnd2::BCancelClick);
}

// Returns -1 when the box is empty or has no current entry, because currentData is then invalid.
int32_t TLangWnd2::chosenCode() const {
    const QVariant code = CBLanguages->currentData();
    return code.isValid() ? code.toInt() : -1;
}

void TLangWnd2::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // A spontaneous show, one sent by the window system, keeps the list and the selection as the
    // user left them; only a show from the program refills them.
    if (event->spontaneous()) return;
    CenterOnDesktop();
    FormShow();
}

void TLangWnd2::FormShow() {
    const int32_t language = GetLocalSettings()->Language;
    FPreviousLanguage = language;
    CBLanguages->clear();
    // On first start there is no earlier language to go back to, so Cancel stays off.
    BCancel->setEnabled(language != -1);

    const int32_t wanted = language == -1 ? FirstStartLanguage : language;
    int selected = -1;
    const TLanguageContainer* languages = GUILanguages();
    for (int i = 0; i < languages->getCount(); ++i) {
        const TLanguageRecord* record = languages->getPointer(i);
        const QString entry = QString::fromStdU16String(record->Name()) + QStringLiteral(" (") +
                              QString::fromStdString(record->ISOCode()) + QStringLiteral(")");
        CBLanguages->addItem(entry, record->Code());
        // Only the first entry with a matching code is selected; later duplicates are not.
        if (selected == -1 && record->Code() == wanted) selected = CBLanguages->count() - 1;
    }
    // If the wanted code is not registered, the first entry is selected; an empty list leaves
    // index -1 and no selection.
    if (selected == -1 && CBLanguages->count() > 0) selected = 0;
    CBLanguages->setCurrentIndex(selected);

    BOK->setDefault(true);
    BOK->setFocus();
    raise();
    activateWindow();
}

void TLangWnd2::CBLanguagesSelect(int index) {
    if (index < 0) return;
    TLanguageRecord* record = GUILanguages()->FindByCode(CBLanguages->itemData(index).toInt());
    // If the language fails to load, nothing else is done.
    if (record == nullptr || !record->Load()) return;
    MRV_UpdateMe(static_cast<QObject*>(this));
}

void TLangWnd2::BOKClick() {
    done(1);
}

void TLangWnd2::BCancelClick() {
    done(2);
}

bool TLangWnd2::FormCloseQuery(int modalResult) {
    if (modalResult == 1) {
        const int32_t code = chosenCode();
        if (code != -1) GetLocalSettings()->Language = code;
        if (TLanguageRecord* record = GUILanguages()->FindByCode(code)) record->Load();
    } else if (FPreviousLanguage != -1) {
        if (TLanguageRecord* record = GUILanguages()->FindByCode(FPreviousLanguage)) record->Load();
    }
    return true;
}

void TLangWnd2::keyPressEvent(QKeyEvent* event) {
    // Escape stands for the Cancel button, so it does nothing while Cancel is disabled.
    if (event->key() == Qt::Key_Escape && !BCancel->isEnabled()) {
        event->accept();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

void TLangWnd2::done(int modalResult) {
    // Every close that reaches done passes FormCloseQuery first, so the language is kept or
    // reverted before the dialog ends.
    if (FormCloseQuery(modalResult)) TBaseForm::done(modalResult);
}
