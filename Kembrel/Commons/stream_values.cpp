/*
 * Writes and reads 32-bit unsigned values as four little-endian bytes on a vcl stream, and each
 * call returns false when fewer than four bytes moved.
 */
#include "Kembrel/Commons/stream_values.h"

#include "platform/vcl_streams.h"

namespace kembrel {

bool WriteUInt32(vcl::TStream& stream, std::uint32_t value) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return stream.Write(bytes, 4) == 4;
}

bool ReadUInt32(vcl::TStream& stream, std::uint32_t& value) {
    std::uint8_t bytes[4];
    // A short read returns before value is assigned, so the caller's variable keeps its old
    // contents.
    if (stream.Read(bytes, 4) != 4) return false;
    // Only byte 3 needs the unsigned cast, because shifting it by 24 could overflow a signed int.
    // Example: bytes 04 03 02 01 give 0x01020304.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
            (static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

} // namespace kembrel
