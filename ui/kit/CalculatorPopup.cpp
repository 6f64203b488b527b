/*
 * Implements a left-to-right pocket calculator in two layers. CalculatorState keeps the typed text
 * (m_display), the running total (m_accumulator) and at most one pending operator. CalculatorPopup
 * is the key grid: it turns clicks and key presses into press() calls, each followed by refresh(),
 * which copies the state's text into the read-only line edit. An operator key first folds the
 * typed number into the total with the pending operator and then stores the new one, so 2 + 3 × 4
 * = gives 20, not 14. Equals emits accepted with the value and closes the popup, unless the state
 * is in error.
 */
#include "ui/kit/CalculatorPopup.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <cmath>

namespace ui {

namespace {
const QChar kTimes(0x00D7);
const QChar kDivide(0x00F7);
const QString kBack = QStringLiteral("←");
// Shown in place of a number after a division by zero or any non-finite result; m_error then makes
// operation and equals do nothing until a digit, the point, back or C clears it.
const QString kError = QStringLiteral("除数不能为零");
} // namespace

QString CalculatorState::formatNumber(double value)
{
    if (value == 0) return QStringLiteral("0");   // also turns -0 into 0
    // Fifteen significant digits hide binary noise (0.1 + 0.2 shows 0.3).
    QString s = QString::number(value, 'g', 15);
    // Very large or very small values come out in exponent form and are rewritten with six fixed
    // decimals, then trailing zeros and the point are cut. So 1e20 shows "100000000000000000000"
    // and 1e-7 shows "0".
    if (s.contains(QLatin1Char('e'))) {
        s = QString::number(value, 'f', 6);
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
            s.chop(1);
    }
    return s;
}

void CalculatorState::clear()
{
    m_display = QStringLiteral("0");
    m_accumulator = 0;
    m_pending = QChar();
    m_startNew = true;
    m_error = false;
}

void CalculatorState::setValue(double value)
{
    clear();
    m_display = formatNumber(value);
}

void CalculatorState::digit(int d)
{
    if (m_error) clear();
    if (m_startNew) {
        m_display = QStringLiteral("0");
        m_startNew = false;
    }
    // At most 15 characters, a sign or point included, can be typed; further digits are ignored.
    if (m_display.size() >= 15) return;
    // A lone 0 or -0 is replaced rather than extended, so typing 0 then 5 gives "5", not "05".
    if (m_display == QLatin1String("0")) m_display = QString::number(d);
    else if (m_display == QLatin1String("-0")) m_display = QStringLiteral("-") + QString::number(d);
    else m_display += QString::number(d);
}

void CalculatorState::point()
{
    if (m_error) clear();
    if (m_startNew) {
        m_display = QStringLiteral("0");
        m_startNew = false;
    }
    if (!m_display.contains(QLatin1Char('.'))) m_display += QLatin1Char('.');
}

void CalculatorState::backspace()
{
    if (m_error) { clear(); return; }
    // After an operation or equals the display holds a result, not typed input, so back leaves it
    // untouched.
    if (m_startNew) return;
    m_display.chop(1);
    // Removing the last digit, or leaving only a minus sign as from "-5", shows 0 again.
    if (m_display.isEmpty() || m_display == QLatin1String("-")) m_display = QStringLiteral("0");
}

// Combines m_accumulator with rhs by m_pending and shows the result; with no pending operator it
// simply takes rhs. It returns false and enters the error state on a zero divisor, or when the
// result is infinite or NaN, for example 1e308 × 10.
bool CalculatorState::apply(double rhs)
{
    double r = m_accumulator;
    if (m_pending == QLatin1Char('+')) r = m_accumulator + rhs;
    else if (m_pending == QLatin1Char('-')) r = m_accumulator - rhs;
    else if (m_pending == kTimes) r = m_accumulator * rhs;
    else if (m_pending == kDivide) {
        // Division by zero also drops the pending operator and makes the next digit start a new
        // number.
        if (rhs == 0) {
            m_error = true;
            m_display = kError;
            m_pending = QChar();
            m_startNew = true;
            return false;
        }
        r = m_accumulator / rhs;
    } else {
        r = rhs;
    }
    if (!std::isfinite(r)) {
        m_error = true;
        m_display = kError;
        return false;
    }
    m_accumulator = r;
    m_display = formatNumber(r);
    return true;
}

void CalculatorState::operation(QChar op)
{
    // The keyboard spellings '*', 'x', 'X' and '/' are mapped to the characters the × and ÷ keys
    // use, so apply only has to compare one form.
    if (op == QLatin1Char('*') || op == QLatin1Char('x') || op == QLatin1Char('X')) op = kTimes;
    if (op == QLatin1Char('/')) op = kDivide;
    if (m_error) return;
    // Two operators in a row (m_startNew with an operator pending) apply nothing and only replace
    // the operator: 5 + × 3 = gives 15.
    if (!m_startNew || m_pending.isNull()) {
        // A number was entered (or this is the first operation): work off the
        // pending operation first, left to right.
        if (!m_pending.isNull()) {
            if (!apply(entry())) return;
        } else {
            m_accumulator = entry();
        }
    }
    m_pending = op;   // pressing two operations in a row keeps the last
    m_startNew = true;
}

void CalculatorState::equals()
{
    if (m_error) return;
    // Without a pending operator, equals only ends the number. Pressing = a second time therefore
    // does not repeat the last operation.
    if (!m_pending.isNull()) {
        if (!apply(entry())) return;
        m_pending = QChar();
    }
    m_startNew = true;
}

// Qt::Popup makes the frame a top-level popup window; ShowBuiltInCalculator resets these flags to
// embed it in a dialog.
CalculatorPopup::CalculatorPopup(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("calculatorPopup"));
    setFrameShape(QFrame::StyledPanel);
    // A popup window does not inherit its owner's font by itself.
    if (parent) setFont(parent->font());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("calculatorDisplay"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Neither the display nor the buttons take focus, so all typing reaches this frame's
    // keyPressEvent.
    m_display->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_display, 0, 0, 1, 4);

    struct Key { QString caption; int row, col, rowSpan, colSpan; };
    const Key keys[] = {
        {QStringLiteral("C"), 1, 0, 1, 1}, {kBack, 1, 1, 1, 1}, {QString(kDivide), 1, 2, 1, 1}, {QString(kTimes), 1, 3, 1, 1},
        {QStringLiteral("7"), 2, 0, 1, 1}, {QStringLiteral("8"), 2, 1, 1, 1}, {QStringLiteral("9"), 2, 2, 1, 1}, {QStringLiteral("-"), 2, 3, 1, 1},
        {QStringLiteral("4"), 3, 0, 1, 1}, {QStringLiteral("5"), 3, 1, 1, 1}, {QStringLiteral("6"), 3, 2, 1, 1}, {QStringLiteral("+"), 3, 3, 1, 1},
        {QStringLiteral("1"), 4, 0, 1, 1}, {QStringLiteral("2"), 4, 1, 1, 1}, {QStringLiteral("3"), 4, 2, 1, 1}, {QStringLiteral("="), 4, 3, 2, 1},
        {QStringLiteral("0"), 5, 0, 1, 2}, {QStringLiteral("."), 5, 2, 1, 1},
    };
    // The key size follows the font: one text line plus 10 pixels high, and six pixels wider than
    // that.
    const int side = fontMetrics().height() + 10;
    for (const Key& k : keys) {
        auto* b = new QToolButton(this);
        b->setText(k.caption);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(side + 6, side);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Each button passes its own caption to press, so clicks and keys share one path through
        // the state.
        connect(b, &QToolButton::clicked, this, [this, c = k.caption] { press(c); });
        grid->addWidget(b, k.row, k.col, k.rowSpan, k.colSpan);
    }
    refresh();
}

void CalculatorPopup::setValue(double value)
{
    m_state.setValue(value);
    refresh();
}

void CalculatorPopup::refresh()
{
    m_display->setText(m_state.display());
}

void CalculatorPopup::press(const QString& key)
{
    // A single digit character is a digit key; any other single character that is not a named key
    // falls through to operation below.
    if (key.size() == 1 && key[0].isDigit()) m_state.digit(key[0].digitValue());
    else if (key == QLatin1String(".")) m_state.point();
    else if (key == QLatin1String("C")) m_state.clear();
    else if (key == kBack) m_state.backspace();
    else if (key == QLatin1String("=")) {
        // The display is refreshed before closing so that an error text stays visible; with an
        // error the popup stays open.
        m_state.equals();
        refresh();
        if (!m_state.hasError()) {
            emit accepted(m_state.value());
            close();
        }
        return;
    } else if (key.size() == 1) m_state.operation(key[0]);
    refresh();
}

void CalculatorPopup::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Equal:
        press(QStringLiteral("="));
        return;
    case Qt::Key_Backspace:
        press(kBack);
        return;
    case Qt::Key_Delete:
    case Qt::Key_C:
        press(QStringLiteral("C"));
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        break;
    }
    // Other keys are judged by the text they type, so digits from the keypad work, and a comma
    // counts as the decimal point.
    if (t.size() == 1) {
        const QChar c = t[0];
        if (c.isDigit()) { press(t); return; }
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) { press(QStringLiteral(".")); return; }
        // Here 'x' and 'X' also count as the times operator.
        if (QStringLiteral("+-*/xX").contains(c)) { m_state.operation(c); refresh(); return; }
    }
    // Anything else, such as Tab, gets QFrame's default handling.
    QFrame::keyPressEvent(event);
}

void CalculatorPopup::popupBelow(QWidget* anchor)
{
    // The size is adjusted first so that width() and height() below are the popup's real size.
    adjustSize();
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QScreen* screen = anchor->screen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // If the popup would run past the bottom of the available screen area, it is placed above
        // the anchor instead, with its bottom at the anchor's top.
        if (pos.y() + height() > avail.bottom()) pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        if (pos.x() + width() > avail.right()) pos.setX(avail.right() - width());
        // The left clamp comes last, so a popup wider than the screen starts at the screen's left
        // edge.
        pos.setX(std::max(pos.x(), avail.left()));
    }
    move(pos);
    show();
    // Focus goes to the frame so that typed keys reach keyPressEvent.
    setFocus();
}

} // namespace ui
