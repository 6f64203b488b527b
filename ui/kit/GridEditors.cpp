/*
 * Builds the grid's cell editors: a frameless line edit beside a fixed-width arrow button. Each
 * subclass makes its popup on the first open and fills it from the current text. Choosing in a
 * popup writes the formatted value back into the line edit before it emits chosen, so the text is
 * final when the grid reacts. The pick-list combo box pairs hidePopup with its activated handler
 * through a short-lived flag, which tells a pick from the list apart from Enter typed in its line
 * edit.
 */
#include "ui/kit/GridEditors.h"

#include "ui/kit/CalculatorPopup.h"
#include "ui/kit/GridColumn.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCompleter>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>

namespace ui {

DropDownEdit::DropDownEdit(QWidget* parent) : QWidget(parent)
{
    // Filling the background keeps the cell drawn beneath from showing through around the line
    // edit.
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDownButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // The line edit takes the focus whenever this widget gets it, so the grid's focus calls land
    // in the text field; the button never takes focus.
    setFocusProxy(m_edit);
    // Keys typed in the line edit pass through eventFilter below before the line edit acts on
    // them.
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { showPopup(); });
}

QString DropDownEdit::text() const { return m_edit->text(); }

void DropDownEdit::setText(const QString& text)
{
    m_edit->setText(text);
    // Selecting the whole text lets the first key typed replace the value.
    m_edit->selectAll();
}

bool DropDownEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F4 and Alt+Down open the popup, as in a combo box.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showPopup();
            return true;
        }
        // Tab would move the focus out of the editor by itself; the grid's
        // delegate watches this widget, so hand the key over to it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // The copy goes to the editor widget itself, not the line edit; returning true stops
            // the line edit from acting on the original key.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(this, &copy);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

MoneyEdit::MoneyEdit(QWidget* parent) : DropDownEdit(parent)
{
    setObjectName(QStringLiteral("moneyEdit"));
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    button()->setToolTip(QStringLiteral("计算器"));
}

QWidget* MoneyEdit::popup() const { return m_popup; }

void MoneyEdit::showPopup()
{
    // The calculator is made on the first open and kept for later opens; as a child of this editor
    // it is deleted with it.
    if (!m_popup) {
        m_popup = new CalculatorPopup(this);
        connect(m_popup, &CalculatorPopup::accepted, this, [this](double value) {
            // Amounts are entered in cents: 10 / 3 gives 3.33.
            setText(QString::fromStdString(engine::Money::fromDouble(value).roundTo(2).formatPlain()));
            emit chosen();
        });
    }
    // Text that does not parse, including an empty cell, starts the calculator at zero.
    const auto current = engine::Money::parse(text().toStdString());
    m_popup->setValue(current ? current->toDouble() : 0.0);
    m_popup->popupBelow(this);
}

DateEdit::DateEdit(QWidget* parent) : DropDownEdit(parent)
{
    setObjectName(QStringLiteral("dateEdit"));
    lineEdit()->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    lineEdit()->setAlignment(Qt::AlignCenter);
    button()->setToolTip(QStringLiteral("日历"));
}

QWidget* DateEdit::popup() const { return m_popup; }

void DateEdit::showPopup()
{
    if (!m_popup) {
        // A Qt::Popup frame closes itself when the user clicks outside it.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setFont(font());
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QHBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setFirstDayOfWeek(Qt::Sunday);
        m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        layout->addWidget(m_calendar);
        // Clicking a day and activating one both write the date, close the popup and report the
        // choice.
        auto pick = [this](QDate d) {
            setText(FormatDate(d));
            m_popup->close();
            emit chosen();
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
    }
    const QDate current = ParseGridDate(text());
    // An empty or unreadable text opens the calendar on today.
    m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    // adjustSize runs first so the height and width used for placing are the real ones.
    m_popup->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // The popup opens under the editor; if its bottom would pass the usable screen bottom, it
        // ends at the editor's top instead. Example: editor bottom 1000, popup 200 high, usable
        // bottom 1079: 1200 exceeds 1079, so it starts at the editor's top minus 200.
        if (pos.y() + m_popup->height() > avail.bottom()) pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        if (pos.x() + m_popup->width() > avail.right()) pos.setX(avail.right() - m_popup->width());
        // Pulling back from the right edge can push it past the left edge on a narrow screen, so
        // the left edge wins.
        pos.setX(std::max(pos.x(), avail.left()));
    }
    m_popup->move(pos);
    m_popup->show();
    m_calendar->setFocus();
}

PickListEdit::PickListEdit(const QStringList& names, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("pickListEdit"));
    setEditable(true);
    // Typed text that is not in the list is never added as an item.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    addItems(names);
    if (completer()) {
        completer()->setCompletionMode(QCompleter::PopupCompletion);
        // The completer matches anywhere inside a name, ignoring case.
        completer()->setFilterMode(Qt::MatchContains);
        completer()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    connect(this, &QComboBox::activated, this, [this] {
        // activated also fires for Enter in the line edit; only a pick from the
        // list closes the editor here (Enter is the grid's own key).
        if (!m_popupJustClosed) return;
        m_popupJustClosed = false;
        emit chosen();
    });
}

void PickListEdit::hidePopup()
{
    // A pick from the list closes the popup first and then reports the item.
    m_popupJustClosed = true;
    QComboBox::hidePopup();
    // Clearing the flag on the next turn of the event loop means a popup closed without a pick,
    // such as by Escape or an outside click, does not make a later Enter count as a pick.
    QTimer::singleShot(0, this, [this] { m_popupJustClosed = false; });
}

} // namespace ui
