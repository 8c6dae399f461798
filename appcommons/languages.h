// The list of GUI languages (stored as resources of the program) and of document languages, and
// the records that load them through the language library.
#pragma once

#include "appcommons/commoncontainer.h"

#include <cstdint>
#include <string>
#include <vector>

// Language codes the program registers.
constexpr int32_t LANG_PL = 0;
constexpr int32_t LANG_EN = 1;
constexpr int32_t LANG_DE = 2;
constexpr int32_t LANG_IT = 3;
constexpr int32_t LANG_FI = 7;

class TLanguageRecord : public TObject {
public:
    TLanguageRecord(int32_t resId, int32_t code);

    virtual std::string GetFileName() const { return FFileName; }
    virtual int32_t GetResID() const { return FResID; }
    // Makes the record's shell the active one of the library.
    virtual bool Activate();
    // Loads the language and makes it current; a failure leaves the record as it was.
    virtual bool Load();
    // Reads only the language's header; a failure leaves the record as it was.
    virtual bool LoadHeader();

    const std::string& FileName() const { return FFileName; }
    int32_t ResID() const { return FResID; }
    int32_t Code() const { return FCode; }
    const std::string& ISOCode() const { return FISOCode; }
    const std::u16string& Name() const { return FName; }
    int32_t DLLIndex() const { return FDLLIndex; }
    void SetDLLIndex(int32_t index) { FDLLIndex = index; }

protected:
    // Takes name, symbol and file name from the library's current header after a load.
    void takeCurrentHeader(bool loaded);

    std::string FFileName;
    int32_t FResID = 0;
    int32_t FCode = 0;
    int32_t FDLLIndex = 0;
    std::string FISOCode;
    std::u16string FName;
};

// A language made of several parts.
class TComplexLanguageRecord : public TLanguageRecord {
public:
    explicit TComplexLanguageRecord(int32_t code);

    std::string GetFileName() const override;
    int32_t GetResID() const override;
    bool Load() override;

    virtual std::string GetFileNames(int index) const;
    virtual int32_t GetResIDs(int index) const;
    virtual int GetFileNameCount() const { return int(FFileNames.size()); }
    virtual int GetResIDCount() const { return int(FResIDs.size()); }
    virtual void AddFileName(const std::string& name) { FFileNames.push_back(name); }
    virtual void AddResID(int32_t id) { FResIDs.push_back(id); }

private:
    std::vector<std::string> FFileNames;
    std::vector<int32_t> FResIDs;
};

class TLanguageContainer : public TCommonContainer {
public:
    // Raise Exception for an element that is not a language record.
    TLanguageRecord* getPointer(int index) const override;
    TLanguageRecord* getFirst() const override;
    TLanguageRecord* getLast() const override;

    TLanguageRecord* GetActive() const;
    TLanguageRecord* FindByCode(int32_t code) const;
    // A negative index finds nothing.
    TLanguageRecord* FindByDLLIndex(int32_t index) const;
};

TLanguageContainer* GUILanguages();
TLanguageContainer* DocLanguages();

// Registers a resource language (its header read, the record kept whatever the result).
void LoadEmbeddedGUILang(int32_t code, int32_t resId);
void LoadEmbeddedGUILang(int32_t code, const std::vector<int32_t>& resIds);
bool LoadEmbeddedDocLang(int32_t code, int32_t resId);
bool LoadEmbeddedDocLang(int32_t code, const std::vector<int32_t>& resIds);

bool ActivateGUILang(int32_t code);
bool ActivateDocLang(int32_t code);
void SwitchToGUILang(int32_t code);
void BackToDocLang();

// Brings the sections and values of B's shell in line with A's: adds what B lacks (with A's
// texts) and deletes what A lacks. True when B changed. The library's active shell is the same
// afterwards, also when a call raised.
bool VerifyResource(TLanguageRecord* a, TLanguageRecord* b);

// "PL", "EN", "DE", "IT", "SE", "NL", "ES" for 0 to 6; any other code leaves `result` as it is.
void LanguageCodeToString(int32_t code, std::string& result);
