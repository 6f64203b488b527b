// GridEditors: the cell editors of the data grid. A drop-down editor is a line
// edit with a button at its right that opens a popup: the calculator for money
// cells, a month calendar for date cells. Pick-list cells use an editable combo
// box whose list holds the allowed names.
//
// The popups are children of their editor, so the grid does not take the focus
// move into a popup for leaving the cell.
#pragma once
#include <QComboBox>
#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace ui {

class CalculatorPopup;

class DropDownEdit : public QWidget {
    Q_OBJECT
public:
    explicit DropDownEdit(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    QString text() const;
    void setText(const QString& text);
    // The popup, or nullptr before it was first opened.
    virtual QWidget* popup() const = 0;

public slots:
    virtual void showPopup() = 0;

signals:
    // A value was chosen in the popup: the grid stores it and closes the editor.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

class MoneyEdit : public DropDownEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr);
    QWidget* popup() const override;
    CalculatorPopup* calculator() const { return m_popup; }

public slots:
    void showPopup() override;

private:
    CalculatorPopup* m_popup = nullptr;
};

class DateEdit : public DropDownEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    QWidget* popup() const override;
    QCalendarWidget* calendar() const { return m_calendar; }

public slots:
    void showPopup() override;

private:
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

class PickListEdit : public QComboBox {
    Q_OBJECT
public:
    explicit PickListEdit(const QStringList& names, QWidget* parent = nullptr);

    void hidePopup() override;

signals:
    // A name was picked from the list.
    void chosen();

private:
    bool m_popupJustClosed = false;
};

} // namespace ui
