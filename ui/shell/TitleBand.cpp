/*
 * Paints a fixed-height band with an 81-pixel left area for the product title and a greeting that
 * scrolls right to left through the rest, both over a theme-coloured gradient, with the tasks
 * button pinned at the right end. startMarquee resets m_offset and starts a 30 ms timer. Each tick
 * moves the text one pixel and repaints, and paintEvent draws it at the right edge minus m_offset.
 */
#include "ui/shell/TitleBand.h"

#include "engine/Edition.h"
#include "ui/kit/Resources.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace ui {

namespace {

void paintGradient(QPainter& p, const QRect& r, const QColor& theme)
{
    // A vertical gradient runs from the theme colour to white at mid-height and back, with a white
    // line along the middle.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, theme);
    g.setColorAt(0.5, Qt::white);
    g.setColorAt(1.0, theme);
    p.fillRect(r, g);
    p.setPen(Qt::white);
    p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
}

} // namespace

TitleBand::TitleBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleBand"));
    setFixedHeight(37);
    m_timer = new QTimer(this);
    m_timer->setInterval(30);
    connect(m_timer, &QTimer::timeout, this, &TitleBand::tick);
    m_tasks = new QToolButton(this);
    m_tasks->setObjectName(QStringLiteral("BTasks"));
    m_tasks->setText(QStringLiteral("当前任务"));
    m_tasks->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tasks->setIcon(MenuImage(14));
    m_tasks->setAutoRaise(true);
    m_tasks->setCursor(Qt::PointingHandCursor);
}

void TitleBand::setGreeting(const QString& text, const QFont& font, const QColor& colour)
{
    // A greeting of several lines scrolls past as one line.
    m_text = QString(text).replace(QLatin1String("\r\n"), QLatin1String("  ")).replace(QLatin1Char('\n'), QLatin1String("  "));
    m_font = font;
    m_colour = colour;
    update();
}

void TitleBand::startMarquee()
{
    m_offset = 0;
    m_timer->start();
    update();
}

void TitleBand::stopMarquee() { m_timer->stop(); }

void TitleBand::tick()
{
    ++m_offset;
    const QString text = m_text + QLatin1Char(' ');
    const int textWidth = QFontMetrics(m_font).horizontalAdvance(text);
    const int bandWidth = width() - 81 - m_tasks->width();
    // Wraps once the text's right end has passed the band's left edge. For a band 500 pixels wide
    // and text 200 wide, offset 701 goes back to 1.
    if (m_offset > bandWidth + textWidth) m_offset = 1;
    update();
}

void TitleBand::resizeEvent(QResizeEvent*)
{
    m_tasks->adjustSize();
    // Pinned 6 pixels from the right end and centred vertically, each time the band is resized.
    m_tasks->move(width() - m_tasks->width() - 6, (height() - m_tasks->height()) / 2);
}

void TitleBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect left(0, 0, 81, height());
    const QRect band(81, 0, width() - 81, height());
    paintGradient(p, left, m_theme);
    paintGradient(p, band, m_theme);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x1f, 0x5f, 0x8b));
    QFont titleFont = font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.drawText(left, Qt::AlignCenter, QString::fromUtf8(engine::ProductTitle));
    // The greeting scrolls from the right end of the band to the left.
    const int marqueeRight = width() - m_tasks->width() - 12;
    // The clip keeps the greeting off the title area and the tasks button.
    p.setClipRect(QRect(81, 0, marqueeRight - 81, height()));
    p.setFont(m_font);
    p.setPen(m_colour);
    const QString text = m_text + QLatin1Char(' ');
    const QFontMetrics fm(m_font);
    const int x = marqueeRight - m_offset;
    const int y = (height() - fm.height()) / 2 + fm.ascent();
    p.drawText(x, y, text);
}

} // namespace ui
