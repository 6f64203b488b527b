/*
 * Holds two painters. FillGradient splits a rectangle along one axis into equal bands, fills each
 * with a colour interpolated between two colours, and gives any leftover pixels the end colour.
 * PaintBlend paints 256 steps into an off-screen image filled with the first colour. Each later
 * step draws a smaller or further shape over the earlier ones in a colour closer to the second,
 * which leaves rings or strips of colour. The image is then copied onto the canvas in one draw.
 */
#include "ui/calendar/Gradients.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace ui {

namespace {

// Uses integer interpolation where step 0 gives `from` and step steps-1 gives `to`; steps must be
// at least 2. For example, red 0 to 255 over 4 steps gives 0, 85, 170, 255.
QColor blendStep(const QColor& from, const QColor& to, int step, int steps)
{
    // start + i * (end - start) / (steps - 1), per RGB component.
    auto part = [&](int a, int b) { return a + step * (b - a) / (steps - 1); };
    return QColor(part(from.red(), to.red()), part(from.green(), to.green()), part(from.blue(), to.blue()));
}

} // namespace

void FillGradient(QPainter& canvas, const QRect& rect, const QColor& first, int bands, int direction,
                  const QColor& second)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (bands < 2) {
        canvas.fillRect(rect, first);
        return;
    }
    // Directions 0 and 1 are vertical, and 0 and 2 run from first to second. Any other value, such
    // as 5, counts as horizontal and reversed.
    const bool vertical = direction == 0 || direction == 1;
    const bool forward = direction == 0 || direction == 2;
    const QColor& from = forward ? first : second;
    const QColor& to = forward ? second : first;
    const int extent = vertical ? rect.height() : rect.width();
    // The band count is clamped to at least 2 and to at most the extent. For example, a 100-pixel
    // extent with 16 bands gives a band of 6 and a used length of 96, leaving 4 pixels for the
    // remainder fill.
    const int count = std::max(2, std::min(bands, extent));
    const int band = extent / count;
    for (int i = 0; i < count; ++i) {
        const QColor colour = blendStep(from, to, i, count);
        if (vertical)
            canvas.fillRect(QRect(rect.left(), rect.top() + i * band, rect.width(), band), colour);
        else
            canvas.fillRect(QRect(rect.left() + i * band, rect.top(), band, rect.height()), colour);
    }
    // Integer division can leave a strip at the far end, which is filled with the end colour.
    const int used = count * band;
    if (used < extent) {
        if (vertical)
            canvas.fillRect(QRect(rect.left(), rect.top() + used, rect.width(), extent - used), to);
        else
            canvas.fillRect(QRect(rect.left() + used, rect.top(), extent - used, rect.height()), to);
    }
}

void PaintBlend(QPainter& canvas, int style, const QColor& first, const QRect& rect, const QColor& second)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // Any style outside 0-12 gets a plain fill with the first colour.
    if (style < 0 || style > 12) {
        canvas.fillRect(rect, first);
        return;
    }
    const int w = rect.width();
    const int h = rect.height();
    QImage image(w, h, QImage::Format_RGB32);
    // The pre-fill covers any pixels the shapes never reach.
    image.fill(first);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    // Over the 256 steps, colour(0) is the first colour and colour(255) the second.
    auto colour = [&](int i) { return blendStep(first, second, i, 256); };
    // Fraction i/256 of a length, so that step 0 covers everything.
    auto part = [](int length, int i) { return length * i / 256; };

    for (int i = 0; i < 256; ++i) {
        // The brush serves the drawn shapes; the fillRect cases pass the colour directly.
        p.setBrush(colour(i));
        switch (style) {
        // Each strip spans from part(w, i) to part(w, i + 1) plus one pixel, so rounding leaves no
        // gaps. For example, with w = 100, i = 2 covers x 0 to 1.
        case 0: p.fillRect(QRect(part(w, i), 0, part(w, i + 1) - part(w, i) + 1, h), colour(i)); break;
        case 1: p.fillRect(QRect(0, part(h, i), w, part(h, i + 1) - part(h, i) + 1), colour(i)); break;
        case 2: {
            // Ellipses from one that encloses the rectangle down to the centre.
            const double rx = w * 0.7072 * (256 - i) / 256.0;
            const double ry = h * 0.7072 * (256 - i) / 256.0;
            p.drawEllipse(QRectF(w / 2.0 - rx, h / 2.0 - ry, 2 * rx, 2 * ry));
            break;
        }
        // Each rectangle is inset by half the step's fraction on every side, so the rectangles
        // shrink towards the centre.
        case 3: p.drawRect(QRect(part(w, i) / 2, part(h, i) / 2, w - part(w, i), h - part(h, i))); break;
        case 4: {
            // Using h/2 + 1 lets the bands from the top and their mirror from the bottom meet in
            // the middle.
            const int top = part(h / 2 + 1, i);
            const int next = part(h / 2 + 1, i + 1);
            p.fillRect(QRect(0, top, w, next - top + 1), colour(i));
            p.fillRect(QRect(0, h - next - 1, w, next - top + 1), colour(i));
            break;
        }
        case 5: {
            const int left = part(w / 2 + 1, i);
            const int next = part(w / 2 + 1, i + 1);
            p.fillRect(QRect(left, 0, next - left + 1, h), colour(i));
            p.fillRect(QRect(w - next - 1, 0, next - left + 1, h), colour(i));
            break;
        }
        case 6: case 7: case 8: case 9: {
            // Triangles shrinking into one corner: a diagonal blend that ends
            // in the opposite corner.
            const int lx = 2 * w - part(2 * w, i);
            const int ly = 2 * h - part(2 * h, i);
            const int cx = (style == 7 || style == 9) ? 0 : w;
            const int cy = (style == 8 || style == 9) ? 0 : h;
            // The signs point both legs into the rectangle from the chosen corner.
            const int sx = cx == 0 ? 1 : -1;
            const int sy = cy == 0 ? 1 : -1;
            p.drawPolygon(QPolygon({QPoint(cx, cy), QPoint(cx + sx * lx, cy), QPoint(cx, cy + sy * ly)}));
            break;
        }
        case 10: {
            // Pyramid: four triangles from the edges meet in the centre.
            const int dx = w - part(w, i);
            const int dy = h - part(h, i);
            const QPoint c(w / 2, h / 2);
            p.drawPolygon(QPolygon({QPoint(c.x(), c.y() - dy), QPoint(c.x() + dx, c.y()), QPoint(c.x(), c.y() + dy),
                                    QPoint(c.x() - dx, c.y())}));
            break;
        }
        case 11: {
            // Triangles with their bases on the left and right edges, shrinking
            // towards the centre.
            const int reach = part(w / 2 + 1, i);
            p.drawPolygon(QPolygon({QPoint(reach, 0), QPoint(w / 2, h / 2), QPoint(reach, h)}));
            p.drawPolygon(QPolygon({QPoint(w - reach, 0), QPoint(w / 2, h / 2), QPoint(w - reach, h)}));
            break;
        }
        case 12: {
            const int reach = part(h / 2 + 1, i);
            p.drawPolygon(QPolygon({QPoint(0, reach), QPoint(w / 2, h / 2), QPoint(w, reach)}));
            p.drawPolygon(QPolygon({QPoint(0, h - reach), QPoint(w / 2, h / 2), QPoint(w, h - reach)}));
            break;
        }
        default: break;
        }
    }
    p.end();
    // The image has the rectangle's size and is drawn at its top-left without scaling.
    canvas.drawImage(rect.topLeft(), image);
}

} // namespace ui
