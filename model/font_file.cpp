#include "model/font_file.h"

#include "Kembrel/Commons/number_text.h"
#include "Kembrel/Commons/utf8_seam.h"
#include "model/font_catalogue.h"
#include "platform/codepage.h"
#include "platform/vcl_streams.h"
#include "xml/xml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// No letter, spacing or drill point of a gravestone letter comes near ten metres; a value
// beyond it is a broken file, not a face.
constexpr double kLargestMillimetres = 10000.0;

std::string elementName(const XMLElement& element) {
    std::string name(element.GetElementName(nullptr, false), '\0');
    element.GetElementName(name.data(), false);
    return name;
}

// The decoded value of an attribute, or none when the element does not carry it.
std::optional<std::string> attribute(XMLElement& element, const char* name) {
    const int index = element.FindVariable(name);
    if (index < 0) return std::nullopt;
    const XMLVariable* variable = element.GetVariables()[index];
    std::string value(variable->GetValue(nullptr, false), '\0');
    variable->GetValue(value.data(), false);
    return value;
}

bool plausible(double millimetres) {
    return std::isfinite(millimetres) && std::fabs(millimetres) <= kLargestMillimetres;
}

// The child elements in document order, without the empty slots of swapped-out children.
std::vector<XMLElement*> childElements(const XMLElement& element) {
    std::vector<XMLElement*> children;
    for (int i = 0; i < element.GetChildElementCount(); ++i)
        if (XMLElement* child = element.GetChildElements()[i]) children.push_back(child);
    return children;
}

class FaceReader {
public:
    // False when a number is out of bounds; the caller then drops the whole face.
    bool readSize(XMLElement& element, TFontFace& face) {
        const auto value = attribute(element, "value");
        if (!value) return true;
        auto* size = new TFontSize;
        face.Sizes->AddItem(size);
        size->Value.SetValue(kembrel::CleanStrToInt(*value));
        for (XMLElement* child : childElements(element))
            if (elementName(*child) == "letter" && !readLetter(*child, *size)) return false;
        return true;
    }

private:
    bool readLetter(XMLElement& element, TFontSize& size) {
        const auto height = attribute(element, "height");
        const auto width = attribute(element, "width");
        const auto charValue = attribute(element, "char");
        if (!height || !width || !charValue) return true;
        // A letter the system code page cannot write is one no inscription can hold; taking
        // the code page's '?' instead would give that letter's box to a question mark.
        const auto code = ReadLetterCode(*charValue);
        if (!code) return true;

        auto* glyph = new TGlyph;
        size.Glyphs->AddItem(glyph);
        if (!setMillimetres(glyph->Height, *height) || !setMillimetres(glyph->Width, *width))
            return false;
        if (glyph->Height.GetValue() < 0 || glyph->Width.GetValue() < 0) return false;
        glyph->Char.SetValue(*code);
        if (const auto dimttf = attribute(element, "dimttf"))
            glyph->Dimttf.SetValue(kembrel::CleanStrToInt(*dimttf));
        const std::pair<const char*, kembrel::TDoubleProperty*> optional[] = {
            {"spacing", &glyph->Spacing},
            {"dislb", &glyph->Dislb},
            {"disback", &glyph->Disback},
            {"disnext", &glyph->Disnext},
            {"baseline", &glyph->Baseline}};
        for (const auto& [name, property] : optional)
            if (const auto text = attribute(element, name);
                text && !setMillimetres(*property, *text))
                return false;

        for (XMLElement* child : childElements(element)) {
            const auto x = attribute(*child, "x");
            const auto y = attribute(*child, "y");
            if (!x || !y) continue;
            auto* point = new TMountingPoint;
            glyph->MountingPoints->AddItem(point);
            if (!setMillimetres(point->X, *x) || !setMillimetres(point->Y, *y)) return false;
        }
        return true;
    }

    static bool setMillimetres(kembrel::TDoubleProperty& property, const std::string& text) {
        const double value = kembrel::CleanStrToFloat(text);
        if (!plausible(value)) return false;
        property.SetValue(value);
        return true;
    }
};

} // namespace

bool IsBareFileName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::optional<std::uint8_t> ReadLetterCode(std::string_view value) {
    // Seven bytes hold any UTF-8 character with room to spare; the rest of a longer value is
    // not looked at.
    char buffer[8] = {};
    std::memcpy(buffer, value.data(), std::min<std::size_t>(value.size(), 7));
    if (buffer[1] == 0) return static_cast<std::uint8_t>(buffer[0]);

    const std::u16string wide = kembrel::UTF8ToUnicode(std::string_view(buffer));
    if (wide.empty()) return 0;
    const int count = static_cast<int>(wide.size());
    const int needed =
        win::WideCharToMultiByte(win::CP_ACP, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return 0;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    win::BOOL usedDefault = 0;
    // Only the first character decides; it alone must have a byte of its own.
    const int firstLength = (wide[0] >= 0xD800 && wide[0] <= 0xDBFF && count > 1) ? 2 : 1;
    win::WideCharToMultiByte(win::CP_ACP, 0, wide.data(), firstLength, bytes.data(), needed,
                             nullptr, &usedDefault);
    if (usedDefault) return std::nullopt;
    return static_cast<std::uint8_t>(bytes[0]);
}

bool ReadFontText(TFontFacesList& faces, std::string_view text) {
    // The parser reads a zero-terminated text.
    const std::string terminated(text.substr(0, text.find('\0')));
    XML document(terminated.c_str(), 1, nullptr);
    if (document.ParseStatus() == XML::kUnterminated || !document.CheckIntegrity()) return false;
    XMLElement* root = document.GetRoot();
    if (!root || elementName(*root) != "font") return false;
    const auto name = attribute(*root, "name");
    const auto alias = attribute(*root, "alias");
    const auto type = attribute(*root, "type");
    const auto file = attribute(*root, "file");
    if (!name || !alias || !type || !file || !IsBareFileName(*file)) return false;

    auto face = std::make_unique<TFontFace>();
    face->Alias.SetAsText(platform::fromSystemCodePage(*alias));
    face->Name.SetAsText(platform::fromSystemCodePage(*name));
    face->File.SetAsText(platform::fromSystemCodePage(*file));
    face->Id.SetValue(static_cast<std::uint32_t>(kembrel::CleanStrToInt(*type)));

    FaceReader reader;
    for (XMLElement* child : childElements(*root))
        if (elementName(*child) == "size" && !reader.readSize(*child, *face)) return false;
    faces.AddItem(face.release());
    return true;
}

bool ReadFontFile(TFontFacesList& faces, const std::string& path) {
    vcl::TMemoryStream stream;
    stream.LoadFromFile(path);
    const auto& bytes = stream.Bytes();
    return ReadFontText(
        faces, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
