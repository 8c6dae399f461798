#include "xml/entities.h"

#include "xml/utf.h"

#include <cstdint>
#include <cstring>

namespace xml {

namespace {

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

struct NamedEntity {
    std::string_view name;
    char character;
};
constexpr NamedEntity kNamedEntities[] = {
    {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A numeric reference starting at text[at] == '&' followed by '#'. On success appends the
// character and answers the position behind the reference; answers 0 when the text does not
// name a character (no digits, zero, beyond U+10FFFF) so the caller copies it as it stands.
std::size_t decodeNumericReference(std::string_view text, std::size_t at, std::string& out) {
    std::size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digitsStart = i;
    std::uint32_t value = 0;
    for (int digit; i < text.size() && (digit = digitValue(text[i], hex)) >= 0; ++i) {
        // Long digit runs are read to their end; once beyond Unicode the value stays there.
        if (value <= kLastCodePoint)
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (i == digitsStart || value == 0 || value > kLastCodePoint) return 0;
    appendUtf8(out, value);
    // The character behind the digits ends the reference whatever it is (normally ';').
    return i < text.size() ? i + 1 : i;
}

} // namespace

std::string encodeEntities(std::string_view text) {
    if (text.find_first_of("&<>\"'") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '&':
            // "&#" stays so that character references survive encoding.
            out += i + 1 < text.size() && text[i + 1] == '#' ? "&" : "&amp;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '#') {
            if (std::size_t behind = decodeNumericReference(text, i, out)) {
                i = behind;
                continue;
            }
        } else {
            const std::string_view rest = text.substr(i);
            const NamedEntity* match = nullptr;
            for (const NamedEntity& entity : kNamedEntities)
                if (rest.starts_with(entity.name)) match = &entity;
            if (match) {
                out += match->character;
                i += match->name.size();
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::size_t copyOut(std::string_view stored, char* buffer, bool raw) {
    // Text without '&' holds no entity: its decoded form is the stored one.
    if (raw || stored.find('&') == std::string_view::npos) {
        if (buffer) {
            std::memcpy(buffer, stored.data(), stored.size());
            buffer[stored.size()] = '\0';
        }
        return stored.size();
    }
    const std::string decoded = decodeEntities(stored);
    if (buffer) std::memcpy(buffer, decoded.c_str(), decoded.size() + 1);
    return decoded.size();
}

} // namespace xml

std::size_t XMLEncodeEntities(const char* text, char* buffer) {
    return xml::copyOut(xml::encodeEntities(text ? text : ""), buffer, true);
}

std::size_t XMLDecodeEntities(const char* text, char* buffer) {
    return xml::copyOut(text ? text : "", buffer, false);
}
