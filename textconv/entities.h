// Named character entities: the fixed table of 226 entities in groups, and the conversions of
// text to entities (by group mask) and back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace textconv {

// Group bits of the table; the XML group (0) is always converted.
constexpr uint8_t kEntitiesXml = 0;
constexpr uint8_t kEntitiesSymbols = 1;
constexpr uint8_t kEntitiesLatin = 2;
constexpr uint8_t kEntitiesGreek = 4;
constexpr uint8_t kEntitiesMath = 8;
constexpr uint8_t kEntitiesArrows = 16;

struct Entity {
    std::string_view name; // with its '&' and ';'
    char16_t code;
    uint8_t group;
};

// The table in its fixed order: XML, symbols, Greek, mathematics, Latin letters, arrows.
std::span<const Entity> entityTable();

// Replaces each character by the name of its table row when that row's group is the XML group
// or shares a bit with `groups`.
std::u16string filterEntitiesIn(std::u16string_view text, uint8_t groups);

// Replaces "&name;" by its character. The candidate is lower-cased before it is compared with
// the stored names, so a capitalised name decodes through its lower-case row ("&Alpha;" gives
// U+03B1) and one without such a row stays text.
std::u16string filterEntitiesOut(std::u16string_view text);

} // namespace textconv
