/*
 * Implements a find bar that floats as a child over the grid, outside any layout, hidden until
 * open shows it. Searches pass the raw field text to the grid's findText. The bar re-places itself
 * after each search because the status label can change its width. Escape and the close button
 * both hide the bar and hand the focus back to the grid.
 */
#include "ui/kit/GridFindBar.h"

#include "ui/kit/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace ui {

GridFindBar::GridFindBar(DataGrid* grid) : QFrame(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("查找:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("findEdit"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 18);
    layout->addWidget(m_edit, 1);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("findNext"));
    m_next->setText(QStringLiteral("查找下一个"));
    // The buttons take no focus, so clicking them leaves the cursor in the text field.
    m_next->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_next);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, QColor(200, 0, 0));
    m_status->setPalette(pal);
    layout->addWidget(m_status);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("findClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(close);

    connect(m_next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { findNext(); });
    // Editing the text clears an old not-found message at once.
    connect(m_edit, &QLineEdit::textEdited, m_status, &QLabel::clear);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        m_grid->setFocus();
    });
    hide();
}

QString GridFindBar::status() const { return m_status->text(); }

void GridFindBar::place()
{
    adjustSize();
    const QRect vp = m_grid->viewport()->geometry();
    // The bar is narrowed to the viewport when the viewport is narrower than its size hint. It is
    // placed two pixels in from the viewport's top right corner, in the grid's coordinates.
    const int w = std::min(width(), vp.width());
    move(vp.right() - w - 2, vp.top() + 2);
    resize(w, sizeHint().height());
    // raise keeps the bar above the viewport, a sibling that could otherwise cover it.
    raise();
}

void GridFindBar::open()
{
    m_status->clear();
    show();
    place();
    m_edit->setFocus();
    m_edit->selectAll();
}

bool GridFindBar::findNext()
{
    const QString text = m_edit->text();
    // Whitespace-only text searches nothing and leaves the status as it was.
    if (text.trimmed().isEmpty()) return false;
    const bool found = m_grid->findText(text);
    m_status->setText(found ? QString() : QStringLiteral("未找到"));
    place();
    return found;
}

void GridFindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        m_grid->setFocus();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Handled by the text field; it must not reach the grid as its Enter.
        event->accept();
        return;
    }
    // F3 works while the text field has focus too, because keys the field does not handle reach
    // this frame.
    if (event->key() == Qt::Key_F3) {
        findNext();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace ui
