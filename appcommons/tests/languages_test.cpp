/*
 * Tests the language registry and VerifyResource against fake language libraries installed in the
 * MRV_ function pointers. The first fake keeps a map of resource languages plus one file language.
 * Its header callbacks only fill a TLangHeader, while its load callbacks also count calls and set
 * the current header that MRV_GetLangHeader hands back. The second fake keeps shells of named
 * sections and values plus an active-shell index, so VerifyResource can be watched switching
 * shells and editing one of them. Each fixture reinstalls its fakes and resets the shared state in
 * SetUp, and the registry tests clear the global list afterwards.
 */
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
// Resource ids that hdrRes answers; any other id, such as 10099 or 10098 below, makes it report
// failure.
const std::map<int32_t, FakeLanguage> resources = {
    {10002, {"PL", u"Polski"}}, {10003, {"EN", u"English"}}, {10006, {"FI", u"Suomi"}}};
// Header of the language last loaded; a failed load leaves it as it was, because hdrRes and
// hdrFile write nothing when they fail.
TLangHeader current{};
// Counts load calls so a test can tell a header read from a real load.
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
    // Resource languages get an empty file name, which Load later reports for Polish.
    fill(header, found->second, "");
    return 1;
}
uint8_t STDCALL hdrFile(const char* path, TLangHeader* header) {
    // Only this one path counts as a language file.
    if (std::string(path) != "/langs/de.lng") return 0;
    fill(header, {"DE", u"Deutsch"}, path);
    return 1;
}
uint8_t STDCALL loadRes(int32_t id) {
    // Counted even when the id is unknown and the load fails.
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
    // Installs the fakes and resets the load state, since these globals outlive each test.
    void SetUp() override {
        MRV_LoadShellHdrRes = hdrRes;
        MRV_LoadShellHdr = hdrFile;
        MRV_LoadShellRes = loadRes;
        MRV_LoadShell = loadFile;
        MRV_GetLangHeader = langHeader;
        current = {};
        loads = 0;
    }
    // Empties the global registry so the next test starts with no records.
    void TearDown() override { GUILanguages()->Clear(); }
};

TEST_F(Languages, RegistrationKeepsRecordsWhoseHeaderFails) {
    // Ids 10003 and 10006 are in the fake map and 10099 is not, so the German header read fails.
    LoadEmbeddedGUILang(LANG_EN, 10003);
    LoadEmbeddedGUILang(LANG_DE, 10099);
    LoadEmbeddedGUILang(LANG_FI, 10006);
    // The failed record is still registered, in call order, keeping its code and id but with an
    // empty name and ISO code.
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
    // FindByDLLIndex(-1) finds nothing even though the first record holds -1, while 0 finds it.
    GUILanguages()->getFirst()->SetDLLIndex(-1);
    EXPECT_EQ(GUILanguages()->FindByDLLIndex(-1), nullptr);
    GUILanguages()->getFirst()->SetDLLIndex(0);
    EXPECT_EQ(GUILanguages()->FindByDLLIndex(0), GUILanguages()->getFirst());
}

TEST_F(Languages, LoadTakesTheCurrentHeaderAndAFailureChangesNothing) {
    LoadEmbeddedGUILang(LANG_PL, 10002);
    TLanguageRecord* polish = GUILanguages()->getFirst();
    // Load reads the current header after the load call, so the name comes from what loadRes
    // stored.
    EXPECT_TRUE(polish->Load());
    EXPECT_EQ(polish->Name(), u"Polski");
    EXPECT_EQ(polish->FileName(), "");

    // 10098 is unknown to the fake, so Load fails and the record keeps its empty name and its id.
    TLanguageRecord missing(10098, LANG_IT);
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Name(), u"");
    EXPECT_EQ(missing.ResID(), 10098);
    // Id 0 fails both the load and the header read.
    TLanguageRecord none(0, LANG_IT);
    EXPECT_FALSE(none.Load());
    EXPECT_FALSE(none.LoadHeader());
}

TEST_F(Languages, ForeignElementRaisesAnInvalidCast) {
    // The container accepts any TObject, but the typed accessors throw Exception on an element
    // that is not a TLanguageRecord.
    GUILanguages()->Add(new TObject());
    EXPECT_THROW(GUILanguages()->getFirst(), Exception);
    EXPECT_THROW(GUILanguages()->FindByCode(1), Exception);
}

TEST(LanguageCodes, SymbolsOfTheCodesZeroToSix) {
    const char* expected[] = {"PL", "EN", "DE", "IT", "SE", "NL", "ES"};
    // Codes 0 to 6 map to symbols; 7, negatives and larger values leave the string untouched
    // rather than clearing it, so code 7, which finds the Finnish record above, has no symbol
    // here.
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

namespace {

// A language library with several shells of sections and values, for VerifyResource.
using Values = std::vector<std::pair<std::string, std::u16string>>;
using Sections = std::vector<std::pair<std::string, Values>>;
// Each element is one shell of the fake library; shells[active] is the one every section and value
// callback works on.
std::vector<Sections> shells;
int32_t active = 0;
// When set, both delete callbacks refuse and change nothing.
bool refuseDeletes = false;

Sections& activeShell() {
    return shells[size_t(active)];
}

// Finds a name in any list of name/value pairs and returns -1 when it is absent, as the lookup
// callbacks expect.
int32_t indexOf(const auto& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first == name) return int32_t(i);
    return -1;
}

class VerifyResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        refuseDeletes = false;
        // Rejects indexes outside shells without changing the active one.
        MRV_ActivateShell = [](int32_t shell) -> uint8_t {
            if (shell < 0 || shell >= int32_t(shells.size())) return 0;
            active = shell;
            return 1;
        };
        MRV_GetActiveShell = [] { return active; };
        MRV_GetSectionCount = [] { return int32_t(activeShell().size()); };
        MRV_GetSectionName = [](int32_t s, char* buffer, int32_t size) {
            // The name comes back padded with a space and a tab, yet B gains a plain HEAD below,
            // so VerifyResource trims names before using them.
            std::snprintf(buffer, size_t(size), " %s\t", activeShell()[size_t(s)].first.c_str());
        };
        MRV_GetSectionIndex = [](const char* name) { return indexOf(activeShell(), name); };
        MRV_AddSection = [](const char* name) {
            activeShell().push_back({name, {}});
            return int32_t(activeShell().size()) - 1;
        };
        MRV_DeleteSection = [](int32_t s) -> uint8_t {
            if (refuseDeletes) return 0;
            activeShell().erase(activeShell().begin() + s);
            return 1;
        };
        MRV_GetValueCount = [](int32_t s) {
            return int32_t(activeShell()[size_t(s)].second.size());
        };
        MRV_GetValueName = [](int32_t s, int32_t v, char* buffer, int32_t size) {
            std::snprintf(buffer, size_t(size), "%s",
                          activeShell()[size_t(s)].second[size_t(v)].first.c_str());
        };
        MRV_GetValueW = [](int32_t s, int32_t v, char16_t* buffer, int32_t size) {
            const std::u16string& text = activeShell()[size_t(s)].second[size_t(v)].second;
            // Copies at most size-1 units and terminates the buffer at the copied length.
            buffer[text.copy(buffer, size_t(size) - 1)] = 0;
        };
        MRV_GetValueIndex = [](int32_t s, const char* name) {
            return indexOf(activeShell()[size_t(s)].second, name);
        };
        MRV_AddValue = [](int32_t s, const char* name, const char16_t* text) {
            activeShell()[size_t(s)].second.push_back({name, text});
            return int32_t(activeShell()[size_t(s)].second.size()) - 1;
        };
        MRV_DeleteValue = [](int32_t s, int32_t v) -> uint8_t {
            if (refuseDeletes) return 0;
            auto& values = activeShell()[size_t(s)].second;
            values.erase(values.begin() + v);
            return 1;
        };
        // Shell 0 belongs to A and shell 1 to B through the DLL indexes set next; shell 2 is empty
        // and left active so the test can check that it is restored.
        shells = {
            {{"HEAD", {{"Symbol", u"PL"}, {"Name", u"Polski"}}},
             {"MAINWND", {{"a", u"1"}, {"b", u"2"}}}},
            {{"MAINWND", {{"b", u"old"}, {"c", u"3"}}}, {"EXTRA", {{"x", u"9"}}}},
            {},
        };
        a.SetDLLIndex(0);
        b.SetDLLIndex(1);
        active = 2;
    }

    TLanguageRecord a{0, LANG_PL};
    TLanguageRecord b{0, LANG_EN};
};

TEST_F(VerifyResourceTest, AddsWhatBLacksAndDeletesWhatALacks) {
    EXPECT_TRUE(VerifyResource(&a, &b));
    // Trace: B's MAINWND keeps b with its own text old, loses c, which A lacks, and gains a; EXTRA
    // goes because A has no such section; HEAD is appended last.
    const Sections expected = {{"MAINWND", {{"b", u"old"}, {"a", u"1"}}},
                               {"HEAD", {{"Symbol", u"PL"}, {"Name", u"Polski"}}}};
    EXPECT_EQ(shells[1], expected);
    EXPECT_EQ(shells[0].size(), 2u); // A untouched
    EXPECT_EQ(active, 2);            // the active shell is back
    // With B now matching A, a second pass changes nothing and returns false.
    EXPECT_FALSE(VerifyResource(&a, &b));
}

TEST_F(VerifyResourceTest, RefusedDeletionsEndTheWalk) {
    refuseDeletes = true;
    EXPECT_TRUE(VerifyResource(&a, &b)); // the additions still count
    // B keeps EXTRA beside the added HEAD, giving MAINWND, EXTRA, HEAD.
    EXPECT_EQ(shells[1].size(), 3u);
    // Nothing is left to add and deletions are refused, so the second pass reports no change.
    EXPECT_FALSE(VerifyResource(&a, &b));
    EXPECT_EQ(active, 2);
}

} // namespace
