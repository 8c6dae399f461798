// The program's side of the language library against the real stand-in and the embedded
// language resources.
#include "appcommons/baseform.h"
#include "appcommons/guimarvane.h"
#include "appcommons/languages.h"

#include "embedded_gui_languages.h"
#include "test_app.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The library is bound once for the whole suite. SetUp reloads resource 10003, which the lookups
// show to be English, before every test, so a test that switches language does not affect the next
// one.
class LanguageLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testApp();
        InitGuiMarvane(std::string(LETTORA_APP_DIR) + MarvaneFileName);
        MRV_SetAppObject(&testApp());
        // Any module handle of the program: its resources are the embedded ones.
        MRV_SetResourceModule(reinterpret_cast<win::HINSTANCE>(&testApp()));
    }
    // Empties the registered languages so later suites start without them.
    static void TearDownTestSuite() {
        GUILanguages()->Clear();
        MRV_ClearArgs();
    }
    void SetUp() override { ASSERT_TRUE(MRV_LoadShellRes(10003)); }
};

// Converts 16-bit results to UTF-8 so they can be compared with narrow literals.
std::string utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

// Languages are registered in another order than this table, so each is found by its code. Every
// record comes from a resource, so its file name is empty.
TEST_F(LanguageLibrary, RegistersTheFiveResourceLanguagesWithTheirHeaders) {
    registerEmbeddedGuiLanguages();
    const struct {
        int32_t code;
        const char* symbol;
        const char* name;
    } expected[] = {{LANG_PL, "PL", "Polski"},
                    {LANG_EN, "EN", "English"},
                    {LANG_IT, "IT", "Italiano"},
                    {LANG_DE, "DE", "Deutch"},
                    {LANG_FI, "FI", "Suomi"}};
    for (const auto& e : expected) {
        const TLanguageRecord* record = GUILanguages()->FindByCode(e.code);
        ASSERT_NE(record, nullptr) << e.symbol;
        EXPECT_EQ(record->ISOCode(), e.symbol);
        EXPECT_EQ(utf8(record->Name()), e.name);
        EXPECT_EQ(record->FileName(), "");
    }
    EXPECT_EQ(GUILanguages()->FindByCode(7)->ResID(), 10006);

    TLanguageRecord* finnish = GUILanguages()->FindByCode(LANG_FI);
    // GENERAL values are the same in every translation, so Finnish gives the same help file name
    // as English.
    ASSERT_TRUE(finnish->Load());
    EXPECT_EQ(MRV_LngStr("GENERAL", "HelpFile"), "Lettora_EN.chm");
    EXPECT_EQ(GUILanguages()->GetActive(), GUILanguages()->getFirst()); // shell 0
}

// Section and key names match without regard to case. With no arguments the raw template comes
// back, %s included; arguments fill the markers in order.
TEST_F(LanguageLibrary, LookupsWithArgumentsInEnglish) {
    EXPECT_EQ(MRV_LngStr("PrintPreviewWnd", "Page", MRV_StrArgsA("2", "5"), 2), "Page 2 out of 5");
    EXPECT_EQ(MRV_LngStr("printpreviewwnd", "CAPTION"), "Print preview [%s]");
    EXPECT_EQ(utf8(MRV_LngStrW("PRINTPREVIEWWND", "Caption", u"Kowalski.ltr")),
              "Print preview [Kowalski.ltr]");
    EXPECT_EQ(MRV_LngStr("MAINWND", "StatusBarHeight", "120"), "Height: 120 mm");
    // Trailing tabs of the resource are not part of the text.
    EXPECT_EQ(MRV_LngStr("UPDATEWND", "ErrorCantConnect"), "Can't connect to update server.");
    EXPECT_EQ(MRV_LngStr("SPLASHWND", "Logo"), "LOGO_IT");
    // Markers beyond the arguments stay; an argument is never read as a format.
    EXPECT_EQ(MRV_LngStr("MAINWND", "PageIndex", "3"), "Page 3/%s");
    EXPECT_EQ(MRV_LngStr("MAINWND", "FontFace", "%s%n%d"), "Font: %s%n%d");
}

// These keys have texts even though the embedded resources lack them. A key or section unknown to
// both gives an empty string.
TEST_F(LanguageLibrary, PairsNoResourceHoldsHaveBuiltInTexts) {
    EXPECT_EQ(MRV_LngStr("INIT", "ErrorCantLoadLibrary", "libzolvex.so"),
              "Cannot load libzolvex.so. The application will terminate.");
    EXPECT_EQ(MRV_LngStr("Errors", "ErrorPrinterSetup"), "The printer could not be set up.");
    EXPECT_EQ(MRV_LngStr("NUMBERS", "DecimalSeparator"), ".");
    EXPECT_FALSE(MRV_LngStr("PREVIEWPROGRESSWND", "PDFMessage").empty());
    EXPECT_EQ(MRV_LngStr("MAINWND", "NoSuchKey"), "");
    EXPECT_EQ(MRV_LngStr("NOSUCHSECTION", "Caption"), "");
}

// Size counts bytes, terminator included, and a multibyte character is never split. Size 8 leaves
// room for 7 bytes, but ś takes two, so only "Wysoko" fits; size 9 fits "Wysokoś". The byte at
// index size must stay '#', proving nothing is written beyond the buffer.
TEST_F(LanguageLibrary, OutputStaysWithinTheBuffer) {
    ASSERT_TRUE(MRV_LoadShellRes(10002)); // Polish: "Wysokość: %s mm"
    const char* args[] = {"7"};
    const struct {
        int size;
        std::string expected;
    } cases[] = {{1, ""},        {5, "Wyso"},     {8, "Wysoko"}, // "ś" would not fit whole
                 {9, "Wysokoś"}, {10, "Wysokoś"}, {64, "Wysokość: 7 mm"}};
    for (const auto& c : cases) {
        std::string buffer(80, '#');
        MRV_GetString("MAINWND", "StatusBarHeight", args, 1, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.size;
        EXPECT_EQ(buffer[size_t(c.size)], '#') << c.size;
    }
    std::string untouched(8, '#');
    // A size of 0 writes nothing, not even a terminator.
    MRV_GetString("MAINWND", "StatusBarHeight", args, 1, untouched.data(), 0);
    EXPECT_EQ(untouched, "########");

    // The 16-bit form counts characters, so 8 slots hold the seven of "Wysokoś" plus the
    // terminator.
    std::u16string wide(16, u'#');
    MRV_GetStringW("MAINWND", "StatusBarHeight", nullptr, 0, wide.data(), 8);
    EXPECT_EQ(std::u16string(wide.c_str()), u"Wysokoś");
    EXPECT_EQ(wide[8], u'#');
}

// The header of a resource-loaded language has an empty FileName, while a header read from a file
// carries that file's path. A missing file, resource 10001 and a file without [HEAD] all fail.
TEST_F(LanguageLibrary, HeaderOfTheCurrentLanguageAndOfAFile) {
    TLangHeader header{};
    MRV_GetLangHeader(&header);
    EXPECT_STREQ(header.Symbol, "EN");
    EXPECT_EQ(std::u16string(header.Name), u"English");
    EXPECT_STREQ(header.FileName, "");

    const std::string file = std::string(LETTORA_TEST_DATA) + "../../data/languages/de.txt";
    ASSERT_TRUE(MRV_LoadShellHdr(file.c_str(), &header));
    EXPECT_STREQ(header.Symbol, "DE");
    EXPECT_EQ(file, header.FileName);
    EXPECT_FALSE(MRV_LoadShellHdr("/nonexistent/lang.txt", &header));
    EXPECT_FALSE(MRV_LoadShellHdrRes(10001, &header));
    EXPECT_FALSE(MRV_LoadShell(LETTORA_TEST_DATA "binding_test.cpp")); // no [HEAD]
    // Loading the German file switches the lookups to German.
    ASSERT_TRUE(MRV_LoadShell(file.c_str()));
    EXPECT_EQ(MRV_LngStr("PRINTPREVIEWWND", "BClose"), "Schließen");
}

// A form of the program as the language library sees it: names, texts and the two hooks.
class LanguageForm : public TBaseForm {
public:
    // The form's object name picks its section (LangWnd2 matches LANGWND2 whatever the case), and
    // each child's object name picks a key in that section.
    explicit LanguageForm(std::vector<std::string>& calls) : calls_(calls) {
        setObjectName("LangWnd2");
        label = new QLabel(this);
        label->setObjectName("LLanguages");
        ok = new QPushButton(this);
        ok->setObjectName("BOK");
        tool = new QToolButton(this);
        tool->setObjectName("TBNew"); // not in this form's section
    }
    // Record the title seen before and after the texts are applied, so the test sees the order of
    // the two hooks.
    void OnBeforeShellLoad() override { calls_.push_back("before:" + windowTitle().toStdString()); }
    void OnShellLoaded() override { calls_.push_back("after:" + windowTitle().toStdString()); }

    QLabel* label;
    QPushButton* ok;
    QToolButton* tool;

private:
    std::vector<std::string>& calls_;
};

// MRV_UpdateAll reaches every TBaseForm. It sets the captions, label and button texts, tool tips
// of tool buttons and other widgets, menu titles and action texts; a tool button gets a tool tip
// but no text. MRV_UpdateMe later updates only the given form, so the main window keeps its
// English title after the switch to Polish.
TEST_F(LanguageLibrary, UpdateAllAppliesTheLanguageToEveryForm) {
    std::vector<std::string> calls;
    LanguageForm form(calls);
    TBaseForm main;
    main.setObjectName("MainWnd");
    auto* newButton = new QToolButton(&main);
    newButton->setObjectName("TBNew");
    auto* fontSizes = new QWidget(&main);
    fontSizes->setObjectName("CBFontSizes");
    auto* fixedSpacing = new QLineEdit(&main);
    fixedSpacing->setObjectName("EFixedSpacing");
    auto* fileMenu = new QMenu(&main);
    fileMenu->setObjectName("mFile");
    auto* newAction = new QAction(&main);
    newAction->setObjectName("ANew");

    MRV_UpdateAll();
    EXPECT_EQ(form.windowTitle(), "Language selection");
    EXPECT_EQ(form.label->text(), "Select from available languages:");
    EXPECT_EQ(form.ok->text(), "OK");
    EXPECT_EQ(form.tool->toolTip(), "");
    EXPECT_EQ(main.windowTitle(), "Lettora - gravestone letters installation utility");
    EXPECT_EQ(newButton->toolTip(), "New");
    EXPECT_EQ(newButton->text(), "");
    EXPECT_EQ(fontSizes->toolTip(), "Font size");
    EXPECT_EQ(fixedSpacing->toolTip(), "Fixed spacing");
    EXPECT_EQ(fileMenu->title(), "File");
    EXPECT_EQ(newAction->text(), "New");
    // The first hook sees an empty title because nothing has been applied yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"before:", "after:Language selection"}));

    ASSERT_TRUE(MRV_LoadShellRes(10002));
    calls.clear();
    MRV_UpdateMe(static_cast<QObject*>(&form));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Wybór języka"));
    EXPECT_EQ(form.label->text(), QString::fromUtf8("Wybierz jeden z dostępnych języków:"));
    EXPECT_EQ(calls, (std::vector<std::string>{"before:Language selection", "after:Wybór języka"}));
    EXPECT_EQ(main.windowTitle(), "Lettora - gravestone letters installation utility");
}

// A language file may name a section twice: the lookups and the forms both see the two parts,
// the later entry of a key winning.
TEST_F(LanguageLibrary, FormsTakeEveryPartOfTheirSection) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("two_parts.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // LANGWND2 is split around another section, and BOK appears in both parts with different
    // values.
    file.write("[HEAD]\nSymbol\t=XX\nName\t=Two parts\n"
               "[LANGWND2]\nLLanguages\t=first part\nBOK\t=early\n"
               "[ABOUTWND]\nBClose\t=x\n"
               "[LANGWND2]\nBOK\t=later\n");
    file.close();
    ASSERT_TRUE(MRV_LoadShell(file.fileName().toUtf8().constData()));
    EXPECT_EQ(MRV_LngStr("LANGWND2", "LLanguages"), "first part");
    EXPECT_EQ(MRV_LngStr("LANGWND2", "BOK"), "later");

    std::vector<std::string> calls;
    LanguageForm form(calls);
    MRV_UpdateMe(static_cast<QObject*>(&form));
    EXPECT_EQ(form.label->text(), "first part");
    EXPECT_EQ(form.ok->text(), "later");
}

// Without a resource module, loading from resources fails. Restoring the module makes the same id
// load again and leaves it set for later tests.
TEST_F(LanguageLibrary, ResourcesNeedTheResourceModule) {
    MRV_SetResourceModule(nullptr);
    EXPECT_FALSE(MRV_LoadShellRes(10003));
    MRV_SetResourceModule(reinterpret_cast<win::HINSTANCE>(&testApp()));
    EXPECT_TRUE(MRV_LoadShellRes(10003));
}

} // namespace
