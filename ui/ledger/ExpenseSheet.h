// ExpenseSheet: the expense day sheet "支出登记单" (command "支出登记", window
// "FConsume"). Lines are posted as expenses (XFH): account balances go down and
// the used budget goes up; each line is checked against the budget first.
#pragma once
#include "ui/ledger/DaySheetWindow.h"

namespace ui {

class ExpenseSheet : public DaySheetWindow {
    Q_OBJECT
public:
    explicit ExpenseSheet(engine::Session& session, QWidget* parent = nullptr);
};

// Changes one stored expense line: a modal sheet of its own with the header
// date (dateText, "yyyy-mm-dd"), the person and the one record loaded. Returns 1
// once the window has been closed (0 when it could not be opened).
int EditExpenseRecord(engine::Session& session, const QString& dateText, const QString& personName,
                      const QString& recordId, QWidget* parent = nullptr);

} // namespace ui
