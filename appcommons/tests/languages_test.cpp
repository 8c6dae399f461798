#include "appcommons/exception.h"
#include "appcommons/guimarvane.h"
#include "appcommons/languages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// A language library with three resource languages and one file language.
struct FakeLanguage {
    const char* symbol;
    const char16_t* name;
};
const std::map<int32_t, FakeLanguage> resources = {
    {10002, {"PL", u"Polski"}}, {10003, {"EN", u"English"}}, {10006, {"FI", u"Suomi"}}};
TLangHeader current{};
int loads = 0;

void fill(TLangHeader* header, const FakeLanguage& language, const char* file) {
    *header = TLangHeader{};
    std::strcpy(header->Symbol, language.symbol);
    std::u16string(language.name).copy(header->Name, 127);
    std::strcpy(header->FileName, file);
}

uint8_t STDCALL hdrRes(int32_t id, TLangHeader* header) {
    const auto found = resources.find(id);
    if (found == resources.end()) return 0;
    fill(header, found->second, "");
    return 1;
}
uint8_t STDCALL hdrFile(const char* path, TLangHeader* header) {
    if (std::string(path) != "/langs/de.lng") return 0;
    fill(header, {"DE", u"Deutsch"}, path);
    return 1;
}
uint8_t STDCALL loadRes(int32_t id) {
    ++loads;
    return hdrRes(id, &current);
}
uint8_t STDCALL loadFile(const char* path) {
    ++loads;
    return hdrFile(path, &current);
}
void STDCALL langHeader(TLangHeader* header) {
    *header = current;
}

class Languages : public ::testing::Test {
protected:
    void SetUp() override {
        MRV_LoadShellHdrRes = hdrRes;
        MRV_LoadShellHdr = hdrFile;
        MRV_LoadShellRes = loadRes;
        MRV_LoadShell = loadFile;
        MRV_GetLangHeader = langHeader;
        current = {};
        loads = 0;
    }
    void TearDown() override { GUILanguages()->Clear(); }
};

TEST_F(Languages, RegistrationKeepsRecordsWhoseHeaderFails) {
    LoadEmbeddedGUILang(LANG_EN, 10003);
    LoadEmbeddedGUILang(LANG_DE, 10099);
    LoadEmbeddedGUILang(LANG_FI, 10006);
    ASSERT_EQ(GUILanguages()->getCount(), 3);
    const TLanguageRecord* german = GUILanguages()->getPointer(1);
    EXPECT_EQ(german->Code(), LANG_DE);
    EXPECT_EQ(german->ResID(), 10099);
    EXPECT_EQ(german->Name(), u"");
    EXPECT_EQ(german->ISOCode(), "");
    const TLanguageRecord* finnish = GUILanguages()->FindByCode(7);
    ASSERT_NE(finnish, nullptr);
    EXPECT_EQ(finnish->Name(), u"Suomi");
    EXPECT_EQ(finnish->ISOCode(), "FI");
    EXPECT_EQ(finnish->DLLIndex(), 0);
    EXPECT_EQ(GUILanguages()->FindByCode(4), nullptr);
    EXPECT_EQ(loads, 0); // registering reads headers only
}

TEST_F(Languages, FindByDLLIndexIgnoresNegativeIndexes) {
    LoadEmbeddedGUILang(LANG_EN, 10003);
    GUILanguages()->getFirst()->SetDLLIndex(-1);
    EXPECT_EQ(GUILanguages()->FindByDLLIndex(-1), nullptr);
    GUILanguages()->getFirst()->SetDLLIndex(0);
    EXPECT_EQ(GUILanguages()->FindByDLLIndex(0), GUILanguages()->getFirst());
}

TEST_F(Languages, LoadTakesTheCurrentHeaderAndAFailureChangesNothing) {
    LoadEmbeddedGUILang(LANG_PL, 10002);
    TLanguageRecord* polish = GUILanguages()->getFirst();
    EXPECT_TRUE(polish->Load());
    EXPECT_EQ(polish->Name(), u"Polski");
    EXPECT_EQ(polish->FileName(), "");

    TLanguageRecord missing(10098, LANG_IT);
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Name(), u"");
    EXPECT_EQ(missing.ResID(), 10098);
    TLanguageRecord none(0, LANG_IT);
    EXPECT_FALSE(none.Load());
    EXPECT_FALSE(none.LoadHeader());
}

TEST_F(Languages, ForeignElementRaisesAnInvalidCast) {
    GUILanguages()->Add(new TObject());
    EXPECT_THROW(GUILanguages()->getFirst(), Exception);
    EXPECT_THROW(GUILanguages()->FindByCode(1), Exception);
}

TEST(LanguageCodes, SymbolsOfTheCodesZeroToSix) {
    const char* expected[] = {"PL", "EN", "DE", "IT", "SE", "NL", "ES"};
    for (int32_t code = 0; code < 7; ++code) {
        std::string result = "?";
        LanguageCodeToString(code, result);
        EXPECT_EQ(result, expected[code]);
    }
    for (int32_t code : {7, -1, 100}) {
        std::string result = "unchanged";
        LanguageCodeToString(code, result);
        EXPECT_EQ(result, "unchanged");
    }
}

} // namespace
