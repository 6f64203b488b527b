// The commands of the loan windows: "借入登记" and "借出登记" open the loan
// sheet ("Fborrowloan_1" borrowing, "Fborrowloan_2" lending), "借入还款" and
// "借出还款" the repayment sheet ("Fpayoff_1", "Fpayoff_2"); and the modal
// windows in which the flow list changes one stored loan or repayment.
#pragma once
#include <QString>

class QWidget;

namespace engine {
class Session;
}

namespace ui {

void RegisterLoanCommands(engine::Session& session);

// The loan sheet for one stored loan: a separate modal window of the mode of
// modeHint ("borrow" or "loan") dated dateText ("yyyy-mm-dd") with the person
// selected, loaded for recordId, 修改 disabled. Returns 1 when it has closed.
int EditLoanRecord(engine::Session& session, const QString& modeHint, const QString& dateText,
                   const QString& personName, const QString& recordId, QWidget* parent = nullptr);
// The same for one stored repayment.
int EditRepaymentRecord(engine::Session& session, const QString& modeHint, const QString& dateText,
                        const QString& personName, const QString& recordId, QWidget* parent = nullptr);

} // namespace ui
