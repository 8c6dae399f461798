/*
 * Keeps two process-wide lists of language records, one for GUI languages and one for document
 * languages; each record loads its texts into a shell of the language library and is later chosen
 * by activating that shell. Registration creates a record, reads its header or loads it, and adds
 * it to a list. Lookups then find records by language code, or by the shell index the library
 * reports as active. The section and value calls used here take no shell argument, so the code
 * activates the shell it means before each call, and VerifyResource puts the previous shell back
 * afterwards. SwitchToGUILang and BackToDocLang share one saved code and are meant to be called as
 * a pair.
 */
#include "appcommons/languages.h"

#include "appcommons/exception.h"
#include "appcommons/guimarvane.h"

#include <memory>

namespace {

// Copies UTF-16 units up to the first NUL, and at most the 128 units of the field, so a name that
// fills the field with no terminator still gives 128 units.
std::u16string nameOf(const TLangHeader& header) {
    std::u16string name;
    for (size_t i = 0; i < std::size(header.Name) && header.Name[i] != 0; ++i)
        name += header.Name[i];
    return name;
}

// The same bound for 8-bit fields: the length is the first NUL or N. For example, a 16-byte Symbol
// with no NUL gives a 16-character string.
template <size_t N> std::string textOf(const char (&text)[N]) {
    size_t n = 0;
    while (n < N && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

// Code of the document language that SwitchToGUILang left; -1 means none is saved, and
// BackToDocLang sets it back to -1 after one use.
int32_t savedDocLanguage = -1;

} // namespace

TLanguageRecord::TLanguageRecord(int32_t resId, int32_t code) : FResID(resId), FCode(code) {}

bool TLanguageRecord::Activate() {
    return MRV_ActivateShell(FDLLIndex) != 0;
}

// Goes through the virtual getters, so a complex record reads the header of its first part only. A
// file name wins over a resource id, and with neither the call answers false without asking the
// library.
bool TLanguageRecord::LoadHeader() {
    TLangHeader header{};
    bool loaded = false;
    if (!GetFileName().empty())
        loaded = MRV_LoadShellHdr(GetFileName().c_str(), &header) != 0;
    else if (GetResID() != 0)
        loaded = MRV_LoadShellHdrRes(GetResID(), &header) != 0;
    if (loaded) {
        FName = nameOf(header);
        FISOCode = textOf(header.Symbol);
        FFileName = textOf(header.FileName);
    }
    return loaded;
}

// The header is fetched even when the load failed, but nothing is copied then. The file name is
// taken only for a record that already had one, so a record loaded from a resource keeps an empty
// FileName whatever the header holds.
void TLanguageRecord::takeCurrentHeader(bool loaded) {
    TLangHeader header{};
    MRV_GetLangHeader(&header);
    if (!loaded) return;
    FName = nameOf(header);
    FISOCode = textOf(header.Symbol);
    FFileName = FFileName.empty() ? std::string() : textOf(header.FileName);
}

// Reads FFileName and FResID directly rather than through the virtual getters, so this version
// never sees the parts of a complex record; TComplexLanguageRecord overrides it.
bool TLanguageRecord::Load() {
    bool loaded = false;
    if (!FFileName.empty())
        loaded = MRV_LoadShell(FFileName.c_str()) != 0;
    else if (FResID != 0)
        loaded = MRV_LoadShellRes(FResID) != 0;
    takeCurrentHeader(loaded);
    return loaded;
}

TComplexLanguageRecord::TComplexLanguageRecord(int32_t code) : TLanguageRecord(0, code) {}

std::string TComplexLanguageRecord::GetFileName() const {
    return GetFileNames(0);
}

int32_t TComplexLanguageRecord::GetResID() const {
    return GetResIDs(0);
}

// Any index out of range, negative included, gives an empty string rather than raising;
// GetFileName therefore answers empty for a record with no file parts.
std::string TComplexLanguageRecord::GetFileNames(int index) const {
    return index >= 0 && index < GetFileNameCount() ? FFileNames[size_t(index)] : std::string();
}

int32_t TComplexLanguageRecord::GetResIDs(int index) const {
    return index >= 0 && index < GetResIDCount() ? FResIDs[size_t(index)] : 0;
}

bool TComplexLanguageRecord::Load() {
    bool loaded = false;
    if (!FFileNames.empty()) {
        // These pointers refer into FFileNames and stay valid because the vector is not changed
        // during the library call.
        std::vector<const char*> paths;
        for (const std::string& name : FFileNames)
            paths.push_back(name.c_str());
        loaded = MRV_LoadMultiPartShell(paths.data(), int32_t(paths.size())) != 0;
    } else if (!FResIDs.empty()) {
        loaded = MRV_LoadMultiPartShellRes(FResIDs.data(), int32_t(FResIDs.size())) != 0;
    }
    takeCurrentHeader(loaded);
    return loaded;
}

// A null element from the base container passes through as null; only a non-null element of
// another type raises.
TLanguageRecord* TLanguageContainer::getPointer(int index) const {
    TObject* element = TCommonContainer::getPointer(index);
    if (element == nullptr) return nullptr;
    auto* record = dynamic_cast<TLanguageRecord*>(element);
    if (record == nullptr) throw Exception("Invalid class typecast");
    return record;
}

TLanguageRecord* TLanguageContainer::getFirst() const {
    return getPointer(0);
}

TLanguageRecord* TLanguageContainer::getLast() const {
    return getPointer(getZeroCount());
}

// Maps the library's active shell index back to the first record in this list with that DLLIndex;
// a negative index from the library gives null.
TLanguageRecord* TLanguageContainer::GetActive() const {
    return FindByDLLIndex(MRV_GetActiveShell());
}

// When two records share a code, the first in list order wins.
TLanguageRecord* TLanguageContainer::FindByCode(int32_t code) const {
    for (int i = 0; i < getCount(); ++i)
        if (TLanguageRecord* record = getPointer(i); record != nullptr && record->Code() == code)
            return record;
    return nullptr;
}

TLanguageRecord* TLanguageContainer::FindByDLLIndex(int32_t index) const {
    if (index < 0) return nullptr;
    for (int i = 0; i < getCount(); ++i)
        if (TLanguageRecord* record = getPointer(i);
            record != nullptr && record->DLLIndex() == index)
            return record;
    return nullptr;
}

// Created on the first call and never deleted, so the pointer stays valid for the rest of the
// process.
TLanguageContainer* GUILanguages() {
    static TLanguageContainer* const list = new TLanguageContainer();
    return list;
}

TLanguageContainer* DocLanguages() {
    static TLanguageContainer* const list = new TLanguageContainer();
    return list;
}

// Every GUI record gets DLLIndex 0, so all GUI languages share one shell index. Only the header is
// read here; the language itself is not loaded.
void LoadEmbeddedGUILang(int32_t code, int32_t resId) {
    auto* record = new TLanguageRecord(resId, code);
    record->LoadHeader();
    GUILanguages()->Add(record);
    record->SetDLLIndex(0);
}

void LoadEmbeddedGUILang(int32_t code, const std::vector<int32_t>& resIds) {
    auto* record = new TComplexLanguageRecord(code);
    for (int32_t id : resIds)
        record->AddResID(id);
    record->LoadHeader();
    GUILanguages()->Add(record);
    record->SetDLLIndex(0);
}

namespace {

// Activate comes before Load so that the texts go into the new shell rather than whichever shell
// was active. The record stays in the list even when Load fails, and the new shell is left active.
bool registerDocLanguage(TLanguageRecord* record) {
    DocLanguages()->Add(record);
    record->SetDLLIndex(MRV_CreateNewShell());
    record->Activate();
    return record->Load();
}

} // namespace

bool LoadEmbeddedDocLang(int32_t code, int32_t resId) {
    return registerDocLanguage(new TLanguageRecord(resId, code));
}

bool LoadEmbeddedDocLang(int32_t code, const std::vector<int32_t>& resIds) {
    auto* record = new TComplexLanguageRecord(code);
    for (int32_t id : resIds)
        record->AddResID(id);
    return registerDocLanguage(record);
}

bool ActivateGUILang(int32_t code) {
    TLanguageRecord* record = GUILanguages()->FindByCode(code);
    return record != nullptr && record->Activate();
}

bool ActivateDocLang(int32_t code) {
    TLanguageRecord* record = DocLanguages()->FindByCode(code);
    return record != nullptr && record->Activate();
}

// With no active document language, nothing is saved and the GUI language is not activated either.
// The active document code is kept so that BackToDocLang can return to it.
void SwitchToGUILang(int32_t code) {
    TLanguageRecord* active = DocLanguages()->GetActive();
    if (active == nullptr) return;
    savedDocLanguage = active->Code();
    ActivateGUILang(code);
}

// Only one switch is remembered: a second SwitchToGUILang before this call overwrites the first
// saved code.
void BackToDocLang() {
    if (savedDocLanguage < 0) return;
    ActivateDocLang(savedDocLanguage);
    savedDocLanguage = -1;
}

namespace {

// Re-activates the remembered shell when it goes out of scope.
class ActiveShellKeeper {
public:
    ActiveShellKeeper() : shell_(MRV_GetActiveShell()) {}
    ~ActiveShellKeeper() { MRV_ActivateShell(shell_); }
    ActiveShellKeeper(const ActiveShellKeeper&) = delete;
    ActiveShellKeeper& operator=(const ActiveShellKeeper&) = delete;

private:
    int32_t shell_;
};

// a is activated before every read from a, and b before every lookup or addition in b; each pass
// ends with b active, which is why a is activated again at the top. Example: a has sections Menu
// and Help and b has only Menu, so Help is added to b and then each of Help's values is added with
// a's text.
bool addMissing(TLanguageRecord* a, TLanguageRecord* b) {
    bool changed = false;
    a->Activate();
    const int32_t sections = MRV_GetSectionCount();
    for (int32_t section = 0; section < sections; ++section) {
        a->Activate();
        const std::string name = MRV_GetSectionName2(section);
        b->Activate();
        int32_t target = MRV_GetSectionIndex(name.c_str());
        if (target < 0) {
            target = MRV_AddSection(name.c_str());
            changed = true;
        }
        a->Activate();
        // section and value are indexes into a; target is the index of the matching section in b.
        const int32_t values = MRV_GetValueCount(section);
        for (int32_t value = 0; value < values; ++value) {
            a->Activate();
            const std::string valueName = MRV_GetValueName2(section, value);
            const std::u16string text = MRV_GetValueW2(section, value);
            b->Activate();
            if (MRV_GetValueIndex(target, valueName.c_str()) < 0) {
                MRV_AddValue(target, valueName.c_str(), text.c_str());
                changed = true;
            }
        }
    }
    return changed;
}

// A deletion the library refuses moves on instead of looking at the same index for ever.
bool deleteSurplus(TLanguageRecord* a, TLanguageRecord* b) {
    bool changed = false;
    b->Activate();
    // The count is read again on each pass because a deletion shrinks it, and the index advances
    // only when nothing was removed, since a removal moves the next section into the current
    // index. Example: b has X, Y and Z and a lacks X and Y: X is deleted at 0, Y then sits at 0
    // and is deleted, and Z at 0 is kept, so the index moves to 1.
    for (int32_t section = 0; section < MRV_GetSectionCount();) {
        const std::string name = MRV_GetSectionName2(section);
        a->Activate();
        const int32_t source = MRV_GetSectionIndex(name.c_str());
        b->Activate();
        if (source < 0) {
            const bool deleted = MRV_DeleteSection(section) != 0;
            changed = changed || deleted;
            if (!deleted) ++section;
            continue;
        }
        for (int32_t value = 0; value < MRV_GetValueCount(section);) {
            const std::string valueName = MRV_GetValueName2(section, value);
            a->Activate();
            const bool inSource = MRV_GetValueIndex(source, valueName.c_str()) >= 0;
            b->Activate();
            // A value that a has is never deleted; the && skips the library call for it.
            const bool deleted = !inSource && MRV_DeleteValue(section, value) != 0;
            changed = changed || deleted;
            if (!deleted) ++value;
        }
        ++section;
    }
    return changed;
}

} // namespace

// Null arguments return false before the keeper is made, so the active shell is untouched. Adding
// runs before deleting and both always run; the result is true when either of them changed b.
bool VerifyResource(TLanguageRecord* a, TLanguageRecord* b) {
    if (a == nullptr || b == nullptr) return false;
    ActiveShellKeeper keeper;
    const bool added = addMissing(a, b);
    const bool deleted = deleteSurplus(a, b);
    return added || deleted;
}

// The code indexes the table directly, so LANG_FI (7) lies past its end and leaves result
// unchanged.
void LanguageCodeToString(int32_t code, std::string& result) {
    static const char* const symbols[] = {"PL", "EN", "DE", "IT", "SE", "NL", "ES"};
    if (code >= 0 && code < int32_t(std::size(symbols))) result = symbols[code];
}
