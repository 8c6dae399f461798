// The exported C interface: thin wrappers that hand the records to the core routines.
#include "geometry/vavazedada.h"

#include "geometry/lines.h"
#include "geometry/rectangles.h"
#include "geometry/rotation.h"
#include "geometry/rotrects.h"
#include "platform/export.h"

namespace geometry {

// Each wrapper turns its pointers into references, so the core routine edits the caller's record
// in place. A null pointer here is undefined behaviour, not a reported error.
LETTORA_EXPORT void STDCALL Geom_CenterRectangle(uint32_t dwAreaWdt, uint32_t dwAreaHgt,
                                                 PRect lpRec) {
    CenterRectangle(dwAreaWdt, dwAreaHgt, *lpRec);
}

LETTORA_EXPORT void STDCALL Geom_CenterRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect) {
    CenterRectangleIntoRectangle(*lpAreaRect, *lpFitRect);
}

LETTORA_EXPORT void STDCALL Geom_FitRectangleIntoArea(uint32_t dwAreaWdt, uint32_t dwAreaHgt,
                                                      PRect lpRec, uint8_t bCenter) {
    // The explicit comparison maps any non-zero byte, such as 2 or 255, to true before it reaches
    // the core's bool. The other bCenter wrappers and the bScaleCoordinates wrapper do the same.
    FitRectangleIntoArea(dwAreaWdt, dwAreaHgt, *lpRec, bCenter != 0);
}

LETTORA_EXPORT void STDCALL Geom_FitRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect,
                                                           uint8_t bCenter) {
    FitRectangleIntoRectangle(*lpAreaRect, *lpFitRect, bCenter != 0);
}

LETTORA_EXPORT void STDCALL Geom_StretchRectangleIntoArea(uint32_t dwAreaWdt, uint32_t dwAreaHgt,
                                                          PRect lpRect, uint8_t bCenter) {
    StretchRectangleIntoArea(dwAreaWdt, dwAreaHgt, *lpRect, bCenter != 0);
}

LETTORA_EXPORT void STDCALL Geom_StretchRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect,
                                                               uint8_t bCenter) {
    StretchRectangleIntoRectangle(*lpAreaRect, *lpFitRect, bCenter != 0);
}

LETTORA_EXPORT void STDCALL Geom_AlignRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect,
                                                             uint32_t uHorzAlignment,
                                                             uint32_t uVertAlignment) {
    // The alignment codes go through unchanged; the core routine decides what they mean.
    AlignRectangleIntoRectangle(*lpAreaRect, *lpFitRect, uHorzAlignment, uVertAlignment);
}

LETTORA_EXPORT void STDCALL Geom_NormalizeRect(PRect lpRect) {
    NormalizeRect(*lpRect);
}

LETTORA_EXPORT int32_t STDCALL Geom_RectWidth(PRect lpRect) {
    return RectWidth(*lpRect);
}

LETTORA_EXPORT int32_t STDCALL Geom_RectHeight(PRect lpRect) {
    return RectHeight(*lpRect);
}

LETTORA_EXPORT int32_t STDCALL Geom_DiffRectWidth(PRect lpRect) {
    return DiffRectWidth(*lpRect);
}

LETTORA_EXPORT int32_t STDCALL Geom_DiffRectHeight(PRect lpRect) {
    return DiffRectHeight(*lpRect);
}

// The parameter named PLine hides the type PLine inside this body, so the type cannot be named
// here without qualification. The three following line wrappers do the same.
LETTORA_EXPORT double STDCALL Geom_LineLength(PLine PLine) {
    return LineLength(*PLine);
}

LETTORA_EXPORT double STDCALL Geom_LineAngle(PLine PLine) {
    return LineAngle(*PLine);
}

LETTORA_EXPORT uint8_t STDCALL Geom_LineDirection(PLine PLine) {
    return LineDirection(*PLine);
}

// The core returns the midpoint by value and the whole record is assigned, so the output need not
// be initialised. The other midpoint and conversion wrappers work the same way.
LETTORA_EXPORT void STDCALL Geom_LineMidPoint(PLine PLine, PPoint lpMidPoint) {
    *lpMidPoint = LineMidPoint(*PLine);
}

LETTORA_EXPORT void STDCALL Geom_RectMidPoint(PRect lpRect, PPoint lpMidPoint) {
    *lpMidPoint = RectMidPoint(*lpRect);
}

LETTORA_EXPORT void STDCALL Geom_RotRectMidPoint(PRotRect lpRect, PPoint lpMidPoint) {
    *lpMidPoint = RotRectMidPoint(*lpRect);
}

LETTORA_EXPORT uint8_t STDCALL Geom_PtInRotRect(PRotRect lpRect, TPoint ptPoint) {
    // The core's bool becomes exactly 0 or 1 here. Geom_IsOnRectBorder further down returns its
    // core result without this step.
    return PtInRotRect(*lpRect, ptPoint) ? 1 : 0;
}

LETTORA_EXPORT void STDCALL Geom_RotatePoint(PPoint lpPoint, double fpAngle, PPoint lpCenter) {
    RotatePoint(*lpPoint, fpAngle, *lpCenter);
}

LETTORA_EXPORT void STDCALL Geom_RotateLine(PLine lpLine, double fpAngle, PPoint lpCenter) {
    RotateLine(*lpLine, fpAngle, *lpCenter);
}

// The angle is in radians. In the tests, a positive quarter turn about (0, 0) takes (10, 0) to (0,
// 10).
LETTORA_EXPORT void STDCALL Geom_RotateRect(PRotRect lpRect, double fpAngle, PPoint lpCenter) {
    RotateRect(*lpRect, fpAngle, *lpCenter);
}

LETTORA_EXPORT void STDCALL Geom_RotateLineByMidPoint(PLine lpLine, double fpAngle) {
    RotateLineByMidPoint(*lpLine, fpAngle);
}

LETTORA_EXPORT void STDCALL Geom_RotateRectByMidPoint(PRotRect lpRect, double fpAngle) {
    RotateRectByMidPoint(*lpRect, fpAngle);
}

// The result is normalised: the tests give (10, 20, 0, 0) and get back corners (0, 0), (10, 0),
// (10, 20), (0, 20).
LETTORA_EXPORT void STDCALL Geom_RectToRotable(PRect lpRect, PRotRect lpRotRect) {
    *lpRotRect = RectToRotable(*lpRect);
}

// Gives the bounding box of the four corners: the diamond (5, 0), (10, 5), (5, 10), (0, 5) yields
// (0, 0, 10, 10).
LETTORA_EXPORT void STDCALL Geom_RotableToRect(PRotRect lpRotRect, PRect lpRect) {
    *lpRect = RotableToRect(*lpRotRect);
}

LETTORA_EXPORT void STDCALL Geom_FitRotRectIntoBounds(PRotRect lpRotRect, PRect lpBounds) {
    // In the tests, a 9 by 9 square fitted into (0, 0, 19, 19) comes back spanning 3 to 16, only
    // part of the way to filling the bounds.
    FitRotRectIntoBounds(*lpRotRect, *lpBounds);
}

LETTORA_EXPORT void STDCALL Geom_DiagonalToRect(PLine lpLine, PRect lpRect) {
    *lpRect = DiagonalToRect(*lpLine);
}

LETTORA_EXPORT double STDCALL Geom_RadToDeg(double fpRadValue) {
    return RadToDeg(fpRadValue);
}

LETTORA_EXPORT double STDCALL Geom_DegToRad(double fpDegValue) {
    return DegToRad(fpDegValue);
}

LETTORA_EXPORT void STDCALL Geom_RotateRect2(PRect lpRect) {
    RotateRect2(*lpRect);
}

LETTORA_EXPORT uint8_t STDCALL Geom_IsOnRectBorder(PPoint lpPoint, PRect lpRec, uint32_t dwMargin) {
    return IsOnRectBorder(*lpPoint, *lpRec, dwMargin);
}

LETTORA_EXPORT void STDCALL Geom_FitIn(PRect lpPattern, PRect lpTrans) {
    FitIn(*lpPattern, *lpTrans);
}

LETTORA_EXPORT void STDCALL Geom_ScaleRect(PRect lpRec, double fpScale, uint8_t bScaleCoordinates) {
    ScaleRect(*lpRec, fpScale, bScaleCoordinates != 0);
}

LETTORA_EXPORT void STDCALL Geom_ScaleAreaByPerCent(PDouble lpX, PDouble lpY,
                                                    double fpNewAreaPerCent) {
    // Both values are edited in place through their pointers.
    ScaleAreaByPerCent(*lpX, *lpY, fpNewAreaPerCent);
}

LETTORA_EXPORT void STDCALL Geom_MoveRect(PRect lpRect, int32_t dX, int32_t dY) {
    MoveRect(*lpRect, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MovePoint(PPoint lpPoint, int32_t dX, int32_t dY) {
    MovePoint(*lpPoint, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MoveRotRect(PRotRect lpRotRect, int32_t dX, int32_t dY) {
    MoveRotRect(*lpRotRect, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MoveRectTo(PRect lpRect, int32_t dX, int32_t dY) {
    MoveRectTo(*lpRect, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MoveLine(PLine lpLine, int32_t dX, int32_t dY) {
    MoveLine(*lpLine, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MoveRectByMidPoint(PRect lpRect, int32_t dX, int32_t dY) {
    MoveRectByMidPoint(*lpRect, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MoveRotRectByMidPoint(PRotRect lpRotRect, int32_t dX, int32_t dY) {
    // Places the midpoint at (dX, dY) instead of shifting by it: the tests' diamond with midpoint
    // (0, 7), moved to (100, 100), shifts every corner by (100, 93).
    MoveRotRectByMidPoint(*lpRotRect, dX, dY);
}

LETTORA_EXPORT void STDCALL Geom_MoveLineByMidPoint(PLine lpLine, int32_t dX, int32_t dY) {
    MoveLineByMidPoint(*lpLine, dX, dY);
}

LETTORA_EXPORT uint32_t STDCALL Geom_RectArea(PRect lpRect) {
    return RectArea(*lpRect);
}

LETTORA_EXPORT double STDCALL Geom_RotRectArea(PRotRect lpRect) {
    return RotRectArea(*lpRect);
}

LETTORA_EXPORT void STDCALL Geom_InflateRect(PRect lpRect, int32_t iLeft, int32_t iTop,
                                             int32_t iRight, int32_t iBottom) {
    InflateRect(*lpRect, iLeft, iTop, iRight, iBottom);
}

LETTORA_EXPORT void STDCALL Geom_RectEnsureNoOutsides(PRect lpAreaRect, PRect lpInsideRect) {
    RectEnsureNoOutsides(*lpAreaRect, *lpInsideRect);
}

LETTORA_EXPORT void STDCALL Geom_NormalizeDoublePrecisionSet(PDouble lpSet, uint32_t nCount,
                                                             double fpTotal) {
    // The set is passed on as a pointer with its count and is not dereferenced here, so with
    // nCount zero this wrapper reads nothing itself.
    NormalizeDoublePrecisionSet(lpSet, nCount, fpTotal);
}

} // namespace geometry
