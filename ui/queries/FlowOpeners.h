// Opening the income and expense flow over another window: the monthly
// balance opens one month of a person's lines, the account balance query the
// whole flow of one account. Both run the flow window modally and re-read
// nothing of their own afterwards.
#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace engine {
class Session;
}

namespace ui {

enum class FlowMode { Account = 0, Person = 1, Month = 2, AccountDetail = 3 };

// mode Month: monthText ("2026年03月") fixes the days, personName (a name or
// "所有") the person, byHolder ties lines to persons through their account's
// holder, kinds ("SRH", "XFH") fixes the kinds of line shown.
// mode AccountDetail: accountName (a short name) selects the account.
// Returns 1 when the window has been closed.
int ShowFlowModal(engine::Session& session, FlowMode mode, const QString& monthText, const QString& personName,
                  bool byHolder, const QStringList& kinds, const QString& accountName, QWidget* parent = nullptr);

} // namespace ui
