/* libvavazedada.so: stateless two-dimensional integer geometry for C and C++ callers. Every
   function works in place on records passed by pointer and checks no pointer. Boolean
   parameters are one byte, any non-zero value meaning true; Boolean results are 0 or 1.
   Declared in the library's ordinal order. */
#ifndef GEOMETRY_VAVAZEDADA_H
#define GEOMETRY_VAVAZEDADA_H

#include "geometry/records.h"

#include <stdint.h>

#ifndef STDCALL
#define STDCALL
#endif

#ifdef __cplusplus
extern "C" {
namespace geometry {
#endif

/* STDCALL expands to nothing unless it is defined before this header is included. The extern "C"
   block keeps these names unmangled, so C callers link to the same symbols that C++ callers reach
   through namespace geometry. */
void STDCALL Geom_CenterRectangle(uint32_t dwAreaWdt, uint32_t dwAreaHgt, PRect lpRec);
void STDCALL Geom_CenterRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect);
void STDCALL Geom_FitRectangleIntoArea(uint32_t dwAreaWdt, uint32_t dwAreaHgt, PRect lpRec,
                                       uint8_t bCenter);
void STDCALL Geom_FitRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect, uint8_t bCenter);
void STDCALL Geom_StretchRectangleIntoArea(uint32_t dwAreaWdt, uint32_t dwAreaHgt, PRect lpRect,
                                           uint8_t bCenter);
void STDCALL Geom_StretchRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect, uint8_t bCenter);
void STDCALL Geom_AlignRectangleIntoRectangle(PRect lpAreaRect, PRect lpFitRect,
                                              uint32_t uHorzAlignment, uint32_t uVertAlignment);
void STDCALL Geom_NormalizeRect(PRect lpRect);
int32_t STDCALL Geom_RectWidth(PRect lpRect);
int32_t STDCALL Geom_RectHeight(PRect lpRect);
int32_t STDCALL Geom_DiffRectWidth(PRect lpRect);
int32_t STDCALL Geom_DiffRectHeight(PRect lpRect);
/* A parameter named like its type is legal in a declaration, but it hides the type for the rest of
   the parameter list and in the definition's body. */
double STDCALL Geom_LineLength(PLine PLine);
double STDCALL Geom_LineAngle(PLine PLine);
uint8_t STDCALL Geom_LineDirection(PLine PLine);
void STDCALL Geom_LineMidPoint(PLine PLine, PPoint lpMidPoint);
void STDCALL Geom_RectMidPoint(PRect lpRect, PPoint lpMidPoint);
void STDCALL Geom_RotRectMidPoint(PRotRect lpRect, PPoint lpMidPoint);
/* ptPoint is the only record passed by value in this interface, so this call cannot change the
   caller's point. */
uint8_t STDCALL Geom_PtInRotRect(PRotRect lpRect, TPoint ptPoint);
void STDCALL Geom_RotatePoint(PPoint lpPoint, double fpAngle, PPoint lpCenter);
void STDCALL Geom_RotateLine(PLine lpLine, double fpAngle, PPoint lpCenter);
/* fpAngle is in radians, and positive angles turn (10, 0) to (0, 10) about the origin, as the
   tests check. lpCenter gives the pivot. */
void STDCALL Geom_RotateRect(PRotRect lpRect, double fpAngle, PPoint lpCenter);
void STDCALL Geom_RotateLineByMidPoint(PLine lpLine, double fpAngle);
/* Turns about the rectangle's own midpoint: a quarter turn of (0, 0, 10, 10) leaves TopLeft
   holding (10, 0). */
void STDCALL Geom_RotateRectByMidPoint(PRotRect lpRect, double fpAngle);
void STDCALL Geom_RectToRotable(PRect lpRect, PRotRect lpRotRect);
/* Writes the bounding box of the four corners into lpRect, overwriting it whole. */
void STDCALL Geom_RotableToRect(PRotRect lpRotRect, PRect lpRect);
void STDCALL Geom_FitRotRectIntoBounds(PRotRect lpRotRect, PRect lpBounds);
void STDCALL Geom_DiagonalToRect(PLine lpLine, PRect lpRect);
double STDCALL Geom_RadToDeg(double fpRadValue);
double STDCALL Geom_DegToRad(double fpDegValue);
void STDCALL Geom_RotateRect2(PRect lpRect);
uint8_t STDCALL Geom_IsOnRectBorder(PPoint lpPoint, PRect lpRec, uint32_t dwMargin);
void STDCALL Geom_FitIn(PRect lpPattern, PRect lpTrans);
void STDCALL Geom_ScaleRect(PRect lpRec, double fpScale, uint8_t bScaleCoordinates);
void STDCALL Geom_ScaleAreaByPerCent(PDouble lpX, PDouble lpY, double fpNewAreaPerCent);
void STDCALL Geom_MoveRect(PRect lpRect, int32_t dX, int32_t dY);
void STDCALL Geom_MovePoint(PPoint lpPoint, int32_t dX, int32_t dY);
void STDCALL Geom_MoveRotRect(PRotRect lpRotRect, int32_t dX, int32_t dY);
void STDCALL Geom_MoveRectTo(PRect lpRect, int32_t dX, int32_t dY);
void STDCALL Geom_MoveLine(PLine lpLine, int32_t dX, int32_t dY);
void STDCALL Geom_MoveRectByMidPoint(PRect lpRect, int32_t dX, int32_t dY);
/* Here dX and dY are the new midpoint, not an offset as in Geom_MoveRotRect. */
void STDCALL Geom_MoveRotRectByMidPoint(PRotRect lpRotRect, int32_t dX, int32_t dY);
void STDCALL Geom_MoveLineByMidPoint(PLine lpLine, int32_t dX, int32_t dY);
uint32_t STDCALL Geom_RectArea(PRect lpRect);
double STDCALL Geom_RotRectArea(PRotRect lpRect);
void STDCALL Geom_InflateRect(PRect lpRect, int32_t iLeft, int32_t iTop, int32_t iRight,
                              int32_t iBottom);
void STDCALL Geom_RectEnsureNoOutsides(PRect lpAreaRect, PRect lpInsideRect);
/* lpSet must point to at least nCount doubles; nothing checks the count against the array. */
void STDCALL Geom_NormalizeDoublePrecisionSet(PDouble lpSet, uint32_t nCount, double fpTotal);

#ifdef __cplusplus
} /* namespace geometry */
} /* extern "C" */
#endif

#endif /* GEOMETRY_VAVAZEDADA_H */
