// Form encoding of a text for an HTTP POST body.
#pragma once

#include <string>
#include <string_view>

namespace textconv {

// Keeps 0-9, A-Z and a-z; every other byte becomes "%XX" with upper-case hexadecimal digits (a
// blank too, as "%20").
std::string encodeHttpPost(std::string_view text);

} // namespace textconv
