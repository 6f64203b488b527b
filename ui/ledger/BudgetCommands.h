// The commands of the expense budget: "下月支出预算" (the budget sheet, hint
// "zcysd") and "预算支出查询" (the budget query, hint "yscx").
#pragma once
#include <QString>

namespace engine {
class Session;
}

namespace ui {

// The window name of a budget command: "FZCbudget1" (sheet) or "FZCbudget2"
// (query), by the hint, else by the caption.
QString BudgetWindowName(const QString& caption, const QString& hint);

void RegisterBudgetCommands(engine::Session& session);

} // namespace ui
