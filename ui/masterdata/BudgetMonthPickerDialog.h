// BudgetMonthPickerDialog and SelectBudgetMonth: the modal picker of a stored
// budget month, from which the expense budget copies a plan or which month its
// query shows.
#pragma once
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace engine {
class Database;
}

namespace ui {

class BudgetMonthPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit BudgetMonthPickerDialog(const std::vector<std::string>& months, QWidget* parent = nullptr);

    QListWidget* monthList() const { return m_list; }
    // The month of the selected item; empty when none is selected.
    QString chosenMonth() const;

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};

// Lets the user choose one of the months that have a budget. With none stored
// it says "没有可引用的预算！" and shows no dialog. True with the month when the
// user chose one (the button or a double click on a month).
bool SelectBudgetMonth(engine::Database& db, QString& month, QWidget* parent = nullptr);

} // namespace ui
