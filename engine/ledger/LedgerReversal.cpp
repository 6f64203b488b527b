#include "engine/ledger/LedgerReversal.h"

#include "engine/Error.h"
#include "engine/store/Database.h"

#include <set>

namespace engine {

namespace {

class Remover {
public:
    Remover(Database& db, const LineSelection& lines)
        : m_db(db), m_lines(lines), m_from(" from consume_record where (" + lines.where + ")")
    {
        // Which kinds of lines are selected, and which further effects the day
        // sheets' lines carry: a day of plain lines (the usual day) skips the
        // statements that would find nothing to undo.
        Statement q = db.cached("select substr(recordid,1,3),"
                                "count(case when trim(coalesce(TypeId,''))<>'' then 1 end),"
                                "count(case when coalesce(usuf,0)<>0 then 1 end),"
                                "count(case when coalesce(usuf,0)=0 and trim(coalesce(TypeId,''))=''"
                                " and trim(coalesce(Stockid,''))<>'' then 1 end)" +
                                m_from + " group by substr(recordid,1,3)");
        lines.bind(q);
        while (q.step()) {
            const std::string kind = q.text(0);
            m_kinds.insert(kind);
            if (kind == "XFH" || kind == "SRH") {
                Effects& e = m_effects[kind == "XFH" ? 0 : 1];
                e.settles = q.int64(1) > 0;
                e.prepays = q.int64(2) > 0;
                e.movesStock = q.int64(3) > 0;
            }
        }
    }

    bool empty() const { return m_kinds.empty(); }
    bool has(const char* kind) const { return m_kinds.count(kind) > 0; }

    // The selected lines of one kind (a fixed prefix, never a person's text).
    std::string of(const char* kind) const { return m_from + " and substr(recordid,1,3)='" + kind + "'"; }
    std::string ofEither(const char* a, const char* b) const
    {
        return m_from + " and substr(recordid,1,3) in ('" + a + "','" + b + "')";
    }

    void run(const std::string& sql)
    {
        Statement st = m_db.cached(sql);
        m_lines.bind(st);
        st.exec();
    }

    void accounts()
    {
        const bool borrow = has("JRH") || has("HJR");
        const bool loan = has("JCH") || has("HJC");
        std::string set = "RMoney=coalesce(BankType.RMoney,0)-t.bal";
        if (borrow) set += ",Borrow=coalesce(BankType.Borrow,0)-t.borrowed";
        if (loan) set += ",Loan=coalesce(BankType.Loan,0)-t.lent";
        run("update BankType set " + set +
            " from (select BankId,sum(case when substr(recordid,1,3)='XFH' then -Rmoney else Rmoney end) as bal,"
            "sum(case when substr(recordid,1,3) in ('JRH','HJR') then Rmoney else 0 end) as borrowed,"
            "sum(case when substr(recordid,1,3) in ('JCH','HJC') then Rmoney else 0 end) as lent" +
            m_from + " group by BankId) t where BankType.BankId=t.BankId");
    }

    // Expense (XFH) or income (SRH) lines of the day sheets.
    void daySheetLines(bool expense)
    {
        const std::string lines = of(expense ? "XFH" : "SRH");
        const Effects& effects = m_effects[expense ? 0 : 1];
        // Open items the lines settled get their amounts back, and so does
        // what the contact was owed (payable) or owed us (receivable).
        if (effects.settles) {
            run("update fixedsz set Rye=coalesce(Rye,0)+t.je from (select TypeId,sum(Rmoney) as je" + lines +
                " and trim(coalesce(TypeId,''))<>'' group by TypeId) t where fixedsz.fixedid=t.TypeId");
            const std::string owed = expense ? "yfye" : "ysye";
            run("update AddressList set " + owed + "=coalesce(" + owed + ",0)+t.je from (select Linkid,sum(Rmoney) as je" +
                lines + " and trim(coalesce(TypeId,''))<>'' group by Linkid) t where AddressList.Linkid=t.Linkid");
        }
        // Prepayments made or received.
        if (effects.prepays) {
            const std::string prepaid = expense ? "ufye" : "usye";
            run("update AddressList set " + prepaid + "=coalesce(" + prepaid + ",0)-t.je from (select Linkid,sum(Rmoney) as je" +
                lines + " and coalesce(usuf,0)<>0 group by Linkid) t where AddressList.Linkid=t.Linkid");
        }
        if (effects.movesStock)
            stock(expense,
                  lines + " and coalesce(usuf,0)=0 and trim(coalesce(TypeId,''))='' and trim(coalesce(Stockid,''))<>''");
        // Used budget, per month of the lines' dates.
        if (expense)
            run("update ZCbudget set UseJe=coalesce(UseJe,0)-t.je from (select TreeNodeID,Customer,"
                "cast(substr(Rdate,1,4) as integer)||'年'||cast(substr(Rdate,6,2) as integer)||'月' as month,"
                "sum(Rmoney) as je" + lines + " group by TreeNodeID,Customer,month) t"
                " where ZCbudget.BdgType=t.TreeNodeID and ZCbudget.BdgMan=t.Customer and ZCbudget.BdgMonth=t.month");
    }

    void stock(bool expense, const std::string& lines)
    {
        if (expense) {
            Statement zero = m_db.cached("select count(*) from Stockpile where coalesce(mlv,0)=100 and Stockid in (select Stockid" +
                                     lines + ")");
            m_lines.bind(zero);
            zero.step();
            if (zero.int64(0) > 0) throw Error("库存商品的毛利率为100%，计算库存金额时除数为零");
            run("update Stockpile set cbje=coalesce(cbje,0)-t.je,"
                "kcje=coalesce(kcje,0)-cast(round(t.je*100.0/(100-coalesce(Stockpile.mlv,0))) as integer)"
                " from (select Stockid,sum(Rmoney) as je" + lines + " group by Stockid) t where Stockpile.Stockid=t.Stockid");
        } else {
            run("update Stockpile set cbje=coalesce(cbje,0)"
                "+cast(round(t.je*(100-coalesce(Stockpile.mlv,0))/100.0) as integer),kcje=coalesce(kcje,0)+t.je"
                " from (select Stockid,sum(Rmoney) as je" + lines + " group by Stockid) t where Stockpile.Stockid=t.Stockid");
        }
    }

    // Loans (JRH, JCH) and their repayments (HJR, HJC).
    void loans()
    {
        // A borrowing (+a) and its repayments (-a) moved the payable by their
        // stored amounts; a lending (-a) and its collections (+a) moved the
        // receivable by minus theirs.
        if (has("JRH") || has("HJR"))
            run("update AddressList set yfye=coalesce(yfye,0)-t.je from (select Linkid,sum(Rmoney) as je" +
                ofEither("JRH", "HJR") + " group by Linkid) t where AddressList.Linkid=t.Linkid");
        if (has("JCH") || has("HJC"))
            run("update AddressList set ysye=coalesce(ysye,0)+t.je from (select Linkid,sum(Rmoney) as je" +
                ofEither("JCH", "HJC") + " group by Linkid) t where AddressList.Linkid=t.Linkid");
        // A repayment had moved its loan's remainder by its own amount.
        if (has("HJR") || has("HJC"))
            run("update consume_record set Rye=coalesce(Rye,0)-t.je from (select TreeNodeID,sum(Rmoney) as je" +
                ofEither("HJR", "HJC") + " group by TreeNodeID) t where consume_record.recordid=t.TreeNodeID");
    }

    int remove()
    {
        if (has("XFH") || has("SRH"))
            run("delete from Stock_record where RecordId in (select recordid" + m_from + ")");
        Statement del = m_db.cached("delete" + m_from);
        m_lines.bind(del);
        return del.exec();
    }

private:
    Database& m_db;
    const LineSelection& m_lines;
    std::string m_from;
    std::set<std::string> m_kinds;
    // Per day-sheet kind (expense, income): whether any selected line settled an
    // open item, made a prepayment or moved stock.
    struct Effects {
        bool settles = false;
        bool prepays = false;
        bool movesStock = false;
    };
    Effects m_effects[2];
};

} // namespace

int RemoveLedgerLines(Database& db, const LineSelection& lines)
{
    Remover r(db, lines);
    if (r.empty()) return 0;
    r.accounts();
    if (r.has("XFH")) r.daySheetLines(true);
    if (r.has("SRH")) r.daySheetLines(false);
    r.loans();
    return r.remove();
}

} // namespace engine
