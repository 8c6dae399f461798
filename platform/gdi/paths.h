// Paths: between BeginPath and EndPath the drawing calls add their figures, in device
// coordinates, to the DC's path instead of drawing; the path is then filled, stroked or made
// the clip.
#pragma once

#include "platform/gdi/dc.h"

#include <QPainterPath>

namespace platform::gdi {

inline bool recordingPath(const Dc& dc) {
    return dc.state.pathOpen;
}
// Starts a new figure at a logical point.
void pathMoveTo(Dc& dc, win::POINT point);
// Continues the current figure with a logical path that starts at the current position.
void pathContinue(Dc& dc, const QPainterPath& logical);
// Adds figures of their own (closed shapes, polylines, arcs).
void pathAdd(Dc& dc, const QPainterPath& logical);

// Drawing with the DC's brush and pen in device coordinates (shared with the shapes).
void fillWithBrush(Dc& dc, const QPainterPath& devicePath);
void strokeDevicePath(Dc& dc, const QPainterPath& devicePath);
void fillAndStrokeDevicePath(Dc& dc, const QPainterPath& devicePath);

} // namespace platform::gdi
