// The navigation bar of the start desktop: a light grey picture with one big
// button per command of the settings (section "导航栏"), each a white framed
// rectangle with the command's picture and caption. The button under the mouse
// is highlighted in the theme's gradient with its caption in bold dark blue and
// a hand cursor; a click on it asks for its command to be run.
//
// Button n (from 0) lies at x 12 to 156 and y 62 + 54n to 110 + 54n; a point
// belongs to a button when it lies strictly inside that rectangle.
#pragma once
#include "engine/shell/NavigationButtons.h"
#include "ui/calendar/HoverImage.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <vector>

namespace ui {

class NavigationBar : public HoverImage {
    Q_OBJECT
public:
    static constexpr int BarWidth = 167;

    explicit NavigationBar(QWidget* parent = nullptr);

    void setButtons(std::vector<engine::NavigationButton> buttons);
    const std::vector<engine::NavigationButton>& buttons() const { return m_buttons; }
    // The theme colour the highlight's gradient runs to (from white).
    void setThemeColour(const QColor& colour);

    static QRect buttonRect(int n);
    // The button strictly inside whose rectangle pos lies, or -1.
    int buttonAt(const QPoint& pos) const;
    int hoveredButton() const { return m_hovered; }

signals:
    void commandRequested(const QString& caption, const QString& hint);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void drawButton(QPainter& p, int n);
    void hover(int n);

    std::vector<engine::NavigationButton> m_buttons;
    QColor m_theme;
    int m_hovered = -1;
    int m_pressed = -1;
};

} // namespace ui
