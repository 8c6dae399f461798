// The language dialog against the real language library and the program's five GUI languages.
#include "editor/language_window.h"
#include "editor/settings.h"

#include "window_test_support.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class LanguageDialog : public ::testing::Test {
protected:
    void SetUp() override {
        registerGuiLanguages();
        savedLanguage_ = GetLocalSettings()->Language;
    }
    void TearDown() override {
        GetLocalSettings()->Language = savedLanguage_;
        GUILanguages()->Clear();
    }

    // The dialog as it opens over the current language, with the texts that language gives it.
    void open(TLangWnd2& dialog) {
        MRV_UpdateMe(static_cast<QObject*>(&dialog));
        dialog.show();
    }

    // The user picks the entry of `code` in the list.
    static void pick(TLangWnd2& dialog, int32_t code) {
        const int index = dialog.CBLanguages->findData(code);
        ASSERT_GE(index, 0) << code;
        dialog.CBLanguages->setCurrentIndex(index);
        emit dialog.CBLanguages->activated(index);
    }

    static std::string currentCaption() { return MRV_LngStr("LANGWND2", "LangWnd2"); }

private:
    int32_t savedLanguage_ = -1;
};

TEST_F(LanguageDialog, ListsTheLanguagesAndPreselectsTheStoredOne) {
    const struct {
        int32_t stored;
        const char* selected;
        bool cancelEnabled;
    } cases[] = {
        {-1, "Italiano (IT)", false}, // first start
        {LANG_FI, "Suomi (FI)", true},
        {LANG_EN, "English (EN)", true},
        {5, "Italiano (IT)", true}, // no such language: the first entry
    };
    for (const auto& c : cases) {
        GetLocalSettings()->Language = c.stored;
        TLangWnd2 dialog;
        open(dialog);
        QStringList entries;
        for (int i = 0; i < dialog.CBLanguages->count(); ++i)
            entries << dialog.CBLanguages->itemText(i);
        EXPECT_EQ(entries, QStringList({"Italiano (IT)", "English (EN)", "Deutch (DE)",
                                        "Polski (PL)", "Suomi (FI)"}));
        EXPECT_EQ(dialog.CBLanguages->currentText(), c.selected) << c.stored;
        EXPECT_EQ(dialog.BCancel->isEnabled(), c.cancelEnabled) << c.stored;
        EXPECT_EQ(dialog.PreviousLanguage(), c.stored);
        EXPECT_EQ(dialog.focusWidget(), dialog.BOK);
        dialog.BCancelClick();
    }
}

TEST_F(LanguageDialog, FirstStartPickingEnglishShowsItAtOnceAndTheCloseBoxKeepsIt) {
    GetLocalSettings()->Language = -1;
    GUILanguages()->FindByCode(LANG_IT)->Load();
    TLangWnd2 dialog;
    open(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Selezione della lingua");
    EXPECT_EQ(dialog.BCancel->text(), "Annulla");

    pick(dialog, LANG_EN);
    EXPECT_EQ(dialog.windowTitle(), "Language selection");
    EXPECT_EQ(dialog.LLanguages->text(), "Select from available languages:");
    EXPECT_EQ(dialog.BOK->text(), "OK");

    // Escape stands for the disabled Cancel button: nothing happens.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());

    // The close box: the language picked stays current for this run, nothing is stored.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(currentCaption(), "Language selection");
    EXPECT_EQ(GetLocalSettings()->Language, -1);
}

TEST_F(LanguageDialog, CancelFromTheMenuBringsBackThePreviousLanguage) {
    GetLocalSettings()->Language = LANG_EN;
    TLangWnd2 dialog;
    open(dialog);
    pick(dialog, LANG_DE);
    EXPECT_EQ(currentCaption(), "Sprachauswahl");
    EXPECT_EQ(dialog.windowTitle(), "Sprachauswahl");

    dialog.BCancel->click();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_EQ(currentCaption(), "Language selection");
    EXPECT_EQ(GetLocalSettings()->Language, LANG_EN);

    // Escape is the same as Cancel when Cancel can be pressed.
    TLangWnd2 again;
    open(again);
    pick(again, LANG_PL);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&again, &escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(currentCaption(), "Language selection");
    EXPECT_EQ(GetLocalSettings()->Language, LANG_EN);
}

TEST_F(LanguageDialog, OkStoresAndLoadsTheChosenLanguage) {
    // Without picking anything: the preselected Italian.
    GetLocalSettings()->Language = -1;
    TLangWnd2 first;
    open(first);
    first.BOK->click();
    EXPECT_EQ(first.result(), 1);
    EXPECT_EQ(GetLocalSettings()->Language, LANG_IT);
    EXPECT_EQ(currentCaption(), "Selezione della lingua");

    // A language picked and then another one picked before OK: the last one counts.
    TLangWnd2 second;
    open(second);
    pick(second, LANG_PL);
    pick(second, LANG_FI);
    second.BOK->click();
    EXPECT_EQ(GetLocalSettings()->Language, LANG_FI);
    EXPECT_EQ(currentCaption(), "Kielen valinta");
}

} // namespace
