// A picture that raises mouseEntered / mouseLeft when the mouse enters or
// leaves it, and passes on moves, presses and releases with their positions.
// The start desktop's navigation picture is one: the host paints on canvas()
// and calls update().
#pragma once
#include <QImage>
#include <QWidget>

namespace ui {

class HoverImage : public QWidget {
    Q_OBJECT
public:
    explicit HoverImage(QWidget* parent = nullptr);

    QImage& canvas() { return m_image; }
    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool isMouseInside() const { return m_inside; }

signals:
    void mouseEntered();
    void mouseLeft();
    void mouseMoved(const QPoint& pos);
    void mousePressed(const QPoint& pos, Qt::MouseButton button);
    void mouseReleased(const QPoint& pos, Qt::MouseButton button);
    void clicked(const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    bool m_stretch = false;
    bool m_inside = false;
    bool m_pressedInside = false;
};

} // namespace ui
