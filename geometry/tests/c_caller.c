/* A C caller of the library: compiled as C, so the public header must stay valid C, and the
   records, one-byte Booleans and the point passed by value cross the boundary as C lays them
   out. */
#include "geometry/tests/c_caller.h"

#include "geometry/vavazedada.h"

void CCallerFitCentered(uint32_t areaWidth, uint32_t areaHeight, int32_t* box) {
    TRect rect = {box[0], box[1], box[2], box[3]};
    Geom_FitRectangleIntoArea(areaWidth, areaHeight, &rect, 0x80);
    box[0] = rect.Left;
    box[1] = rect.Top;
    box[2] = rect.Right;
    box[3] = rect.Bottom;
}

uint8_t CCallerPointInSquare(int32_t size, int32_t x, int32_t y) {
    TRect rect = {0, 0, size, size};
    TRotRect square;
    TPoint point = {x, y};
    Geom_RectToRotable(&rect, &square);
    return Geom_PtInRotRect(&square, point);
}
