// The title band of the main window: gradient images in the user's theme
// colour, the product title and the marquee of the greeting, with the button
// that lists the open windows.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QTimer;
class QToolButton;

namespace ui {

class TitleBand : public QWidget {
    Q_OBJECT
public:
    explicit TitleBand(QWidget* parent = nullptr);
    void setGreeting(const QString& text, const QFont& font, const QColor& colour);
    // The colour of the gradient images (the user's theme colour).
    void setThemeColour(const QColor& colour) { m_theme = colour; update(); }
    QColor themeColour() const { return m_theme; }
    void startMarquee();
    void stopMarquee();
    int offset() const { return m_offset; }
    const QString& marqueeText() const { return m_text; }
    QTimer* timer() const { return m_timer; }
    QToolButton* tasksButton() const { return m_tasks; }
    // One marquee tick (what the 30 ms timer does).
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_colour;
    QColor m_theme;
    int m_offset = 0;
    QTimer* m_timer;
    QToolButton* m_tasks;
};

} // namespace ui
