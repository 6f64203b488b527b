/*
 * A widget that paints one image, stretched to its size or at natural size from the top-left, and
 * turns Qt's enter, leave and mouse events into signals carrying integer positions. Mouse tracking
 * is on so that moves are reported without a button held. A click is raised on release, not on
 * press.
 */
#include "ui/calendar/HoverImage.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

HoverImage::HoverImage(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void HoverImage::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void HoverImage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void HoverImage::paintEvent(QPaintEvent*)
{
    // With a null image nothing is painted and the widget's background shows.
    if (m_image.isNull()) return;
    QPainter p(this);
    if (m_stretch)
        p.drawImage(rect(), m_image);
    else
        p.drawImage(QPoint(0, 0), m_image);
}

void HoverImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_inside = true;
    emit mouseEntered();
}

void HoverImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_inside = false;
    emit mouseLeft();
}

void HoverImage::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint());
}

void HoverImage::mousePressEvent(QMouseEvent* event)
{
    m_pressedInside = true;
    emit mousePressed(event->position().toPoint(), event->button());
}

void HoverImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseReleased(pos, event->button());
    // clicked fires only for a left-button release inside the widget that follows a press on it;
    // the press flag is cleared after every release.
    if (m_pressedInside && rect().contains(pos) && event->button() == Qt::LeftButton) emit clicked(pos);
    m_pressedInside = false;
}

} // namespace ui
