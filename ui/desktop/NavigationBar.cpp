/*
 * The bar paints itself into HoverImage's canvas and reacts to HoverImage's mouse signals. Moves
 * and leaves set m_hovered, and presses and releases set m_pressed. Each change repaints the whole
 * canvas through redraw(), which draws every button from m_hovered and m_pressed. A click maps the
 * position back to a button through buttonAt() and passes that button's trimmed caption and hint
 * on through commandRequested. setButtons() replaces the list, clears both indices and grows the
 * minimum height to fit.
 */
#include "ui/desktop/NavigationBar.h"

#include "ui/calendar/Gradients.h"
#include "ui/desktop/DesktopTheme.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

namespace ui {

namespace {

// The values are in StoredColour's 0x00BBGGRR order, so 0x8396A0 becomes red A0, green 96 and blue
// 83.
const QColor kBackground = StoredColour(0xF5F5F5);
const QColor kFrame = StoredColour(0x8396A0);
const QColor kHighlightText = StoredColour(0x800000);   // dark blue

QFont buttonFont(bool bold)
{
    QFont f(Str(625));
    f.setPointSize(12);
    f.setBold(bold);
    return f;
}

} // namespace

NavigationBar::NavigationBar(QWidget* parent) : HoverImage(parent)
{
    setObjectName(QStringLiteral("NavigationBar"));
    setFixedWidth(BarWidth);
    setMinimumHeight(120);
    connect(this, &HoverImage::mouseMoved, this, [this](const QPoint& pos) { hover(buttonAt(pos)); });
    connect(this, &HoverImage::mouseLeft, this, [this] { hover(-1); });
    // Only a left press counts; a press outside every button stores -1 and skips the repaint.
    connect(this, &HoverImage::mousePressed, this, [this](const QPoint& pos, Qt::MouseButton button) {
        if (button != Qt::LeftButton) return;
        m_pressed = buttonAt(pos);
        if (m_pressed >= 0) redraw();
    });
    // Any release ends the pressed look, whether or not the mouse is still over the button.
    connect(this, &HoverImage::mouseReleased, this, [this](const QPoint&, Qt::MouseButton) {
        if (m_pressed < 0) return;
        m_pressed = -1;
        redraw();
    });
    connect(this, &HoverImage::clicked, this, [this](const QPoint& pos) {
        const int n = buttonAt(pos);
        if (n < 0) return;
        const auto& b = m_buttons[static_cast<std::size_t>(n)];
        // The same trimmed caption that is drawn is sent, so a command is named the way the user
        // sees it.
        emit commandRequested(Utf8(b.caption).trimmed(), Utf8(b.hint).trimmed());
    });
    redraw();
}

void NavigationBar::setButtons(std::vector<engine::NavigationButton> buttons)
{
    m_buttons = std::move(buttons);
    // Indices into the old list would be stale, so neither a hover nor a press survives the
    // change, and the hand cursor goes too.
    m_hovered = m_pressed = -1;
    setCursor(Qt::ArrowCursor);
    // The top of the rectangle one past the last button is the height needed: 3 buttons give 62 +
    // 54 * 3 = 216, just below the third one's bottom at 110 + 108 = 218. With no buttons, 62 is
    // raised to the floor of 120.
    setMinimumHeight(std::max(120, buttonRect(static_cast<int>(m_buttons.size())).top()));
    redraw();
}

void NavigationBar::setThemeColour(const QColor& colour)
{
    m_theme = colour;
    redraw();
}

// Built from two inclusive corners, so each button is 145 by 49 pixels with right() 156 and
// bottom() 110 for n = 0. The buttons are 54 apart, which leaves a gap of 5 rows between them.
QRect NavigationBar::buttonRect(int n) { return QRect(QPoint(12, 62 + 54 * n), QPoint(156, 110 + 54 * n)); }

int NavigationBar::buttonAt(const QPoint& pos) const
{
    for (int n = 0; n < static_cast<int>(m_buttons.size()); ++n) {
        const QRect r = buttonRect(n);
        // Strict comparisons leave out the frame, so for n = 0 only x 13 to 155 and y 63 to 109
        // match. Points in the gaps between buttons give -1.
        if (pos.x() > r.left() && pos.x() < r.right() && pos.y() > r.top() && pos.y() < r.bottom()) return n;
    }
    return -1;
}

void NavigationBar::hover(int n)
{
    // Mouse moves within the same button (or the same gap) neither repaint nor reset the cursor.
    if (n == m_hovered) return;
    m_hovered = n;
    setCursor(n >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    redraw();
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    HoverImage::resizeEvent(event);
    redraw();
}

void NavigationBar::redraw()
{
    QImage& image = canvas();
    // The canvas is made again only when the widget's size changes; a zero size still gets a 1 by
    // 1 image.
    if (image.size() != size()) image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter p(&image);
    for (int n = 0; n < static_cast<int>(m_buttons.size()); ++n) drawButton(p, n);
    // The painter is ended before update() asks for the widget to be repainted.
    p.end();
    update();
}

void NavigationBar::drawButton(QPainter& p, int n)
{
    const QRect r = buttonRect(n);
    const bool highlighted = n == m_hovered;
    // A held button looks pressed only while the mouse is still on it; dragging off shows it
    // merely unpressed.
    const bool pressed = n == m_pressed && highlighted;
    // m_theme stays an invalid QColor until setThemeColour(), and until then a hovered button is
    // plain white.
    if (highlighted && m_theme.isValid()) {
        FillGradient(p, r, Qt::white, 64, 0, m_theme);   // light enough for the dark blue caption
    } else {
        p.fillRect(r, Qt::white);
    }
    if (highlighted) {
        // A raised white frame, sunken while pressed.
        const QColor light = pressed ? kFrame.darker(130) : Qt::white;
        const QColor dark = pressed ? Qt::white : kFrame.darker(130);
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    } else {
        p.setPen(kFrame);
        // A one-pixel outline of a QRect reaches one pixel past its right and bottom, so the
        // rectangle is shrunk to keep the frame inside r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const auto& button = m_buttons[static_cast<std::size_t>(n)];
    const QString caption = Utf8(button.caption).trimmed();
    const QFont font = buttonFont(highlighted);
    const int imageSize = highlighted ? 25 : 20;
    const int textWidth = QFontMetrics(font).horizontalAdvance(caption);
    const int shift = pressed ? 1 : 0;
    // The caption is centred in r: a 60-pixel caption starts at 12 + (145 - 60) / 2 = 54. While
    // pressed, the caption and the picture both move one pixel right and down.
    const int textLeft = r.left() + (r.width() - textWidth) / 2 + shift;
    // The picture just left of the caption, stretched to its size.
    const QRect imageRect(textLeft - imageSize - 4, r.center().y() - imageSize / 2 + shift, imageSize, imageSize);
    p.drawPixmap(imageRect, MenuImage(button.image).pixmap(imageSize, imageSize));
    p.setFont(font);
    p.setPen(highlighted ? kHighlightText : Qt::black);
    // One extra pixel of width keeps the measured caption from being clipped.
    p.drawText(QRect(textLeft, r.top() + shift, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, caption);
}

} // namespace ui
