// The two gradient painters of the month calendar and the start desktop: the
// banded fill behind the calendar's weekday row and selected day, and the
// decorative blends of the desktop's pictures.
#pragma once
#include <QColor>
#include <QRect>

class QPainter;

namespace ui {

// Vertical (direction 0: first colour at the top, 1: at the bottom) or
// horizontal (2: first colour at the left, 3: at the right) gradient of at most
// `bands` bands; fewer than 2 bands fill with the first colour.
void FillGradient(QPainter& canvas, const QRect& rect, const QColor& first, int bands, int direction,
                  const QColor& second);

// Decorative blend from the first to the second colour in 256 steps, painted
// off-screen at the rectangle's size and then copied. Styles: 0 strips left to
// right, 1 top to bottom, 2 concentric ellipses, 3 concentric rectangles,
// 4 mirrored from top and bottom, 5 mirrored from left and right, 6-9 diagonal
// from the top-left, top-right, bottom-left, bottom-right corner, 10 pyramid,
// 11 triangles from left and right, 12 triangles from top and bottom.
void PaintBlend(QPainter& canvas, int style, const QColor& first, const QRect& rect, const QColor& second);

} // namespace ui
