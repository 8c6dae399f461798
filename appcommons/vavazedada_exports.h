// The exports of the geometry library in ordinal order, the order the binding resolves them:
// X(name, result, parameters). Booleans are one byte.
#pragma once

#include "geometry/records.h"
#include "platform/export.h"

#include <cstdint>

// Each X call names one export, its result type and its full parameter list with parameter names,
// so a single X can produce declarations, pointer types and forwarding calls from this one list,
// just as the Wexmoor list is expanded with BINDING_RESET_TYPED. A new export belongs at its
// ordinal position, since the binding walks this list in order. Geom_PtInRotRect is the only
// export that takes a geometry record by value. Geom_RectWidth counts both edges, as the binding
// test's rectangle from 0 to 209 yields 210.
#define VAVAZEDADA_EXPORTS(X)                                                                      \
    X(Geom_CenterRectangle, void, (uint32_t dwAreaWdt, uint32_t dwAreaHgt, geometry::PRect lpRec)) \
    X(Geom_CenterRectangleIntoRectangle, void,                                                     \
      (geometry::PRect lpAreaRect, geometry::PRect lpFitRect))                                     \
    X(Geom_FitRectangleIntoArea, void,                                                             \
      (uint32_t dwAreaWdt, uint32_t dwAreaHgt, geometry::PRect lpRec, uint8_t bCenter))            \
    X(Geom_FitRectangleIntoRectangle, void,                                                        \
      (geometry::PRect lpAreaRect, geometry::PRect lpFitRect, uint8_t bCenter))                    \
    X(Geom_StretchRectangleIntoArea, void,                                                         \
      (uint32_t dwAreaWdt, uint32_t dwAreaHgt, geometry::PRect lpRect, uint8_t bCenter))           \
    X(Geom_StretchRectangleIntoRectangle, void,                                                    \
      (geometry::PRect lpAreaRect, geometry::PRect lpFitRect, uint8_t bCenter))                    \
    X(Geom_AlignRectangleIntoRectangle, void,                                                      \
      (geometry::PRect lpAreaRect, geometry::PRect lpFitRect, uint32_t uHorzAlignment,             \
       uint32_t uVertAlignment))                                                                   \
    X(Geom_NormalizeRect, void, (geometry::PRect lpRect))                                          \
    X(Geom_RectWidth, int32_t, (geometry::PRect lpRect))                                           \
    X(Geom_RectHeight, int32_t, (geometry::PRect lpRect))                                          \
    X(Geom_DiffRectWidth, int32_t, (geometry::PRect lpRect))                                       \
    X(Geom_DiffRectHeight, int32_t, (geometry::PRect lpRect))                                      \
    X(Geom_LineLength, double, (geometry::PLine PLine))                                            \
    X(Geom_LineAngle, double, (geometry::PLine PLine))                                             \
    X(Geom_LineDirection, uint8_t, (geometry::PLine PLine))                                        \
    X(Geom_LineMidPoint, void, (geometry::PLine PLine, geometry::PPoint lpMidPoint))               \
    X(Geom_RectMidPoint, void, (geometry::PRect lpRect, geometry::PPoint lpMidPoint))              \
    X(Geom_RotRectMidPoint, void, (geometry::PRotRect lpRect, geometry::PPoint lpMidPoint))        \
    X(Geom_PtInRotRect, uint8_t, (geometry::PRotRect lpRect, geometry::TPoint ptPoint))            \
    X(Geom_RotatePoint, void,                                                                      \
      (geometry::PPoint lpPoint, double fpAngle, geometry::PPoint lpCenter))                       \
    X(Geom_RotateLine, void, (geometry::PLine lpLine, double fpAngle, geometry::PPoint lpCenter))  \
    X(Geom_RotateRect, void,                                                                       \
      (geometry::PRotRect lpRect, double fpAngle, geometry::PPoint lpCenter))                      \
    X(Geom_RotateLineByMidPoint, void, (geometry::PLine lpLine, double fpAngle))                   \
    X(Geom_RotateRectByMidPoint, void, (geometry::PRotRect lpRect, double fpAngle))                \
    X(Geom_RectToRotable, void, (geometry::PRect lpRect, geometry::PRotRect lpRotRect))            \
    X(Geom_RotableToRect, void, (geometry::PRotRect lpRotRect, geometry::PRect lpRect))            \
    X(Geom_FitRotRectIntoBounds, void, (geometry::PRotRect lpRotRect, geometry::PRect lpBounds))   \
    X(Geom_DiagonalToRect, void, (geometry::PLine lpLine, geometry::PRect lpRect))                 \
    X(Geom_RadToDeg, double, (double fpRadValue))                                                  \
    X(Geom_DegToRad, double, (double fpDegValue))                                                  \
    X(Geom_RotateRect2, void, (geometry::PRect lpRect))                                            \
    X(Geom_IsOnRectBorder, uint8_t,                                                                \
      (geometry::PPoint lpPoint, geometry::PRect lpRec, uint32_t dwMargin))                        \
    X(Geom_FitIn, void, (geometry::PRect lpPattern, geometry::PRect lpTrans))                      \
    X(Geom_ScaleRect, void, (geometry::PRect lpRec, double fpScale, uint8_t bScaleCoordinates))    \
    X(Geom_ScaleAreaByPerCent, void,                                                               \
      (geometry::PDouble lpX, geometry::PDouble lpY, double fpNewAreaPerCent))                     \
    X(Geom_MoveRect, void, (geometry::PRect lpRect, int32_t dX, int32_t dY))                       \
    X(Geom_MovePoint, void, (geometry::PPoint lpPoint, int32_t dX, int32_t dY))                    \
    X(Geom_MoveRotRect, void, (geometry::PRotRect lpRotRect, int32_t dX, int32_t dY))              \
    X(Geom_MoveRectTo, void, (geometry::PRect lpRect, int32_t dX, int32_t dY))                     \
    X(Geom_MoveLine, void, (geometry::PLine lpLine, int32_t dX, int32_t dY))                       \
    X(Geom_MoveRectByMidPoint, void, (geometry::PRect lpRect, int32_t dX, int32_t dY))             \
    X(Geom_MoveRotRectByMidPoint, void, (geometry::PRotRect lpRotRect, int32_t dX, int32_t dY))    \
    X(Geom_MoveLineByMidPoint, void, (geometry::PLine lpLine, int32_t dX, int32_t dY))             \
    X(Geom_RectArea, uint32_t, (geometry::PRect lpRect))                                           \
    X(Geom_RotRectArea, double, (geometry::PRotRect lpRect))                                       \
    X(Geom_InflateRect, void,                                                                      \
      (geometry::PRect lpRect, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom))      \
    X(Geom_RectEnsureNoOutsides, void, (geometry::PRect lpAreaRect, geometry::PRect lpInsideRect)) \
    X(Geom_NormalizeDoublePrecisionSet, void,                                                      \
      (geometry::PDouble lpSet, uint32_t nCount, double fpTotal))
