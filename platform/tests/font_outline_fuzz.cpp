// Outlines reach the record builder in any shape a font file can give: contours of one point,
// control points only, cubic runs cut short, end indexes out of order.
#include "platform/font_outline.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t contourCount = data[0] % 8, pointCount = data[1];
    data += 2;
    size -= 2;
    std::vector<short> ends(contourCount);
    for (short& end : ends) {
        if (size == 0) return 0;
        end = short(data[0]);
        ++data;
        --size;
    }
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    while (points.size() < pointCount && size >= 5) {
        int16_t x, y;
        std::memcpy(&x, data, 2);
        std::memcpy(&y, data + 2, 2);
        points.push_back({x, y});
        tags.push_back(char(data[4] & 3));
        data += 5;
        size -= 5;
    }
    FT_Outline outline{short(ends.size()), short(points.size()), points.data(),
                       tags.data(),        ends.data(),          0};
    const auto contours = platform::fonts::outlineContours(outline, 1.0 / 64, 1.0 / 64);
    const std::vector<uint8_t> records =
        platform::fonts::nativeRecords(contours, {1, 0.5, -0.5, 1});
    // Every record must lie inside its polygon and every polygon inside the buffer.
    size_t at = 0;
    while (at < records.size()) {
        win::TTPOLYGONHEADER header;
        if (records.size() - at < sizeof header) __builtin_trap();
        std::memcpy(&header, records.data() + at, sizeof header);
        if (header.cb < sizeof header || header.cb > records.size() - at) __builtin_trap();
        size_t curve = at + sizeof header;
        while (curve < at + header.cb) {
            uint16_t type, count;
            std::memcpy(&type, records.data() + curve, 2);
            std::memcpy(&count, records.data() + curve + 2, 2);
            if (count == 0 || (type != win::TT_PRIM_LINE && type != win::TT_PRIM_QSPLINE))
                __builtin_trap();
            curve += 4 + 8 * size_t(count);
        }
        if (curve != at + header.cb) __builtin_trap();
        at += header.cb;
    }
    return 0;
}
