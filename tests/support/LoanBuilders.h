// Loans, repayments and open items for the tests of the lists that read them.
// Loans and repayments go through the loan engine's posting, as the loan and
// repayment sheets save them (recorded by the administrator); open items are
// plain rows, as no window of this edition registers them.
#pragma once
#include "engine/Edition.h"
#include "engine/loans/LoanSheets.h"
#include "engine/store/Database.h"
#include "engine/store/Money.h"

#include <stdexcept>
#include <string>

namespace testsupport {

struct LoanRow {
    std::string prefix;            // "JCH" lent, "JRH" borrowed
    std::string person;            // person id (Customer)
    engine::Money amount;          // positive, as typed
    std::string date;
    std::string paydate;
    std::string bankId;
    std::string linkId = " ";
    std::string remark = "借给亲戚";
};

inline engine::LoggedInUser loanRecorder()
{
    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    return admin;
}

// One loan posted on its own sheet. Returns its number.
inline std::string addLoan(engine::Database& db, const LoanRow& l)
{
    engine::LoanSheet sheet;
    sheet.mode = l.prefix == "JRH" ? engine::LoanMode::Borrow : engine::LoanMode::Lend;
    engine::LoanLine line;
    line.Rmoney = l.amount;
    line.BankId = l.bankId;
    line.Rdate = l.date;
    line.Paydate = l.paydate;
    line.Customer = l.person;
    line.Linkid = l.linkId;
    line.remark = l.remark;
    sheet.lines.push_back(line);
    sheet.nowTime = "10:00:00";
    return engine::PostLoanSheet(db, sheet, loanRecorder()).at(0);
}

// One repayment of amount on a loan, through the loan's account. Returns its
// number.
inline std::string addRepayment(engine::Database& db, const std::string& loanId, engine::Money amount,
                                const std::string& date)
{
    const auto mode = loanId.rfind("JRH", 0) == 0 ? engine::LoanMode::Borrow : engine::LoanMode::Lend;
    engine::RepaymentSheet sheet = engine::PickLoansForRepayment(db, mode, {loanId}, date);
    if (sheet.lines.size() != 1) throw std::runtime_error("no open loan " + loanId);
    sheet.lines[0].Rmoney = amount;
    sheet.nowTime = "11:00:00";
    return engine::PostRepaymentSheet(db, sheet, loanRecorder()).at(0);
}

// An open item (YSH receivable, YFH payable) of a person, registered on
// 2024-03-01 and due on nextDate, with rest still open.
inline void addOpenItem(engine::Database& db, const std::string& id, const std::string& person, engine::Money amount,
                        engine::Money rest, const std::string& nextDate, const std::string& linkId = " ")
{
    auto st = db.prepare("insert into fixedsz(fixedid,fixedtype,Rmoney,Rye,userid,Customer,TreeNodeID,remark,LastDate,"
                         "NextDate,Linkid) values(:id,'货款',:m,:r,:who,:who,' ',' ','2024-03-01',:next,:link)");
    st.bind(":id", id).bind(":m", amount).bind(":r", rest).bind(":who", person).bind(":next", nextDate)
        .bind(":link", linkId).exec();
}

} // namespace testsupport
