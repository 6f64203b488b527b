// IncomeSheet: the income day sheet "收入登记单" (command "收入登记", window
// "Fearning"). Lines are posted as income (SRH): account balances go up. Any
// account may receive money, payable or not; there is no budget check.
#pragma once
#include "ui/ledger/DaySheetWindow.h"

namespace ui {

class IncomeSheet : public DaySheetWindow {
    Q_OBJECT
public:
    explicit IncomeSheet(engine::Session& session, QWidget* parent = nullptr);
};

// Changes one stored income line, as EditExpenseRecord does for expenses.
int EditIncomeRecord(engine::Session& session, const QString& dateText, const QString& personName,
                     const QString& recordId, QWidget* parent = nullptr);

} // namespace ui
