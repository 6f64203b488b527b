#include "engine/ledger/BalanceChecker.h"

#include "engine/store/TextRules.h"
#include "engine/store/Database.h"

namespace engine {

namespace {

void collect(Database& db, const std::string& sql, const char* table, const char* column, int& checked,
             BalanceReport& report)
{
    Statement q(db, sql);
    while (q.step()) {
        ++checked;
        const Money stored = q.money(2), expected = q.money(3);
        if (stored != expected)
            report.differences.push_back({table, column, q.text(0), Trimmed(q.text(1)), stored, expected});
    }
}

} // namespace

BalanceReport CheckBalances(Database& db)
{
    BalanceReport report;
    const bool hasLoans = db.hasColumn("consume_record", "Rye");
    const bool hasUsuf = db.hasColumn("consume_record", "usuf") && db.hasColumn("fixedsz", "TypeId");

    // Every account, and the accounts that lines name but that no longer
    // exist, from one pass over the ledger.
    {
        Statement q(db, "with l as materialized (select BankId,"
                        " sum(case when substr(recordid,1,3)='XFH' then -Rmoney else Rmoney end) as bal,"
                        " sum(case when substr(recordid,1,3) in ('JRH','HJR') then Rmoney else 0 end) as borrow,"
                        " sum(case when substr(recordid,1,3) in ('JCH','HJC') then Rmoney else 0 end) as loan"
                        " from consume_record group by BankId)"
                        " select a.BankId,a.ShortName,coalesce(a.RMoney,0),coalesce(a.Borrow,0),coalesce(a.Loan,0),"
                        " coalesce(l.bal,0),coalesce(l.borrow,0),coalesce(l.loan,0),1 from BankType a left join l on l.BankId=a.BankId"
                        " union all select l.BankId,'(帐户不存在)',0,0,0,l.bal,l.borrow,l.loan,0 from l"
                        " where not exists (select 1 from BankType a where a.BankId=l.BankId)");
        while (q.step()) {
            const bool exists = q.int64(8) != 0;
            if (exists) ++report.accountsChecked;
            const std::string id = q.text(0), name = Trimmed(q.text(1));
            const char* columns[] = {"RMoney", "Borrow", "Loan"};
            for (int c = 0; c < 3; ++c) {
                const Money stored = q.money(2 + c), expected = q.money(5 + c);
                if (stored != expected) report.differences.push_back({"BankType", columns[c], id, name, stored, expected});
            }
        }
    }

    if (hasLoans) {
        collect(db, "select a.recordid,'借款 '||a.recordid,coalesce(a.Rye,0),a.Rmoney+coalesce(r.je,0)"
                    " from consume_record a left join (select TreeNodeID,sum(Rmoney) as je from consume_record"
                    " where (recordid>='HJC' and recordid<'HJD') or (recordid>='HJR' and recordid<'HJS') group by TreeNodeID) r"
                    " on r.TreeNodeID=a.recordid where (a.recordid>='JCH' and a.recordid<'JCI') or (a.recordid>='JRH' and a.recordid<'JRI')",
                "consume_record", "Rye", report.loansChecked, report);
    }
    if (hasLoans && hasUsuf) {
        collect(db, "select a.recordid,'预付预收 '||a.recordid,coalesce(a.Rye,0),a.Rmoney-coalesce(f.je,0)"
                    " from consume_record a left join (select substr(fixedid,1,3) as kind,TypeId,sum(Rmoney) as je"
                    " from fixedsz where substr(fixedid,1,3) in ('UFH','USH') group by kind,TypeId) f"
                    " on f.TypeId=a.recordid and f.kind=case substr(a.recordid,1,3) when 'XFH' then 'UFH' else 'USH' end"
                    " where substr(a.recordid,1,3) in ('XFH','SRH') and coalesce(a.usuf,0)<>0",
                "consume_record", "Rye", report.prepaymentsChecked, report);
    }
    if (db.hasTable("ZCbudget")) {
        collect(db, "select b.BdgMonth||'/'||b.BdgType||'/'||b.BdgMan,coalesce(t.TreeNodeCaption,'')||' '||coalesce(u.UserName,''),"
                    " coalesce(b.UseJe,0),coalesce(x.je,0) from ZCbudget b"
                    " left join (select cast(substr(Rdate,1,4) as integer)||'年'||cast(substr(Rdate,6,2) as integer)||'月' as m,"
                    " TreeNodeID,Customer,sum(Rmoney) as je from consume_record where substr(recordid,1,3)='XFH'"
                    " group by m,TreeNodeID,Customer) x on x.m=b.BdgMonth and x.TreeNodeID=b.BdgType and x.Customer=b.BdgMan"
                    " left join (select TreeNodeID,min(TreeNodeCaption) as TreeNodeCaption from TreeStruMx group by TreeNodeID) t"
                    " on t.TreeNodeID=b.BdgType left join (select userid,min(UserName) as UserName from UserDoc group by userid) u"
                    " on u.userid=b.BdgMan",
                "ZCbudget", "UseJe", report.budgetRowsChecked, report);
    }
    return report;
}

namespace {

// Two decimals as everywhere, and all four where the amount has them: a
// difference of 0.0001 must not read "相差 0.00".
std::string exactAmount(Money m)
{
    return m.units() % 100 == 0 ? m.format() : m.formatPlain();
}

} // namespace

std::string DescribeDifference(const BalanceDifference& d)
{
    return d.table + "." + d.column + " [" + d.key + "] " + d.label + ": 存储 " + exactAmount(d.stored) + "，流水应为 " +
           exactAmount(d.expected) + "，相差 " + exactAmount(d.stored - d.expected);
}

} // namespace engine
