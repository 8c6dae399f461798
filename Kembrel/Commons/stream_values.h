// Little-endian 32-bit values of the object stream, read with a check that they were
// delivered whole.
#pragma once

#include <cstdint>

namespace vcl {
class TStream;
}

namespace kembrel {

bool WriteUInt32(vcl::TStream& stream, std::uint32_t value);
bool ReadUInt32(vcl::TStream& stream, std::uint32_t& value);

} // namespace kembrel
