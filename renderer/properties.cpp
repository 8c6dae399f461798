/*
 * Reads and writes the values of markup attributes. Numbers go through a fast exact path for plain
 * decimals and a filtering general path. Length and angle units come from suffix tables, keywords
 * and colour names from fixed tables. `TAttributeNames` keeps an element's attribute names back to
 * back with a 64-bit filter for quick lookups and for spotting an element with the same names.
 * `TTagProperty` dispatches on its kind tag to the concrete property class without virtual calls,
 * and each concrete `Parse` ends by notifying the followers that copy its value.
 */
#include "renderer/properties.h"

#include "renderer/document.h"
#include "renderer/items.h"
#include "textconv/utf8.h"
#include "xml/element.h"
#include "xml/nodes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace folvane {

namespace {

// The only characters the number reader and writer keep.
bool IsNumberCharacter(char c) {
    return c == '.' || c == '-' || (c >= '0' && c <= '9');
}

} // namespace

namespace {

// Indexed by the number of decimals; the 15-digit limit keeps that index within the 16 entries.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal ("-12.75", "5", ".5") of at most 15 digits, read as its digits over a power of
// ten: both are exact doubles, so their quotient is the correctly rounded value the general
// reading gives. False for anything else, which the general reading handles.
bool ReadPlainDecimal(std::string_view text, double& value) {
    // A sign is accepted only in front; "-" alone has no digits and is refused. A second point or
    // any other character also refuses. For example, "-12.75" gives digits 1275 and 2 decimals, so
    // 1275/100 = 12.75, then negated.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // Fifteen digits keep the integer below 10^15, well within the 2^53 that a double
            // holds exactly.
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++decimals;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

double ReadNumber(std::string_view text) {
    // Nearly every number of the markup is a plain decimal and is read without the general route.
    if (double value; ReadPlainDecimal(text, value)) return value;
    // Characters that cannot belong to a number are dropped, so "1,5" is read as "15".
    std::string kept;
    if (!std::all_of(text.begin(), text.end(), IsNumberCharacter)) {
        std::copy_if(text.begin(), text.end(), std::back_inserter(kept), IsNumberCharacter);
        text = kept;
    }
    if (text.empty()) return 0;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partly read text counts as 0: "1.2.3" fails the plain path, from_chars stops after "1.2",
    // and the result is 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// A non-finite value is written as "0". Fifteen significant digits are written without an
// exponent, so the reader, which drops the letter e, reads the value back.
std::string WriteNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    if (text.find('e') != std::string::npos) {
        // The general format chose an exponent; write the same digits in fixed notation.
        int exponent = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // Capped at 340 decimals, which with the sign and "0." stays inside the 400-byte buffer;
        // the largest doubles need about 309 integer digits.
        int decimals = std::max(0, std::min(340, 14 - exponent));
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        text = buffer;
        if (text.find('.') != std::string::npos) {
            // The loop stops at the point at the latest, because the text holds one.
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
    }
    std::string kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), IsNumberCharacter);
    return kept;
}

} // namespace folvane

using namespace folvane;

namespace {

// Every byte up to 32 counts as blank, both control characters and space; UTF-8 bytes of other
// characters are above 127 and are kept.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

struct UnitSuffix {
    std::string_view text;
    int32_t unit;
};
constexpr UnitSuffix kLengthSuffixes[] = {{"mm", kUnitMm}, {"cm", kUnitCm},     {"in", kUnitIn},
                                          {"pt", kUnitPt}, {"%", kUnitPercent}, {"ln", kUnitLn},
                                          {"px", kUnitPx}};
constexpr UnitSuffix kAngleSuffixes[] = {{"deg", kUnitDeg}, {"rad", kUnitRad}};

// An unknown unit has no suffix, so the bare number is written.
std::string_view SuffixOf(int32_t unit) {
    for (const auto& s : kLengthSuffixes)
        if (s.unit == unit) return s.text;
    for (const auto& s : kAngleSuffixes)
        if (s.unit == unit) return s.text;
    return "";
}

// Reads "number[suffix]"; the unit changes only when a suffix matched.
template <std::size_t N>
double ReadWithSuffix(std::string_view text, const UnitSuffix (&suffixes)[N], int32_t& unit) {
    for (const auto& s : suffixes) {
        const std::string_view suffix = s.text;
        if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
            unit = s.unit;
            return ReadNumber(text.substr(0, text.size() - suffix.size()));
        }
    }
    return ReadNumber(text);
}

// Names as views, so that reading a keyword does not measure every name of the table again.
struct KeywordName {
    std::string_view word;
    uint32_t code;
    // The word that `ToText` writes; for absolute and relative it differs from the word read.
    const char* upper;
};
// Parsing matches the lowercase words exactly and is case-sensitive.
constexpr KeywordName kKeywords[] = {
    {"top", kTop, "TOP"},
    {"middle", kMiddle, "MIDDLE"},
    {"bottom", kBottom, "BOTTOM"},
    {"left", kLeft, "LEFT"},
    {"center", kCenter, "CENTER"},
    {"right", kRight, "RIGHT"},
    {"off", kOff, "OFF"},
    {"on", kOn, "ON"},
    {"none", kNone, "NONE"},
    {"all", kAll, "ALL"},
    {"absolute", kAbsolute, "ABS"},
    {"relative", kRelative, "REL"},
    {"wtoh", kWtoh, "WTOH"},
    {"htow", kHtow, "HTOW"},
    {"free", kFree, "FREE"},
    {"fittoparent", kFitToParent, "FITTOPARENT"},
    {"fast", kFast, "FAST"},
    {"quality", kQuality, "QUALITY"},
    {"solid", kSolid, "SOLID"},
    {"dash", kDash, "DASH"},
    {"dot", kDot, "DOT"},
    {"dashdot", kDashDot, "DASHDOT"},
    {"dashdotdot", kDashDotDot, "DASHDOTDOT"},
    {"below", kBelow, "BELOW"},
    {"above", kAbove, "ABOVE"},
    {"bouncing", kBouncing, "BOUNCING"},
    {"crossing", kCrossing, "CROSSING"},
    {"date", kDate, "DATE"},
    {"time", kTime, "TIME"},
    {"datetime", kDateTime, "DATETIME"},
    {"pagenum", kPageNum, "PAGENUM"},
    {"pagecount", kPageCount, "PAGECOUNT"},
};

// Computed at compile time; here "fittoparent" gives 11, and the value sizes the by-length table
// of the constant parser.
constexpr std::size_t kLongestKeyword = [] {
    std::size_t longest = 0;
    for (const auto& keyword : kKeywords)
        longest = std::max(longest, keyword.word.size());
    return longest;
}();

struct ColorName {
    std::string_view name;
    const char* hex;
};
// Names match exactly, lowercase only.
constexpr ColorName kColors[] = {
    {"black", "#000000"},  {"white", "#ffffff"},  {"red", "#ff0000"},   {"green", "#008000"},
    {"lime", "#00ff00"},   {"cyan", "#00ffff"},   {"blue", "#0000ff"},  {"navy", "#000080"},
    {"maroon", "#800000"}, {"yellow", "#ffff00"}, {"olive", "#808000"}, {"orange", "#ff8040"},
    {"brown", "#804000"},  {"ltgray", "#c0c0c0"}, {"gray", "#808080"},  {"dkgray", "#404040"},
    {"teal", "#008080"},   {"purple", "#800080"},
};

// A character that is not a hex digit reads as 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

uint8_t HexByte(char high, char low) {
    return static_cast<uint8_t>(HexDigit(high) * 16 + HexDigit(low));
}

} // namespace

// --- TAttributeNames ---------------------------------------------------------------------------

void TAttributeNames::Read(const XMLElement* element) {
    // Names are decoded into `names_` back to back, and each entry records its offset and size.
    // The names also set bits of the filter and record whether any name holds '&'.
    entries_.clear();
    nameBits_ = 0;
    namesHoldAmpersand_ = false;
    std::size_t used = 0;
    const int count = element->GetVariableCount();
    XMLVariable* const* variables = element->GetVariables();
    for (int i = 0; i < count; ++i) {
        const XMLVariable* variable = variables[i];
        // Decoded by the node as it copies the name out.
        const std::size_t size = variable->GetName(nullptr, false);
        // Room for the name and the terminator the copy writes after it; the memory stays from
        // one element to the next.
        MakeRoom(used + size + 1);
        variable->GetName(names_.data() + used, false);
        const std::string_view name(names_.data() + used, size);
        if (name.find('&') != std::string_view::npos) namesHoldAmpersand_ = true;
        // The terminator written after a name is overwritten by the next one, since `used`
        // advances only by the size.
        entries_.push_back({used, size});
        nameBits_ |= NameBit(name);
        used += size;
    }
}

// One bit chosen from the length and the last byte: "src" gives (3*7 + 99) & 63 = 56. Different
// names can share a bit, so `IndexOf` still compares the texts.
uint64_t TAttributeNames::NameBit(std::string_view name) {
    const unsigned last = name.empty() ? 0 : static_cast<unsigned char>(name.back());
    return uint64_t{1} << ((name.size() * 7 + last) & 63);
}

int TAttributeNames::IndexOf(std::string_view name) const {
    // A clear bit proves that the name is absent, without a look at the entries.
    if (!(nameBits_ & NameBit(name))) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (std::string_view(names_.data() + entries_[i].offset, entries_[i].size) == name)
            return static_cast<int>(i);
    return -1;
}

bool TAttributeNames::HasSameNames(const XMLElement* element) {
    // A stored name equal to a decoded name without '&' holds no entity either, and is that
    // name; with an '&' among the names the stored ones would have to be decoded.
    const int count = element->GetVariableCount();
    // The names must match in count and in order, not just as a set.
    if (count != Count() || namesHoldAmpersand_) return false;
    XMLVariable* const* variables = element->GetVariables();
    for (int i = 0; i < count; ++i) {
        const Entry& entry = entries_[static_cast<std::size_t>(i)];
        // The stored, undecoded size; without '&' it equals the decoded size kept in the entry.
        const std::size_t size = variables[i]->GetName(nullptr, true);
        if (size != entry.size) return false;
        // Room for the terminator the copy writes.
        if (compared_.size() <= size) compared_.resize(size + 1);
        variables[i]->GetName(compared_.data(), true);
        // Letter by letter: the copy has just been written, and the wider loads of a library
        // compare would wait for its stores to land.
        const char* known = names_.data() + entry.offset;
        for (std::size_t k = 0; k < size; ++k)
            if (compared_[k] != known[k]) return false;
    }
    return true;
}

// --- TTagProperty ------------------------------------------------------------------------------

void TTagProperty::KeepReadName(std::string_view name) {
    // The read name lives in the separately allocated rare part.
    rare_ = std::make_unique<Rare>();
    rare_->readName = name;
}

namespace {

// The property class of `kind`, as const as `Base`.
template <class Base, class Kind>
using KindClass = std::conditional_t<std::is_const_v<Base>, const Kind, Kind>;

// Calls `visit` with the property as the class of its kind.
template <class Base, class Visit> decltype(auto) AsOwnKind(Base& property, Visit&& visit) {
    // Casts by the kind tag to the concrete class; Text, and any value the switch does not list,
    // fall through to the text class. Every branch must give `visit` the same return type, because
    // of decltype(auto).
    switch (property.GetKind()) {
    case TTagProperty::Kind::Scalar:
        return visit(static_cast<KindClass<Base, TScalarProperty>&>(property));
    case TTagProperty::Kind::Angle:
        return visit(static_cast<KindClass<Base, TAngleProperty>&>(property));
    case TTagProperty::Kind::Color:
        return visit(static_cast<KindClass<Base, TColorProperty>&>(property));
    case TTagProperty::Kind::Constant:
        return visit(static_cast<KindClass<Base, TConstantProperty>&>(property));
    case TTagProperty::Kind::Text:
        break;
    }
    return visit(static_cast<KindClass<Base, TTextProperty>&>(property));
}

} // namespace

void TTagProperty::Assign(const TTagProperty& other) {
    // Each forwarder calls the member of the same name on the kind's class, chosen at compile time
    // in each branch.
    AsOwnKind(*this, [&](auto& property) { property.Assign(other); });
}

void TTagProperty::Parse(std::string_view text) {
    AsOwnKind(*this, [&](auto& property) { property.Parse(text); });
}

std::string TTagProperty::ToText() const {
    return AsOwnKind(*this, [](const auto& property) { return property.ToText(); });
}

void TTagProperty::Destroy() {
    // Runs the concrete destructor in place; the memory itself is not freed here.
    AsOwnKind(*this, [](auto& property) {
        using Property = std::remove_reference_t<decltype(property)>;
        property.~Property();
    });
}

bool TTagProperty::ReadXML(const XMLElement* element) {
    if (!element) return false;
    // A std::string gives the name the terminator that c_str needs.
    int index = element->FindVariable(std::string(Name()).c_str());
    if (index < 0) return false;
    ReadValue(element->GetVariables()[index]);
    return true;
}

void TTagProperty::ReadValue(const XMLVariable* variable) {
    // The short values of nearly every attribute are copied to the stack as stored, which tells
    // their size without looking through them; one without '&' holds no entity and is its own
    // decoded form, and the rare one with an entity is copied again decoded.
    char buffer[64];
    // A stored size below 64 leaves room for the terminator the copy writes.
    if (variable->GetValue(nullptr, true) < sizeof buffer) {
        const std::size_t stored = variable->GetValue(buffer, true);
        if (std::memchr(buffer, '&', stored) == nullptr) {
            Parse(std::string_view(buffer, stored));
            return;
        }
    }
    const std::size_t size = variable->GetValue(nullptr, false);
    // One extra byte for the terminator the copy writes; the resize then drops it.
    std::string value(size + 1, '\0');
    variable->GetValue(value.data(), false);
    value.resize(size);
    Parse(value);
}

void TTagProperty::AddFollower(TTagProperty* follower) {
    if (!rare_) rare_ = std::make_unique<Rare>();
    // A follower added twice is kept once.
    for (TTagProperty* existing : rare_->followers)
        if (existing == follower) return;
    rare_->followers.push_back(follower);
}

void TTagProperty::NotifyRareFollowers() {
    // `rare_` must already exist here; each follower copies this property's value through
    // `Assign`.
    for (TTagProperty* follower : rare_->followers)
        follower->Assign(*this);
}

// --- TScalarProperty ---------------------------------------------------------------------------

TScalarProperty::TScalarProperty(TPropertyName name, std::string_view text)
    : TTagProperty(name, Kind::Scalar) {
    // Points by default, so a bare "12" means 12pt.
    unit_ = kUnitPt;
    Parse(text);
}

void TScalarProperty::Parse(std::string_view text) {
    text = Trim(text);
    // An empty text sets 0 and notifies no follower.
    if (text.empty()) {
        value_ = 0;
        return;
    }
    // "0" is read as 0 and leaves the unit as it was.
    if (text == "0")
        value_ = 0;
    else
        value_ = ReadWithSuffix(text, kLengthSuffixes, unit_);
    NotifyFollowers();
}

std::string TScalarProperty::ToText() const {
    return WriteNumber(value_).append(SuffixOf(unit_));
}

void TScalarProperty::SetUnit(int32_t unit) {
    // Units outside the range mm to px are ignored.
    if (unit >= kUnitMm && unit <= kUnitPx) unit_ = unit;
}

bool TScalarProperty::ResolveToPixels(TDocItem* owner) {
    // A negative resolution tells the other overload to ask the item.
    double resolution = -1;
    return ResolveToPixels(owner, resolution);
}

// The resolution is shared by reference, so a caller resolving several properties asks the item
// only once. Resolving fails for an owner that is not renderable, and for a property marked as not
// resolvable.
bool TScalarProperty::ResolveToPixels(TDocItem* owner, double& resolution) {
    if (!owner || !IsRenderableType(owner->TypeCode()) || !resolvable_) return false;
    auto* item = static_cast<TRenderableItem*>(owner);
    if (unit_ == kUnitPx) return true;
    // Pixels per inch; 10mm at 300 gives 10*300*0.03937 = 118.1, which rounds to 118.
    if (resolution < 0) resolution = item->GetUnitResolution();
    const double r = resolution;
    double result = 0;
    switch (unit_) {
    case kUnitMm:
        result = value_ * r * 0.039370078740157;
        break;
    case kUnitCm:
        result = value_ * r * 0.39370078740157;
        break;
    case kUnitIn:
        result = value_ * r;
        break;
    case kUnitPt:
        result = value_ * r / 72;
        break;
    case kUnitPercent: {
        TDocItem* parent = item->GetParent();
        // A percentage applies to the parent's property of the same name as its value stands, for
        // example 50% of 400 gives 200; a parent without one gives 0.
        TTagProperty* same = parent ? parent->FindProperty(Name()) : nullptr;
        result = same && same->GetKind() == Kind::Scalar
                     ? static_cast<TScalarProperty*>(same)->GetValue() * value_ / 100
                     : 0;
        break;
    }
    case kUnitLn:
        result = item->GetTextHeight() * value_;
        break;
    default:
        result = value_;
        break;
    }
    // A positive length below one pixel becomes one pixel, so that it does not vanish.
    if (result > 0 && result < 1) result = 1;
    value_ = TruncToInt(result + 0.5);
    // Now in pixels, so a later call returns true at once.
    unit_ = kUnitPx;
    return true;
}

// --- TAngleProperty ----------------------------------------------------------------------------

TAngleProperty::TAngleProperty(TPropertyName name, std::string_view text)
    : TTagProperty(name, Kind::Angle) {
    Parse(text);
}

void TAngleProperty::Parse(std::string_view text) {
    text = Trim(text);
    if (text.empty()) {
        value_ = 0;
        return;
    }
    // The unit changes only when a deg or rad suffix is present.
    value_ = ReadWithSuffix(text, kAngleSuffixes, unit_);
    NotifyFollowers();
}

std::string TAngleProperty::ToText() const {
    return WriteNumber(static_cast<double>(value_)).append(SuffixOf(unit_));
}

void TAngleProperty::SetUnit(int32_t unit) {
    // Only degrees and radians are accepted.
    if (unit == kUnitDeg || unit == kUnitRad) unit_ = unit;
}

long double TAngleProperty::GetRadians() const {
    return unit_ == kUnitRad ? value_ : value_ * 3.14159265358979323846L / 180;
}

long double TAngleProperty::GetDegrees() const {
    return unit_ == kUnitDeg ? value_ : value_ * 180 / 3.14159265358979323846L;
}

// --- TColorProperty ----------------------------------------------------------------------------

TColorProperty::TColorProperty(TPropertyName name, std::string_view text)
    : TTagProperty(name, Kind::Color) {
    Parse(text);
}

void TColorProperty::Parse(std::string_view text) {
    text = Trim(text);
    // An empty text reads as black.
    std::string_view hex = text.empty() ? std::string_view("#000000") : text;
    if (hex.front() != '#') {
        std::string_view found = "#000000";
        for (const auto& color : kColors) {
            // A name missing from the table also gives black.
            if (hex == color.name) {
                found = color.hex;
                break;
            }
        }
        hex = found;
    }
    // Any other length gives black, so "#fff" is black; bad digits inside a 7-character value read
    // as 0.
    if (hex.size() != 7) hex = "#000000";
    red_ = HexByte(hex[1], hex[2]);
    green_ = HexByte(hex[3], hex[4]);
    blue_ = HexByte(hex[5], hex[6]);
    NotifyFollowers();
}

std::string TColorProperty::ToText() const {
    char buffer[8];
    // Eight bytes hold "#RRGGBB" and its terminator; the digits are written in uppercase.
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red_, green_, blue_);
    return buffer;
}

uint32_t TColorProperty::ColorRef() const {
    // Red in the low byte, as in a Windows COLORREF: pure red gives 0x0000FF.
    return red_ + green_ * 256u + blue_ * 65536u;
}

bool TColorProperty::SameColor(const TColorProperty& other) const {
    return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_;
}

// --- TConstantProperty -------------------------------------------------------------------------

TConstantProperty::TConstantProperty(TPropertyName name, std::string_view text)
    : TTagProperty(name, Kind::Constant) {
    Parse(text);
}

void TConstantProperty::Parse(std::string_view text) {
    text = Trim(text);
    // The words differ from one another: the search ends at the one found, and looks only at the
    // words of the text's length.
    static const auto byLength = [] {
        // Built once, on the first call, as a function-local static.
        std::array<std::vector<const KeywordName*>, kLongestKeyword + 1> table;
        for (const auto& keyword : kKeywords)
            table[keyword.word.size()].push_back(&keyword);
        return table;
    }();
    // A text longer than every word matches none. No match leaves the code and set flag as they
    // were, though followers are still notified.
    if (text.size() <= kLongestKeyword) {
        for (const KeywordName* keyword : byLength[text.size()]) {
            if (text == keyword->word) {
                code_ = keyword->code;
                set_ = true;
                break;
            }
        }
    }
    NotifyFollowers();
}

std::string TConstantProperty::ToText() const {
    // An unset constant writes "", and a set one writes the upper name of the first word with its
    // code.
    if (!set_) return "";
    for (const auto& keyword : kKeywords)
        if (keyword.code == code_) return keyword.upper;
    return "";
}

// --- TTextProperty -----------------------------------------------------------------------------

const std::u16string TTextProperty::kEmpty;

TTextProperty::TTextProperty(TPropertyName name, std::u16string text)
    : TTagProperty(name, Kind::Text) {
    SetText(std::move(text));
}

void TTextProperty::SetText(std::u16string text) {
    // An empty text holds no string; a non-empty one is shared as a const string among copies.
    if (text.empty())
        text_.reset();
    else
        text_ = std::make_shared<const std::u16string>(std::move(text));
}

void TTextProperty::Parse(std::string_view text) {
    // The UTF-8 value is stored as UTF-16.
    SetText(textconv::utf8ToUtf16(text));
    NotifyFollowers();
}

std::string TTextProperty::ToText() const {
    return textconv::utf16ToUtf8(Text());
}
