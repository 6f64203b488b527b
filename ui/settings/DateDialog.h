// "选择一个日期": a year from 1100 to 2100, a month and a day; "确  定" takes
// only a date that exists.
#pragma once
#include <QDate>
#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace ui {

class DateDialog : public QDialog {
    Q_OBJECT
public:
    // Starts at date, or today when date is outside the years offered.
    explicit DateDialog(const QDate& date, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    QSpinBox* yearBox() const { return m_year; }
    QComboBox* monthBox() const { return m_month; }
    QComboBox* dayBox() const { return m_day; }

private:
    void confirm();

    QDate m_date;
    QSpinBox* m_year;
    QComboBox* m_month;
    QComboBox* m_day;
};

} // namespace ui
