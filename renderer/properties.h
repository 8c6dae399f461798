// Typed markup properties: every attribute of an item is one of these, with its own syntax,
// default and text form. A general property (margin) hands each new value on to the specific
// properties that follow it (the four sides).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TDocItem;
class XMLElement;
class XMLVariable;

namespace folvane {

// Unit codes.
constexpr int32_t kUnitMm = 1;
constexpr int32_t kUnitCm = 2;
constexpr int32_t kUnitIn = 3;
constexpr int32_t kUnitPt = 4;
constexpr int32_t kUnitPercent = 5;
constexpr int32_t kUnitLn = 6;
constexpr int32_t kUnitPx = 7;
constexpr int32_t kUnitDeg = 8;
constexpr int32_t kUnitRad = 9;

// Keyword codes.
enum Keyword : uint32_t {
    kTop = 0,
    kMiddle = 1,
    kBottom = 2,
    kLeft = 10,
    kCenter = 11,
    kRight = 12,
    kOff = 20,
    kOn = 21,
    kNone = 25,
    kAll = 26,
    kAbsolute = 30,
    kRelative = 31,
    kWtoh = 40,
    kHtow = 41,
    kFree = 42,
    kFitToParent = 43,
    kFast = 50,
    kQuality = 51,
    kSolid = 60,
    kDash = 61,
    kDot = 62,
    kDashDot = 63,
    kDashDotDot = 64,
    kBelow = 70,
    kAbove = 71,
    kAutomaticBreak = 80,
    kExplicitBreak = 81,
    kBouncing = 90,
    kCrossing = 91,
    kDate = 100,
    kTime = 101,
    kDateTime = 102,
    kPageNum = 103,
    kPageCount = 104,
};

// Locale-free numbers: only '.', digits and '-' count; anything unreadable is 0.
double ReadNumber(std::string_view text);
// Fixed notation with up to 15 significant digits and '.' as decimal mark.
std::string WriteNumber(double value);
// Layout coordinates stay within this many pixels either way (at 600 pixels per inch more than
// 10 km), so that sums of a few of them never overflow.
constexpr int32_t kMaxCoordinate = 1 << 28;
// A double truncated toward zero and saturated to +-kMaxCoordinate (NaN gives 0). Inline: every
// point of every letter drawn goes through it.
inline int32_t TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= kMaxCoordinate) return kMaxCoordinate;
    if (value <= -kMaxCoordinate) return -kMaxCoordinate;
    return static_cast<int32_t>(value);
}

} // namespace folvane

// The attribute names of one element, decoded once, so that the many properties of an item look
// their names up without decoding every attribute name again for each of them. It answers with
// positions among the attributes and keeps nothing of the element, so that it may outlive the
// element and its document and be compared with the names of elements read later.
class TAttributeNames {
public:
    TAttributeNames() = default;
    explicit TAttributeNames(const XMLElement* element) { Read(element); }

    // Forgets the names of the element read before and reads this one's, keeping the memory:
    // a tree reads thousands of elements one after the other.
    void Read(const XMLElement* element);

    // The position among the attributes of the first whose decoded name is exactly `name`, as
    // the element's own lookup answers; -1 when there is none.
    int IndexOf(std::string_view name) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    // Whether the element's attributes have the names read last, in the same order. An element
    // whose names hold an entity may answer no where they are the same once decoded.
    bool HasSameNames(const XMLElement* element);

private:
    struct Entry {
        std::size_t offset; // of the decoded name in names_
        std::size_t size;
    };
    // A bit standing for every name of this length and last letter.
    static uint64_t NameBit(std::string_view name);
    void MakeRoom(std::size_t size) {
        if (names_.size() < size) names_.resize(std::max(2 * names_.size(), size));
    }

    // The decoded names one after the other.
    std::string names_;
    // Where the names of another element are copied to be compared.
    std::string compared_;
    bool namesHoldAmpersand_ = false;
    std::vector<Entry> entries_;
    // The bits of all the names: most of an item's properties have no attribute, and their
    // look-ups end here.
    uint64_t nameBits_ = 0;
};

// A property's name: a string literal of the code, which the property keeps where it lies, or a
// name read from the markup, which the property copies. Items declare their properties by the
// thousand, and the names of the code need no copy.
class TPropertyName {
public:
    // Only for string literals, whose contents the compiler knows: the whole array but its
    // terminator is the name, which the property keeps where it lies. A buffer filled at run time
    // does not compile, nor a literal with a terminator inside.
    template <std::size_t N>
    consteval TPropertyName(const char (&literal)[N]) : text_(literal, N - 1) {
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (literal[i] == '\0') throw "a property name ends at its last character";
        if (literal[N - 1] != '\0') throw "a property name is a string literal";
    }
    TPropertyName(const std::string& read) : text_(read), isRead_(true) {}

private:
    friend class TTagProperty;
    std::string_view text_;
    bool isRead_ = false;
};

// The base of the property kinds below. A tree holds thousands of items with some thirty
// properties each, so a property is plain data without a table of virtual functions: the calls
// through the base go to the kind's own by its kind code, and only the owner's store destroys one.
class TTagProperty {
public:
    // The property classes; a tree of thousands of items asks this far more cheaply than it
    // casts.
    enum class Kind : uint8_t { Scalar, Angle, Color, Constant, Text };

    TTagProperty(const TTagProperty&) = delete;
    TTagProperty& operator=(const TTagProperty&) = delete;

    // Copies the value of a property of the same kind; another kind leaves this one unchanged.
    void Assign(const TTagProperty& other);
    void Parse(std::string_view text);
    std::string ToText() const;
    // Parses the element's attribute of exactly this name; false when there is none.
    bool ReadXML(const XMLElement* element);
    // Parses the attribute's value.
    void ReadValue(const XMLVariable* variable);
    // Inline: every value parsed asks, and nearly no property has followers.
    void NotifyFollowers() {
        if (rare_) NotifyRareFollowers();
    }

    // Whether destroying the property frees anything: only a text and the rare parts hold memory,
    // and every other member of every kind is plain data, so a tree being freed can leave the
    // others as they are.
    bool HoldsMemory() const { return rare_ != nullptr || kind_ == Kind::Text; }
    // Ends the life of a property built in place, as its kind's destructor does.
    void Destroy();

    std::string_view Name() const {
        return nameText_ ? std::string_view(nameText_) : std::string_view(rare_->readName);
    }
    Kind GetKind() const { return kind_; }

protected:
    // Inline, as the constructors of the subclasses' defaults: an item declares some thirty
    // properties, and a view thousands of items.
    TTagProperty(TPropertyName name, Kind kind)
        : nameText_(name.isRead_ ? nullptr : name.text_.data()), kind_(kind) {
        if (name.isRead_) KeepReadName(name.text_);
    }
    ~TTagProperty() = default;

private:
    // Only the store of the item that holds both properties links them: it then knows to free
    // the rare parts this makes.
    friend class TPropertyStore;
    void AddFollower(TTagProperty* follower);
    void NotifyRareFollowers();
    // Copies a name read from the markup into the rare parts and names the property by it.
    void KeepReadName(std::string_view name);

    // Kept apart: an item has dozens of properties, nearly none with followers or a name read
    // from the markup, and the smaller they are the faster a tree is built, laid out and freed.
    struct Rare {
        std::vector<TTagProperty*> followers; // not owned
        std::string readName;
    };

    // No owner: the item that holds a property in its store knows it, and a tree of thousands of
    // items is built faster the less each property writes.
    std::unique_ptr<Rare> rare_;
    // A name of the code, whose literal ends with its terminator; null for a name read from the
    // markup, which the rare parts hold.
    const char* nameText_;
    Kind kind_;
    // The subclasses' smallest members follow here, in the room the alignment leaves.
};

class TScalarProperty final : public TTagProperty {
public:
    // From attribute text: a number without a suffix is in points.
    TScalarProperty(TPropertyName name, std::string_view text);
    TScalarProperty(TPropertyName name, double value, int32_t unit)
        : TTagProperty(name, Kind::Scalar), unit_(unit), value_(value) {}

    // Inline: every item takes some of its values from its parent's as it is built.
    void Assign(const TTagProperty& other) {
        if (other.GetKind() != Kind::Scalar) return;
        const auto& scalar = static_cast<const TScalarProperty&>(other);
        value_ = scalar.value_;
        unit_ = scalar.unit_;
    }
    void Parse(std::string_view text);
    std::string ToText() const;

    double GetValue() const { return rounded_ ? std::trunc(value_ + 0.5) : value_; }
    double RawValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    int32_t Unit() const { return unit_; }
    void SetUnit(int32_t unit);
    void SetRounded(bool rounded) { rounded_ = rounded ? 1 : 0; }
    void SetResolvable(bool resolvable) { resolvable_ = resolvable ? 1 : 0; }
    // Turns the value into whole device pixels of `owner`, the item holding the property; false
    // when the owner is not a renderable item or the property is not resolvable.
    bool ResolveToPixels(TDocItem* owner);
    // The same with the owner's unit resolution kept in `resolution` once asked (negative until
    // then), so that the lengths of one item ask the device once.
    bool ResolveToPixels(TDocItem* owner, double& resolution);

private:
    uint8_t rounded_ = 0;
    uint8_t resolvable_ = 1;
    int32_t unit_ = folvane::kUnitPt;
    double value_ = 0;
};

class TAngleProperty final : public TTagProperty {
public:
    TAngleProperty(TPropertyName name, std::string_view text);
    TAngleProperty(TPropertyName name, long double value, int32_t unit)
        : TTagProperty(name, Kind::Angle), unit_(unit), value_(value) {}

    void Assign(const TTagProperty& other) {
        if (other.GetKind() != Kind::Angle) return;
        const auto& angle = static_cast<const TAngleProperty&>(other);
        value_ = angle.value_;
        unit_ = angle.unit_;
    }
    void Parse(std::string_view text);
    std::string ToText() const;

    void SetUnit(int32_t unit);
    int32_t Unit() const { return unit_; }
    long double GetRadians() const;
    long double GetDegrees() const;

private:
    int32_t unit_ = folvane::kUnitDeg;
    long double value_ = 0;
};

class TColorProperty final : public TTagProperty {
public:
    TColorProperty(TPropertyName name, std::string_view text);
    // A default colour, without reading a text: items declare theirs by the thousand.
    TColorProperty(TPropertyName name, uint8_t red, uint8_t green, uint8_t blue)
        : TTagProperty(name, Kind::Color), blue_(blue), green_(green), red_(red) {}

    void Assign(const TTagProperty& other) {
        if (other.GetKind() != Kind::Color) return;
        const auto& color = static_cast<const TColorProperty&>(other);
        red_ = color.red_;
        green_ = color.green_;
        blue_ = color.blue_;
    }
    void Parse(std::string_view text);
    std::string ToText() const;

    // red + green * 256 + blue * 65536
    uint32_t ColorRef() const;
    bool SameColor(const TColorProperty& other) const;
    uint8_t Red() const { return red_; }
    uint8_t Green() const { return green_; }
    uint8_t Blue() const { return blue_; }

private:
    uint8_t blue_ = 0, green_ = 0, red_ = 0;
};

class TConstantProperty final : public TTagProperty {
public:
    // From text: a word that is not a keyword leaves the property unset, and an unset property is
    // never handed on by a style class.
    TConstantProperty(TPropertyName name, std::string_view text);
    TConstantProperty(TPropertyName name, uint32_t code)
        : TTagProperty(name, Kind::Constant), set_(true), code_(code) {}

    void Assign(const TTagProperty& other) {
        if (other.GetKind() != Kind::Constant) return;
        const auto& constant = static_cast<const TConstantProperty&>(other);
        if (!constant.set_) return;
        code_ = constant.code_;
        set_ = true;
    }
    void Parse(std::string_view text);
    std::string ToText() const;

    uint32_t Code() const { return code_; }
    void SetCode(uint32_t code) {
        code_ = code;
        set_ = true;
    }
    bool IsSet() const { return set_; }

private:
    bool set_ = false;
    uint32_t code_ = 0;
};

// A text that properties share instead of copying: the font face that a tree of thousands of
// items inherits from its top, or the class name of every item of one kind.
using TSharedText = std::shared_ptr<const std::u16string>;
// A text of the code that lasts as long as the program, shared without being counted.
inline TSharedText LastingText(const std::u16string& text) {
    return TSharedText(TSharedText(), &text);
}

class TTextProperty final : public TTagProperty {
public:
    TTextProperty(TPropertyName name) : TTagProperty(name, Kind::Text) {}
    TTextProperty(TPropertyName name, std::u16string text);
    TTextProperty(TPropertyName name, TSharedText text)
        : TTagProperty(name, Kind::Text), text_(std::move(text)) {}

    void Assign(const TTagProperty& other) {
        if (other.GetKind() == Kind::Text) text_ = static_cast<const TTextProperty&>(other).text_;
    }
    // The text is UTF-8.
    void Parse(std::string_view text);
    std::string ToText() const;

    const std::u16string& Text() const { return text_ ? *text_ : kEmpty; }
    void SetText(std::u16string text);
    void SetText(TSharedText text) { text_ = std::move(text); }

private:
    static const std::u16string kEmpty;
    TSharedText text_; // null when empty
};
