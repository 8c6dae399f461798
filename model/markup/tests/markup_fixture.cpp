#include "model/markup/tests/markup_fixture.h"

#include "platform/codepage.h"
#include "platform/vcl_streams.h"
#include "textconv/entities.h"
#include "textconv/utf8.h"

TMarkupTextServices FixedTextServices() {
    TMarkupTextServices services;
    services.FilterEntities = [](const std::u16string& text) {
        return textconv::filterEntitiesIn(text, textconv::kEntitiesXml);
    };
    services.ToUTF8 = [](const std::u16string& text) { return textconv::utf16ToUtf8(text); };
    services.LocalizedText = [](const std::string& section, const std::string& key,
                                const std::u16string& argument) -> std::u16string {
        if (section != "MAINWND") return u"?";
        if (key == "FontFace") return u"Font: " + argument;
        if (key == "PrintedOn") return u"Printed on: " + argument;
        return u"?";
    };
    services.DateTimeText = [] { return std::u16string(kFixedDateTime); };
    return services;
}

void MarkupTest::SetUp() {
    platform::setCodePageForTesting(1250);
    SetPrinterMetricsSource([this] { return printer_; });
    SetMarkupTextServices(FixedTextServices());
}

void MarkupTest::TearDown() {
    SetMarkupTextServices({});
    SetPrinterMetricsSource({});
    platform::setCodePageForTesting(0);
}

std::vector<std::string> MarkupTest::Lines(const vcl::TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Get(i));
    return lines;
}

std::string MarkupTest::Stored(const vcl::TStringList& list) {
    vcl::TMemoryStream stream;
    list.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

TFontFace* AddFace(const std::string& name, const std::string& alias, int size,
                   const std::vector<LetterSpec>& letters) {
    static std::uint32_t nextId = 7000;
    TFontFace* face = GetFontCatalogue()->Faces->NewItemT();
    face->Id.SetValue(nextId++);
    face->Name.SetAsUTF8(name);
    face->Alias.SetAsUTF8(alias);
    addFontSize(face, size, letters);
    return face;
}

void Type(TTextLine* line, const std::string& text, int size) {
    for (char c : text) {
        TCharacter* character = line->Characters->NewItemT();
        character->Code.SetValue(static_cast<unsigned char>(c));
        character->Size.SetValue(static_cast<std::uint32_t>(size));
    }
}
