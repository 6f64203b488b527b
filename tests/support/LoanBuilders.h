// Loans, repayments and open items for the tests of the lists that read them:
// each builder writes the stored lines as the loan and repayment sheets leave
// them (see engine/loans/LoanSheets.h), balances of the lines included.
#pragma once
#include "engine/store/Database.h"
#include "engine/store/Money.h"
#include "engine/store/RecordNumber.h"

#include <string>

namespace testsupport {

struct LoanRow {
    std::string prefix;            // "JCH" lent, "JRH" borrowed
    std::string person;            // person id (Customer and recorder)
    engine::Money amount;          // positive, as typed
    std::string date;
    std::string paydate;
    std::string bankId;
    std::string linkId = " ";
    std::string remark = "借给亲戚";
};

// A loan line: lent amounts stored negative, borrowed positive; Rye starts at
// the amount. Returns its number.
inline std::string addLoan(engine::Database& db, const LoanRow& l)
{
    const bool lent = l.prefix == "JCH";
    const engine::Money stored = lent ? -l.amount : l.amount;
    const std::string id = engine::NextRecordNumber(db, l.prefix);
    auto st = db.prepare("insert into consume_record(recordid,recordtype,Rmoney,Rye,BankId,remark,userid,Customer,"
                         "Rdate,Rtime,Paydate,TreeNodeID,Linkid) values(:id,:type,:m,:m,:bank,:remark,:who,:who,"
                         ":date,'10:00:00',:pay,' ',:link)");
    st.bind(":id", id).bind(":type", lent ? "借出:从工资卡借出" : "借入:借入到工资卡").bind(":m", stored)
        .bind(":bank", l.bankId).bind(":remark", l.remark + " ").bind(":who", l.person).bind(":date", l.date)
        .bind(":pay", l.paydate).bind(":link", l.linkId).exec();
    auto bank = db.prepare(lent ? "update BankType set RMoney=RMoney+:m,Loan=Loan+:m where BankId=:bank"
                                : "update BankType set RMoney=RMoney+:m,Borrow=Borrow+:m where BankId=:bank");
    bank.bind(":m", stored).bind(":bank", l.bankId).exec();
    return id;
}

// A repayment line on a loan through the loan's account, moving the loan's
// Rye towards 0. Returns its number.
inline std::string addRepayment(engine::Database& db, const std::string& loanId, engine::Money amount,
                                const std::string& date)
{
    const bool lent = loanId.rfind("JCH", 0) == 0;
    const engine::Money stored = lent ? amount : -amount;
    const std::string id = engine::NextRecordNumber(db, lent ? "HJC" : "HJR");
    auto st = db.prepare("insert into consume_record(recordid,recordtype,Rmoney,BankId,remark,userid,Customer,Rdate,"
                         "Rtime,TreeNodeID,Linkid) select :id,'还款',:m,BankId,' ',userid,Customer,:date,'11:00:00',"
                         "recordid,Linkid from consume_record where recordid=:loan");
    st.bind(":id", id).bind(":m", stored).bind(":date", date).bind(":loan", loanId).exec();
    auto rye = db.prepare("update consume_record set Rye=Rye+:m where recordid=:loan");
    rye.bind(":m", stored).bind(":loan", loanId).exec();
    auto bank = db.prepare(lent ? "update BankType set RMoney=RMoney+:m,Loan=Loan+:m where BankId="
                                  "(select BankId from consume_record where recordid=:loan)"
                                : "update BankType set RMoney=RMoney+:m,Borrow=Borrow+:m where BankId="
                                  "(select BankId from consume_record where recordid=:loan)");
    bank.bind(":m", stored).bind(":loan", loanId).exec();
    return id;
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
