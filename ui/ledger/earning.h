// TFearning: the income day sheet "收入登记单" (command "收入登记", window
// "Fearning"). Lines are posted as income (SRH): account balances go up. Any
// account may receive money, payable or not; there is no budget check.
#pragma once
#include "ui/ledger/DaySheetForm.h"

namespace ui {

class TFearning : public DaySheetForm {
    Q_OBJECT
public:
    explicit TFearning(QWidget* parent = nullptr);
};

// Changes one stored income line, as ShowConsumeForEdit does for expenses.
int ShowEarningForEdit(const QString& dateText, const QString& personName, const QString& recordId,
                       QWidget* parent = nullptr);

} // namespace ui
