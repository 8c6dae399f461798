// The five XML entities and numeric character references: stored texts are entity-encoded and
// decoded only when they are read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Both write the result with a terminator when `buffer` is given (it must hold the answered
// length + 1 bytes) and answer its length without the terminator. A null text counts as empty.
std::size_t XMLEncodeEntities(const char* text, char* buffer);
std::size_t XMLDecodeEntities(const char* text, char* buffer);

namespace xml {

std::string encodeEntities(std::string_view text);
std::string decodeEntities(std::string_view text);

// Copies `stored` (decoded unless `raw`) into `buffer` with a terminator when a buffer is given;
// answers the length without the terminator. The getters of every node use it.
std::size_t copyOut(std::string_view stored, char* buffer, bool raw);

} // namespace xml
