// The view's picture painted onto the screen: its colours converted pixel for pixel, in bands or
// straight into the image a painter writes to, with the view's workers sharing the conversion.
#pragma once

#include "editor/dib_canvas.h"

#include <QRect>

class QPainter;

// Paints the `area` of the picture, white where the picture has no pixels.
void PaintScreenPicture(QPainter& painter, const QRect& area, const TDibCanvas& picture);
