/*
 * Implements the property types. Each property records its key's type code, name and caption in
 * the shared property index and reads them back from there on every query, joins its owner's
 * property list when given an owner, and converts its value to and from UTF-16 text, UTF-8 and a
 * stream form. The number and Boolean properties share one template that handles byte order and
 * the stream checks, and their text is plain ASCII. String properties hold UTF-8 and decode it to
 * UTF-16 each time a text, length or character is asked for. Varchar properties cap set text at
 * 255 bytes and stream it behind a one-byte length.
 */
#include "Kembrel/Commons/object_property.h"

#include "Kembrel/Commons/data_object.h"
#include "Kembrel/Commons/data_object_hooks.h"
#include "Kembrel/Commons/number_text.h"
#include "Kembrel/Commons/property_index.h"
#include "Kembrel/Commons/text_helpers.h"
#include "Kembrel/Commons/utf8_seam.h"
#include "platform/codepage.h"
#include "platform/vcl_streams.h"

#include <bit>
#include <cmath>
#include <cwctype>
#include <locale.h>
#include <type_traits>
#include <wctype.h>

namespace kembrel {

namespace {

// Number texts are plain ASCII; anything else stands as one unknown character.
std::string narrowAscii(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char16_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// Each byte becomes one code unit of the same value (0xE9 gives U+00E9). A multi-byte UTF-8
// sequence is not decoded, which is enough for the ASCII digits and signs that number text uses.
std::u16string widenAscii(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char c : text)
        result += static_cast<char16_t>(static_cast<unsigned char>(c));
    return result;
}

// std::to_string uses no digit grouping, so -1234 gives u"-1234".
std::u16string decimalText(long long value) {
    return widenAscii(std::to_string(value));
}

// Unicode case mapping independent of the program's locale.
class CaseMapping {
public:
    // When the "C.UTF-8" locale cannot be created, locale_ stays null and map falls back to the
    // program's current locale.
    CaseMapping()
        : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~CaseMapping() {
        if (locale_) ::freelocale(locale_);
    }
    std::u16string map(std::u16string_view text, bool upper) const {
        std::u16string result(text);
        for (char16_t& c : result) {
            // Surrogate halves are left as they are, so characters outside the Basic Multilingual
            // Plane are never case-mapped.
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const wint_t mapped =
                locale_ ? (upper ? ::towupper_l(c, locale_) : ::towlower_l(c, locale_))
                        : (upper ? std::towupper(c) : std::towlower(c));
            // Each code unit maps to exactly one code unit, so the result has the input's length.
            // A mapping beyond 0xFFFF leaves the unit unchanged.
            if (mapped <= 0xFFFF) c = static_cast<char16_t>(mapped);
        }
        return result;
    }

private:
    locale_t locale_;
};

// Built once, on first use, and shared by every string property.
const CaseMapping& caseMapping() {
    static const CaseMapping mapping;
    return mapping;
}

// An unsigned integer of V's width, as std::bit_cast needs: double maps to std::uint64_t.
template <typename V>
using Bits = std::conditional_t<
    sizeof(V) == 1, std::uint8_t,
    std::conditional_t<sizeof(V) == 2, std::uint16_t,
                       std::conditional_t<sizeof(V) == 4, std::uint32_t, std::uint64_t>>>;

} // namespace

TObjectProperty::TObjectProperty(std::uint16_t key, std::int32_t typeCode, const std::string& name,
                                 const std::string& caption)
    : Key(key) {
    // The index keeps the first record made for a key, so a second property with the same key but
    // another name or type code does not change what GetName or GetTypeCode report.
    TObjectPropertiesIndex::Instance().Register(key, typeCode, name, caption);
}

std::int32_t TObjectProperty::GetTypeCode() const {
    const TObjectMetaProperty* meta = TObjectPropertiesIndex::Instance().GetMeta(Key);
    return meta ? meta->TypeCode : 0;
}

std::string TObjectProperty::GetName() const {
    const TObjectMetaProperty* meta = TObjectPropertiesIndex::Instance().GetMeta(Key);
    return meta ? meta->Name : std::string();
}

std::string TObjectProperty::GetCaption() const {
    const TObjectMetaProperty* meta = TObjectPropertiesIndex::Instance().GetMeta(Key);
    return meta ? meta->Caption : std::string();
}

std::string TObjectProperty::GetAsUTF8() const {
    return UnicodeToUTF8(GetAsText());
}

void TObjectProperty::SetAsUTF8(std::string_view text) {
    SetAsText(UTF8ToUnicode(text));
}

// Converts between property types through text: the target parses what the source shows.
void TObjectProperty::AssignFrom(const TObjectProperty& source) {
    SetAsText(source.GetAsText());
}

template <typename V>
TScalarProperty<V>::TScalarProperty(TBasicDataObject* owner, V initial, std::uint16_t key,
                                    std::int32_t typeCode, const std::string& name,
                                    const std::string& caption)
    : TObjectProperty(key, typeCode, name, caption), Value(initial) {
    // Joining the owner here makes construction order the owner's property order. A null owner
    // leaves the property standalone.
    if (owner) owner->AddProperty(this);
}

template <typename V> std::string TScalarProperty<V>::GetAsUTF8() const {
    // Scalar text is ASCII only; any other code unit would come out as '?'.
    return narrowAscii(GetAsText());
}

template <typename V> void TScalarProperty<V>::SetAsUTF8(std::string_view text) {
    SetAsText(widenAscii(text));
}

template <typename V> bool TScalarProperty<V>::WriteToStream(vcl::TStream& stream) const {
    // A value the reader would refuse would make the stream unreadable as a whole.
    if (!Acceptable(Value)) return false;
    // Bytes are taken lowest first, so the stream is little-endian on any host. For example, the
    // word 0x1234 is written as 34 12.
    auto bits = std::bit_cast<Bits<V>>(Value);
    std::uint8_t bytes[sizeof(V)];
    for (std::size_t i = 0; i < sizeof(V); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits & 0xFF);
        bits = static_cast<Bits<V>>(bits >> 8);
    }
    // Succeeds only when the stream accepts every byte of the value.
    return stream.Write(bytes, sizeof(V)) == static_cast<std::int64_t>(sizeof(V));
}

template <typename V>
bool TScalarProperty<V>::ReadFromStream(vcl::TStream& stream, const std::string& versionSign) {
    // For a property that the version hook says is absent from this stream, nothing is consumed
    // and Value is kept.
    if (!IsPropertyInFileVersion(GetName(), versionSign)) return true;
    std::uint8_t bytes[sizeof(V)];
    // The bytes go into a local buffer first, so a short read leaves Value as it was.
    if (stream.Read(bytes, sizeof(V)) != static_cast<std::int64_t>(sizeof(V))) return false;
    Bits<V> bits = 0;
    // Rebuilds from the highest byte down: 34 12 gives (0x12 << 8) | 0x34 = 0x1234.
    for (std::size_t i = sizeof(V); i-- > 0;)
        bits = static_cast<Bits<V>>((bits << 8) | bytes[i]);
    const V value = std::bit_cast<V>(bits);
    // The bytes are already consumed when a refused value (a non-finite double) makes the read
    // fail; Value is kept.
    if (!Acceptable(value)) return false;
    Value = value;
    return true;
}

// The template members are defined only in this file, so only these widths can be used elsewhere.
// The std::uint8_t form serves both the byte and the Boolean property.
template class TScalarProperty<std::uint8_t>;
template class TScalarProperty<std::uint16_t>;
template class TScalarProperty<std::int32_t>;
template class TScalarProperty<std::uint32_t>;
template class TScalarProperty<double>;

TByteProperty::TByteProperty(TBasicDataObject* owner, std::uint8_t initial, std::uint16_t key,
                             const std::string& name, const std::string& caption)
    : TScalarProperty(owner, initial, key, ptByte, name, caption) {}

std::u16string TByteProperty::GetAsText() const {
    return decimalText(Value);
}

void TByteProperty::SetAsText(std::u16string_view text) {
    // The cast to an unsigned type keeps the low 8 bits: "300" stores 44, and "-1" stores 255.
    Value = static_cast<std::uint8_t>(CleanStrToInt(narrowAscii(text)));
}

void TByteProperty::AssignFrom(const TObjectProperty& source) {
    // A source of the same class is copied directly. Any other class, including a Boolean property
    // with the same stored width, goes through text.
    if (auto* same = dynamic_cast<const TByteProperty*>(&source))
        Value = same->Value;
    else
        TObjectProperty::AssignFrom(source);
}

// Returns the property so that calls can be chained.
TByteProperty& TByteProperty::SetValue(std::uint8_t value) {
    Value = value;
    return *this;
}

TWordProperty::TWordProperty(TBasicDataObject* owner, std::uint16_t initial, std::uint16_t key,
                             const std::string& name, const std::string& caption)
    : TScalarProperty(owner, initial, key, ptWord, name, caption) {}

std::u16string TWordProperty::GetAsText() const {
    return decimalText(Value);
}

void TWordProperty::SetAsText(std::u16string_view text) {
    // The cast keeps the low 16 bits: "70000" stores 4464.
    Value = static_cast<std::uint16_t>(CleanStrToInt(narrowAscii(text)));
}

void TWordProperty::AssignFrom(const TObjectProperty& source) {
    if (auto* same = dynamic_cast<const TWordProperty*>(&source))
        Value = same->Value;
    else
        TObjectProperty::AssignFrom(source);
}

TWordProperty& TWordProperty::SetValue(std::uint16_t value) {
    Value = value;
    return *this;
}

TIntegerProperty::TIntegerProperty(TBasicDataObject* owner, std::int32_t initial, std::uint16_t key,
                                   const std::string& name, const std::string& caption)
    : TScalarProperty(owner, initial, key, ptInteger, name, caption) {}

std::u16string TIntegerProperty::GetAsText() const {
    return decimalText(Value);
}

void TIntegerProperty::SetAsText(std::u16string_view text) {
    // Assigns directly, without going through SetValue.
    Value = CleanStrToInt(narrowAscii(text));
}

void TIntegerProperty::AssignFrom(const TObjectProperty& source) {
    if (auto* same = dynamic_cast<const TIntegerProperty*>(&source))
        Value = same->Value;
    else
        TObjectProperty::AssignFrom(source);
}

TIntegerProperty& TIntegerProperty::SetValue(std::int32_t value) {
    Value = value;
    return *this;
}

TUnsignedIntegerProperty::TUnsignedIntegerProperty(TBasicDataObject* owner, std::uint32_t initial,
                                                   std::uint16_t key, const std::string& name,
                                                   const std::string& caption)
    : TScalarProperty(owner, initial, key, ptUnsignedInteger, name, caption) {}

std::u16string TUnsignedIntegerProperty::GetAsText() const {
    return decimalText(Value);
}

void TUnsignedIntegerProperty::SetAsText(std::u16string_view text) {
    // Goes through SetValue so that OnChange also sees values set as text; "-1" arrives as
    // 4294967295.
    SetValue(static_cast<std::uint32_t>(CleanStrToInt(narrowAscii(text))));
}

void TUnsignedIntegerProperty::AssignFrom(const TObjectProperty& source) {
    // A direct copy from another unsigned property skips OnChange.
    if (auto* same = dynamic_cast<const TUnsignedIntegerProperty*>(&source))
        Value = same->Value;
    else
        TObjectProperty::AssignFrom(source);
}

TUnsignedIntegerProperty& TUnsignedIntegerProperty::SetValue(std::uint32_t value) {
    // OnChange runs before the store, and the value it leaves is the one stored.
    if (OnChange) OnChange(value);
    Value = value;
    return *this;
}

TBooleanProperty::TBooleanProperty(TBasicDataObject* owner, bool initial, std::uint16_t key,
                                   const std::string& name, const std::string& caption)
    : TScalarProperty(owner, initial ? 1 : 0, key, ptBoolean, name, caption) {}

std::u16string TBooleanProperty::GetAsText() const {
    // Shows the stored byte, so a byte of 2 read from a stream shows as "2", not "1".
    return decimalText(Value);
}

void TBooleanProperty::SetAsText(std::u16string_view text) {
    // Any integer text other than zero sets true: "7" stores 1.
    SetValue(CleanStrToInt(narrowAscii(text)) != 0);
}

void TBooleanProperty::AssignFrom(const TObjectProperty& source) {
    if (auto* same = dynamic_cast<const TBooleanProperty*>(&source))
        Value = same->Value;
    else
        TObjectProperty::AssignFrom(source);
}

TBooleanProperty& TBooleanProperty::SetValue(bool value) {
    // Normalised to 0 or 1 before OnChange sees it.
    std::uint8_t stored = value ? 1 : 0;
    if (OnChange) OnChange(stored);
    Value = stored;
    return *this;
}

TDoubleProperty::TDoubleProperty(TBasicDataObject* owner, double initial, std::uint16_t key,
                                 const std::string& name, const std::string& caption)
    : TScalarProperty(owner, initial, key, ptDouble, name, caption) {}

std::u16string TDoubleProperty::GetAsText() const {
    return widenAscii(FormatFixed(Value, -1));
}

void TDoubleProperty::SetAsText(std::u16string_view text) {
    // Goes through SetValue, so OnChange applies to text input too.
    SetValue(ParseDotNumber(narrowAscii(text)));
}

void TDoubleProperty::AssignFrom(const TObjectProperty& source) {
    if (auto* same = dynamic_cast<const TDoubleProperty*>(&source))
        Value = same->Value;
    else
        TObjectProperty::AssignFrom(source);
}

void TDoubleProperty::Round(int decimals) {
    Value = RoundTo(Value, decimals);
}

TDoubleProperty& TDoubleProperty::SetValue(double value) {
    if (OnChange) OnChange(value);
    Value = value;
    return *this;
}

// NaN and both infinities are refused. SetValue still stores them, but WriteToStream then answers
// false without writing anything.
bool TDoubleProperty::Acceptable(double value) const {
    return std::isfinite(value);
}

// Adds itself to no owner; TVarcharProperty joins its owner in its own constructor.
TStringProperty::TStringProperty(std::u16string_view initial, std::uint16_t key,
                                 std::int32_t typeCode, const std::string& name,
                                 const std::string& caption)
    : TObjectProperty(key, typeCode, name, caption), Value(UnicodeToUTF8(initial)) {}

// Decodes the whole of Value on each call, and so does every query built on it (length, character,
// case, trim).
std::u16string TStringProperty::GetAsText() const {
    return UTF8ToUnicode(Value);
}

void TStringProperty::AssignFrom(const TObjectProperty& source) {
    if (auto* text = dynamic_cast<const TStringProperty*>(&source))
        Value = text->Value;
    else
        TObjectProperty::AssignFrom(source);
}

std::u16string TStringProperty::GetLowerText() const {
    return caseMapping().map(GetAsText(), false);
}

std::u16string TStringProperty::GetUpperText() const {
    return caseMapping().map(GetAsText(), true);
}

std::u16string TStringProperty::GetTrimmedText() const {
    // Both ends are trimmed by code unit, so control characters count as blank but U+00A0 (160)
    // does not.
    std::u16string text = GetAsText();
    std::size_t first = 0;
    while (first < text.size() && text[first] <= 32)
        ++first;
    std::size_t last = text.size();
    while (last > first && text[last - 1] <= 32)
        --last;
    return text.substr(first, last - first);
}

// Works on the UTF-8 bytes without decoding them. Every byte of a multi-byte character is 0x80 or
// more, so any non-ASCII character makes the text non-blank.
bool TStringProperty::IsBlank() const {
    for (char c : Value)
        if (static_cast<unsigned char>(c) > 32) return false;
    return true;
}

int TStringProperty::GetLength() const {
    // A character outside the Basic Multilingual Plane counts as 2: u"a" followed by one emoji has
    // length 3.
    return static_cast<int>(GetAsText().size());
}

char16_t TStringProperty::GetCharAt(int index) const {
    const std::u16string text = GetAsText();
    // For u"abc", index 3 gives 'c', while 0 and 4 both give 0.
    if (index < 1 || index > static_cast<int>(text.size())) return 0;
    return text[static_cast<std::size_t>(index - 1)];
}

std::string TStringProperty::GetAnsiText() const {
    return platform::toSystemCodePage(GetAsText());
}

TVarcharProperty::TVarcharProperty(TBasicDataObject* owner, std::u16string_view initial,
                                   std::uint16_t key, const std::string& name,
                                   const std::string& caption)
    : TStringProperty(ReplaceCRLFW(initial, u" "), key, ptVarchar, name, caption) {
    if (owner) owner->AddProperty(this);
}

void TVarcharProperty::SetAsText(std::u16string_view text) {
    // Pairs are replaced before the cut, so each CR LF counts as one byte toward MaxBytes.
    Value = UnicodeToUTF8(ReplaceCRLFW(text, u" "));
    TruncateUTF8(Value, MaxBytes);
}

void TVarcharProperty::SetAsUTF8(std::string_view text) {
    // Stays on the UTF-8 bytes, with no round trip through UTF-16.
    Value = ReplaceCRLF(text, " ");
    TruncateUTF8(Value, MaxBytes);
}

bool TVarcharProperty::WriteToStream(vcl::TStream& stream) const {
    // The cap keeps the length within one byte. A longer Value, which only the constructor can
    // give, writes just its first 255 bytes.
    const std::uint8_t length = static_cast<std::uint8_t>(std::min(Value.size(), MaxBytes));
    // When the length byte cannot be written, the text is not attempted.
    return stream.Write(&length, 1) == 1 && stream.Write(Value.data(), length) == length;
}

bool TVarcharProperty::ReadFromStream(vcl::TStream& stream, const std::string& versionSign) {
    if (!IsPropertyInFileVersion(GetName(), versionSign)) return true;
    std::uint8_t length = 0;
    if (stream.Read(&length, 1) != 1) return false;
    // The text goes into a temporary buffer, so Value changes only after a complete read. A length
    // of 0 yields an empty text. Bytes read are kept as they are, without CR LF replacement or
    // truncation.
    std::string bytes(length, '\0');
    if (stream.Read(bytes.data(), length) != length) return false;
    Value = std::move(bytes);
    return true;
}

TVarcharProperty& TVarcharProperty::AssignText(std::u16string_view text) {
    // The same as SetAsText, but returns the property so that calls can be chained.
    SetAsText(text);
    return *this;
}

} // namespace kembrel
