/* The geometry records that cross the library boundary. Plain C layout with 32-bit fields, so
   that C callers, C++ callers and the exported functions agree byte for byte. In C++ they live
   in namespace geometry, away from the renderer's shape classes of the same names. */
#ifndef GEOMETRY_RECORDS_H
#define GEOMETRY_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace geometry {
#endif

/* y grows downward; rectangles are inclusive of both edges. */
typedef struct TPoint {
    int32_t X;
    int32_t Y;
} TPoint;

typedef struct TRect {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
} TRect;

typedef struct TLine {
    TPoint _Begin;
    TPoint _End;
} TLine;

/* Four corners that need not stay axis-parallel once rotated. */
typedef struct TRotRect {
    TPoint TopLeft;
    TPoint TopRight;
    TPoint BottomRight;
    TPoint BottomLeft;
} TRotRect;

typedef TPoint* PPoint;
typedef TRect* PRect;
typedef TLine* PLine;
typedef TRotRect* PRotRect;
typedef double* PDouble;

#ifdef __cplusplus
#define GEOMETRY_STATIC_ASSERT static_assert
#else
#define GEOMETRY_STATIC_ASSERT _Static_assert
#endif

GEOMETRY_STATIC_ASSERT(sizeof(TPoint) == 8, "TPoint is 8 bytes");
GEOMETRY_STATIC_ASSERT(offsetof(TPoint, X) == 0 && offsetof(TPoint, Y) == 4, "TPoint layout");
GEOMETRY_STATIC_ASSERT(sizeof(TRect) == 16, "TRect is 16 bytes");
GEOMETRY_STATIC_ASSERT(offsetof(TRect, Left) == 0 && offsetof(TRect, Top) == 4 &&
                           offsetof(TRect, Right) == 8 && offsetof(TRect, Bottom) == 12,
                       "TRect layout");
GEOMETRY_STATIC_ASSERT(sizeof(TLine) == 16, "TLine is 16 bytes");
GEOMETRY_STATIC_ASSERT(offsetof(TLine, _Begin) == 0 && offsetof(TLine, _End) == 8, "TLine layout");
GEOMETRY_STATIC_ASSERT(sizeof(TRotRect) == 32, "TRotRect is 32 bytes");
GEOMETRY_STATIC_ASSERT(offsetof(TRotRect, TopLeft) == 0 && offsetof(TRotRect, TopRight) == 8 &&
                           offsetof(TRotRect, BottomRight) == 16 &&
                           offsetof(TRotRect, BottomLeft) == 24,
                       "TRotRect layout");

#undef GEOMETRY_STATIC_ASSERT

#ifdef __cplusplus
} /* namespace geometry */
#endif

#endif /* GEOMETRY_RECORDS_H */
