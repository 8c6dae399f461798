// Typed properties: one value of a fixed type each, with its text form, its UTF-8 form and its
// little-endian stream form. A property built with an owner joins the owner's properties; the
// order of construction is the order of the object stream and of assignment by position.
//
// Reading from a stream never leaves part of a value behind: when the stream ends early the
// property keeps its old value and the read answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vcl {
class TStream;
}

namespace kembrel {

class TBasicDataObject;

enum PropertyTypeCode : std::int32_t {
    ptBoolean = 1,
    ptInteger = 2,
    ptUnsignedInteger = 3,
    ptDouble = 4,
    ptVarchar = 6,
    ptByte = 13,
    ptWord = 14,
};

class TObjectProperty {
public:
    TObjectProperty(std::uint16_t key, std::int32_t typeCode, const std::string& name,
                    const std::string& caption);
    virtual ~TObjectProperty() = default;
    TObjectProperty(const TObjectProperty&) = delete;
    TObjectProperty& operator=(const TObjectProperty&) = delete;

    // From the key's record in the property index (0 and "" for a key without one).
    virtual std::int32_t GetTypeCode() const;
    virtual std::string GetName() const;
    virtual std::string GetCaption() const;
    virtual std::u16string GetAsText() const = 0;
    virtual std::string GetAsUTF8() const;
    virtual void SetAsText(std::u16string_view text) = 0;
    virtual void SetAsUTF8(std::string_view text);
    // False when the stream took fewer bytes than the value needs, or when the value is one that
    // reading refuses (then nothing is written).
    virtual bool WriteToStream(vcl::TStream& stream) const = 0;
    // Reads nothing (and answers true) when the version hook says the stream lacks the property;
    // false when the stream ends before the whole value.
    virtual bool ReadFromStream(vcl::TStream& stream, const std::string& versionSign) = 0;
    virtual void AssignFrom(const TObjectProperty& source);
    virtual void Clear() = 0;
    // The fewest bytes the stream form takes, so a reader can tell how many values the bytes
    // left could hold at most.
    virtual std::int64_t MinStreamBytes() const { return 0; }

    std::uint16_t Key;
};

// The shared part of the number and Boolean properties: a value of fixed width whose text is
// plain ASCII.
template <typename V> class TScalarProperty : public TObjectProperty {
public:
    std::string GetAsUTF8() const override;
    void SetAsUTF8(std::string_view text) override;
    bool WriteToStream(vcl::TStream& stream) const override;
    bool ReadFromStream(vcl::TStream& stream, const std::string& versionSign) override;
    void Clear() override { Value = V{}; }
    std::int64_t MinStreamBytes() const override { return sizeof(V); }

    V Value;

protected:
    TScalarProperty(TBasicDataObject* owner, V initial, std::uint16_t key, std::int32_t typeCode,
                    const std::string& name, const std::string& caption);
    // Rejects values that the stream does not carry (non-finite doubles): neither written nor
    // read.
    virtual bool Acceptable(V) const { return true; }
};

class TByteProperty : public TScalarProperty<std::uint8_t> {
public:
    TByteProperty(TBasicDataObject* owner, std::uint8_t initial, std::uint16_t key,
                  const std::string& name = {}, const std::string& caption = {});
    std::u16string GetAsText() const override;
    void SetAsText(std::u16string_view text) override;
    void AssignFrom(const TObjectProperty& source) override;

    std::uint8_t GetValue() const { return Value; }
    TByteProperty& SetValue(std::uint8_t value);
    bool Equals(std::uint8_t value) const { return Value == value; }
};

class TWordProperty : public TScalarProperty<std::uint16_t> {
public:
    TWordProperty(TBasicDataObject* owner, std::uint16_t initial, std::uint16_t key,
                  const std::string& name = {}, const std::string& caption = {});
    std::u16string GetAsText() const override;
    void SetAsText(std::u16string_view text) override;
    void AssignFrom(const TObjectProperty& source) override;

    std::uint16_t GetValue() const { return Value; }
    TWordProperty& SetValue(std::uint16_t value);
    bool Equals(std::uint16_t value) const { return Value == value; }
};

class TIntegerProperty : public TScalarProperty<std::int32_t> {
public:
    TIntegerProperty(TBasicDataObject* owner, std::int32_t initial, std::uint16_t key,
                     const std::string& name = {}, const std::string& caption = {});
    std::u16string GetAsText() const override;
    void SetAsText(std::u16string_view text) override;
    void AssignFrom(const TObjectProperty& source) override;

    std::int32_t GetValue() const { return Value; }
    TIntegerProperty& SetValue(std::int32_t value);
    bool Equals(std::int32_t value) const { return Value == value; }
};

// OnChange sees the new value before it is stored and may change it; the value it leaves is
// stored. Only SetValue (and so SetAsText) calls it.
class TUnsignedIntegerProperty : public TScalarProperty<std::uint32_t> {
public:
    TUnsignedIntegerProperty(TBasicDataObject* owner, std::uint32_t initial, std::uint16_t key,
                             const std::string& name = {}, const std::string& caption = {});
    std::u16string GetAsText() const override;
    void SetAsText(std::u16string_view text) override;
    void AssignFrom(const TObjectProperty& source) override;

    std::uint32_t GetValue() const { return Value; }
    TUnsignedIntegerProperty& SetValue(std::uint32_t value);
    bool Equals(std::uint32_t value) const { return Value == value; }

    std::function<void(std::uint32_t&)> OnChange;
};

// The stored byte is kept as read, so a stream byte of 5 reads back as true and shows as "5".
class TBooleanProperty : public TScalarProperty<std::uint8_t> {
public:
    TBooleanProperty(TBasicDataObject* owner, bool initial, std::uint16_t key,
                     const std::string& name = {}, const std::string& caption = {});
    std::u16string GetAsText() const override;
    void SetAsText(std::u16string_view text) override;
    void AssignFrom(const TObjectProperty& source) override;

    TBooleanProperty& SetValue(bool value);
    bool GetValue() const { return Value != 0; }
    bool IsFalse() const { return Value == 0; }

    std::function<void(std::uint8_t&)> OnChange;
};

class TDoubleProperty : public TScalarProperty<double> {
public:
    TDoubleProperty(TBasicDataObject* owner, double initial, std::uint16_t key,
                    const std::string& name = {}, const std::string& caption = {});
    // "%f": six decimals with "." whatever the locale.
    std::u16string GetAsText() const override;
    void SetAsText(std::u16string_view text) override;
    void AssignFrom(const TObjectProperty& source) override;
    // RoundTo (Value, decimals), without OnChange.
    virtual void Round(int decimals);

    TDoubleProperty& SetValue(double value);
    double GetValue() const { return Value; }
    double Difference(double x) const { return Value - x; }
    double Negated() const { return -Value; }
    bool Equals(double x) const { return Value == x; }
    bool NotEquals(double x) const { return Value != x; }
    bool LessThan(double x) const { return Value < x; }

    std::function<void(double&)> OnChange;

protected:
    bool Acceptable(double value) const override;
};

// Text held as UTF-8 bytes.
class TStringProperty : public TObjectProperty {
public:
    TStringProperty(std::u16string_view initial, std::uint16_t key, std::int32_t typeCode,
                    const std::string& name = {}, const std::string& caption = {});
    std::u16string GetAsText() const override;
    std::string GetAsUTF8() const override { return Value; }
    void AssignFrom(const TObjectProperty& source) override;
    void Clear() override { Value.clear(); }

    virtual std::u16string GetLowerText() const;
    virtual std::u16string GetUpperText() const;
    // Without leading and trailing characters of code 32 or less.
    virtual std::u16string GetTrimmedText() const;
    virtual bool IsEmpty() const { return Value.empty(); }
    virtual bool IsBlank() const;
    // In UTF-16 code units.
    virtual int GetLength() const;
    // The code unit at a 1-based position; 0 outside 1..GetLength().
    virtual char16_t GetCharAt(int index) const;

    std::u16string GetText() const { return GetAsText(); }
    // The text in the system code page; characters it lacks become "?".
    std::string GetAnsiText() const;

    std::string Value;
};

// At most 255 bytes when set through the property: CR LF pairs become one blank and a text
// that is too long loses whole characters at its end.
class TVarcharProperty : public TStringProperty {
public:
    static constexpr std::size_t MaxBytes = 255;

    // The initial text is not cut.
    TVarcharProperty(TBasicDataObject* owner, std::u16string_view initial, std::uint16_t key,
                     const std::string& name = {}, const std::string& caption = {});
    void SetAsText(std::u16string_view text) override;
    void SetAsUTF8(std::string_view text) override;
    // Writes at most the first 255 bytes.
    bool WriteToStream(vcl::TStream& stream) const override;
    bool ReadFromStream(vcl::TStream& stream, const std::string& versionSign) override;
    // The length byte.
    std::int64_t MinStreamBytes() const override { return 1; }

    TVarcharProperty& AssignText(std::u16string_view text);
};

} // namespace kembrel
