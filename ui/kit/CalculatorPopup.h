// CalculatorPopup: the drop-down calculator of money cells. A pocket calculator
// (digits, point, + - × ÷, =, C, back) that works left to right like a desk
// calculator; "=" (or Enter) writes the result into the cell and closes.
//
// CalculatorState holds the arithmetic alone, so that it can be tested without a
// widget.
#pragma once
#include <QFrame>
#include <QString>

class QLineEdit;

namespace ui {

class CalculatorState {
public:
    void clear();
    // Starts from a value (the cell's amount); typing a digit replaces it.
    void setValue(double value);
    void digit(int d);
    void point();
    void backspace();
    // '+', '-', '×' or '÷' (also '*', '/', 'x').
    void operation(QChar op);
    // Completes the pending operation; the display then shows the result.
    void equals();

    QString display() const { return m_display; }
    double value() const { return m_error ? 0.0 : m_display.toDouble(); }
    bool hasError() const { return m_error; }

    static QString formatNumber(double value);

private:
    double entry() const { return m_display.toDouble(); }
    bool apply(double rhs);

    QString m_display = QStringLiteral("0");
    double m_accumulator = 0;
    QChar m_pending;          // null: no pending operation
    bool m_startNew = true;   // the next digit starts a new number
    bool m_error = false;
};

class CalculatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit CalculatorPopup(QWidget* parent = nullptr);

    void setValue(double value);
    CalculatorState& state() { return m_state; }
    // Shows the popup below the given widget (above when the screen ends).
    void popupBelow(QWidget* anchor);

    // Acts as if the key with this caption was pressed: "0".."9", ".", "+",
    // "-", "×", "÷", "=", "C", "←".
    void press(const QString& key);

signals:
    // The result, when "=" or Enter was pressed.
    void accepted(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    CalculatorState m_state;
    QLineEdit* m_display;
};

} // namespace ui
