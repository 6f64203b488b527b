/*
 * Builds and runs the read-only SQL behind the receivables lists, the detail of one document and
 * the command-line loan list. Each list is put together as text. itemConditions supplies the
 * shared filters, and ledgerPart and openItemPart each give one union branch with the same
 * fourteen columns. listSql wraps those branches with the contact join, the overdue filter and the
 * order, and readRows binds the keys and copies each row by column position. QueryReceivables
 * picks the document prefixes for each mode, while LoanDetail and ListLoans build their own
 * statements.
 */
#include "engine/loans/ReceivablesQuery.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

namespace engine {

namespace {

// The conditions every list shares. Open items are those whose remaining
// amount is not 0; the person and the contact match exactly, "%" matching
// everybody.
std::string itemConditions(bool viewAll)
{
    // The Rye<>0 test is left out when viewAll is set. LinkId is trimmed and a null one is read as
    // '', so an item without a contact passes only when the link key is '%'. Both keys are bound
    // parameters and are never pasted into the text.
    return std::string(viewAll ? "" : " and Rye<>0") +
           " and (:person='%' or Customer=:person) and (:link='%' or trim(coalesce(LinkId,''))=:link)";
}

// One document kind of a list: ledger lines of a prefix (loans and
// prepayments) or open items of a prefix. positive: all three amounts as
// positive numbers (the upper lists); otherwise as stored.
std::string ledgerPart(const char* prefix, bool positive, bool prepayments, const std::string& conditions)
{
    // With positive, a loan stored as Rmoney -500 with Rye -200 gives amount 500, payje
    // 500-200=300 and balance 200. Without it, values are taken as stored, so a borrowed 500 with
    // Rye 200 gives the same three numbers, while negative stored values stay negative.
    const std::string amount = positive ? "abs(Rmoney)" : "Rmoney";
    const std::string rest = positive ? "abs(coalesce(Rye,0))" : "coalesce(Rye,0)";
    // The column names and order must match openItemPart and readRows exactly, because the parts
    // are joined by union all and read back by position. Prepayment lines get a blank Paydate and
    // must have a nonzero usuf.
    return "select recordid,recordtype,TypeId," + amount + " as amount," + amount + "-" + rest + " as payje," + rest +
           " as balance,BankId,Rdate," + (prepayments ? "''" : "Paydate") +
           " as Paydate,userid,Customer,TreeNodeID,remark,LinkId from consume_record where " +
           PrefixRangeCondition("recordid", prefix) + (prepayments ? " and coalesce(usuf,0)<>0" : "") + conditions;
}

// Open items carry no account of their own.
std::string openItemPart(const char* prefix, const std::string& conditions)
{
    // Amounts are always taken by size, whichever list the open item lands in. LastDate and
    // NextDate fill the Rdate and Paydate slots, so open items sort and filter by date together
    // with the ledger lines.
    return "select fixedid as recordid,fixedtype as recordtype,'' as TypeId,abs(Rmoney) as amount,"
           "abs(Rmoney)-abs(coalesce(Rye,0)) as payje,abs(coalesce(Rye,0)) as balance,'' as BankId,LastDate as Rdate,"
           "NextDate as Paydate,userid,Customer,TreeNodeID,remark,LinkId from fixedsz where " +
           PrefixRangeCondition("fixedid", prefix) + conditions;
}

// Wraps the union in a subquery so that the contact name, the overdue filter and the order apply
// to every part alike. The left join keeps rows that have no matching contact.
std::string listSql(const std::string& parts, bool overdue)
{
    std::string sql = "select x.recordid,x.recordtype,x.TypeId,x.amount,x.payje,x.balance,x.BankId,x.Rdate,x.Paydate,"
                      "x.userid,x.Customer,x.TreeNodeID,x.remark,y.Linkman from (" +
                      parts + ") x left join AddressList y on x.LinkId=y.Linkid";
    // A blank planned day is no day at all, so it is never overdue.
    if (overdue) sql += " where trim(coalesce(x.Paydate,''))<>'' and x.Paydate<:today";
    // Dates compare as text, which orders correctly only for zero-padded yyyy-mm-dd values. Rows
    // with the same Rdate fall back to recordid, so the order is stable.
    return sql + " order by x.Rdate,x.recordid";
}

// Binds :today only for an overdue list, because only then does listSql put that placeholder into
// the statement. Columns are read by position 0 to 13 in the order listSql selects them, and text
// fields are trimmed.
std::vector<ReceivableRow> readRows(Database& db, const std::string& sql, const std::string& person,
                                    const std::string& link, bool overdue, const std::string& today)
{
    Statement q = db.prepare(sql);
    q.bind(":person", person).bind(":link", link);
    if (overdue) q.bind(":today", today);
    std::vector<ReceivableRow> rows;
    while (q.step()) {
        ReceivableRow r;
        r.recordid = Trimmed(q.view(0));
        r.recordtype = Trimmed(q.view(1));
        r.TypeId = Trimmed(q.view(2));
        r.amount = q.money(3);
        r.Payje = q.money(4);
        r.balance = q.money(5);
        r.BankId = Trimmed(q.view(6));
        r.Rdate = Trimmed(q.view(7));
        r.Paydate = Trimmed(q.view(8));
        r.userid = Trimmed(q.view(9));
        r.Customer = Trimmed(q.view(10));
        r.TreeNodeID = Trimmed(q.view(11));
        r.remark = Trimmed(q.view(12));
        r.Linkman = Trimmed(q.view(13));
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace

ReceivablesMode ReceivablesModeFromHint(std::string_view hint)
{
    // The hint is trimmed first, so " usuf " also selects prepayments. The comparison is
    // case-sensitive.
    return Trimmed(hint) == "usuf" ? ReceivablesMode::Prepayments : ReceivablesMode::LoansAndItems;
}

const char* ReceivablesCaption(ReceivablesMode mode)
{
    return mode == ReceivablesMode::Prepayments ? "预收预付查询" : "应收应付查询";
}

ReceivablesLists QueryReceivables(Database& db, const ReceivablesFilter& filter, const LoggedInUser& user)
{
    // The person rule is the engine's: a user without advanced rights sees
    // his own items whatever the window asks for.
    const std::string person = user.IsAdmin ? Trimmed(filter.personKey) : user.UserId;
    // An empty or blank contact key becomes AllKey, so no contact filter applies.
    const std::string link = Trimmed(filter.linkKey).empty() ? std::string(AllKey) : Trimmed(filter.linkKey);
    const bool loans = filter.mode == ReceivablesMode::LoansAndItems;
    // The overdue filter applies only in the loans mode, and overdueOnly is ignored for
    // prepayments, whose rows carry a blank Paydate anyway.
    const bool overdue = loans && filter.overdueOnly;
    // Resolved once, so both lists compare against the same day.
    const std::string today = filter.today.empty() ? CurrentDateText() : filter.today;
    const std::string conditions = itemConditions(filter.viewAll);

    ReceivablesLists lists;
    if (loans) {
        // Upper list: JCH ledger lines by size plus YSH open items. Lower list: JRH lines as
        // stored plus YFH open items, which openItemPart always shows by size.
        lists.upper = readRows(db,
                               listSql(ledgerPart("JCH", true, false, conditions) + " union all " + openItemPart("YSH", conditions),
                                       overdue),
                               person, link, overdue, today);
        lists.lower = readRows(db,
                               listSql(ledgerPart("JRH", false, false, conditions) + " union all " + openItemPart("YFH", conditions),
                                       overdue),
                               person, link, overdue, today);
    } else {
        // Prepayment lists never take the overdue filter, so false goes both to listSql and to
        // readRows.
        lists.upper = readRows(db, listSql(ledgerPart("SRH", true, true, conditions), false), person, link, false, today);
        lists.lower = readRows(db, listSql(ledgerPart("XFH", false, true, conditions), false), person, link, false, today);
    }
    return lists;
}

std::vector<NamedId> LoadReceivablesPeople(Database& db, const LoggedInUser& user)
{
    // Administrators get the shared query people list. Anyone else gets only UserDoc rows with
    // their own userid, which is an empty list if that id has no row.
    if (user.IsAdmin) return LoadQueryPeople(db);
    std::vector<NamedId> people;
    Statement q = db.prepare("select userid,UserName from UserDoc where userid=:id order by userid");
    q.bind(":id", user.UserId);
    while (q.step()) people.push_back({Trimmed(q.view(0)), Trimmed(q.view(1))});
    return people;
}

// ---------------------------------------------------------------- detail

Money LoanDetailRows::total() const
{
    // Documents are listed positive and every offset negative, so the sum is what remains: a loan
    // of 1000 repaid by 300 and 200 totals 1000-300-200=500.
    Money sum;
    for (const auto& l : lines) sum += l.Rmoney;
    return sum;
}

LoanDetailRows LoanDetail(Database& db, const std::string& recordId)
{
    const std::string id = Trimmed(recordId);
    // substr does not throw on a short id. An id of two characters yields itself as the prefix,
    // which matches no branch.
    const std::string prefix = id.substr(0, 3);
    // Each statement lists the document first (part 0), then what was booked
    // against it (part 1).
    static const char* const kNames = " left join BankType b on a.BankId=b.BankId left join UserDoc c on a.Customer=c.userid";
    // kNames adds the account short name and the user name through left joins, so lines without a
    // matching bank or user still appear, with null in those columns.
    std::string sql;
    LoanDetailRows result;
    if (prefix == "JCH" || prefix == "JRH") {
        result.hasPaydate = true;
        // The loan amount is abs and each repayment -abs, so the sign stored in the ledger does
        // not matter. Repayments are found by a TreeNodeID equal to the loan number, and their
        // label is chosen from that number's prefix.
        sql = std::string("select a.recordid,case when substr(a.recordid,1,3)='JCH' then '借出单' else '借入单' end,"
                          "a.recordtype,abs(a.Rmoney),b.ShortName,a.Rdate,a.Paydate,c.UserName,a.remark,0 as part"
                          " from consume_record a") + kNames + " where a.recordid=:id"
              " union all select a.recordid,case when substr(a.TreeNodeID,1,3)='JCH' then '借出还款' else '借入还款' end,"
              "a.recordtype,-abs(a.Rmoney),b.ShortName,a.Rdate,a.Paydate,c.UserName,a.remark,1 from consume_record a" +
              kNames + " where a.TreeNodeID=:id";
    } else if (prefix == "YSH" || prefix == "YFH") {
        result.hasPaydate = true;
        // The open item keeps Rmoney as stored, and the day-sheet lines whose TypeId names the
        // item are negated. The item has no account, so its account column is ''.
        sql = std::string("select a.fixedid as recordid,case when substr(a.fixedid,1,3)='YSH' then '应收款' else '应付款' end,"
                          "a.fixedtype,a.Rmoney,'',a.LastDate as Rdate,a.NextDate,c.UserName,a.remark,0 as part"
                          " from fixedsz a left join UserDoc c on a.Customer=c.userid where a.fixedid=:id"
                          " union all select a.recordid,case when substr(a.TypeId,1,3)='YSH' then '收应收款' else '付应付款' end,"
                          "a.recordtype,-a.Rmoney,b.ShortName,a.Rdate,a.Paydate,c.UserName,a.remark,1 from consume_record a") +
              kNames + " where a.TypeId=:id";
    } else if (prefix == "SRH" || prefix == "XFH") {
        // hasPaydate stays false here, since both parts select '' for the paydate column. Offsets
        // are fixedsz rows whose TypeId names the prepayment, labelled by whether their own
        // fixedid starts with USH.
        sql = std::string("select a.recordid,case when substr(a.recordid,1,3)='SRH' then '预收账款' else '预付账款' end,"
                          "a.recordtype,a.Rmoney,b.ShortName,a.Rdate,'',c.UserName,a.remark,0 as part from consume_record a") +
              kNames +
              " where a.recordid=:id"
              " union all select a.fixedid,case when substr(a.fixedid,1,3)='USH' then '抵预收款' else '抵预付款' end,"
              "a.fixedtype,-a.Rmoney,'',a.LastDate,'',c.UserName,a.remark,1"
              " from fixedsz a left join UserDoc c on a.Customer=c.userid where a.TypeId=:id";
    } else {
        // Unknown prefixes return no lines and hasPaydate false, without touching the database.
        return result;
    }
    // The part column sorts the document before its offsets, then the offsets by date and number.
    // Part itself is never read back.
    Statement q = db.prepare(sql + " order by part,Rdate,recordid");
    q.bind(":id", id);
    while (q.step()) {
        LoanDetailLine l;
        l.recordid = Trimmed(q.view(0));
        // The label is not trimmed, unlike the other text columns.
        l.djtype = q.text(1);
        l.recordtype = Trimmed(q.view(2));
        l.Rmoney = q.money(3);
        l.BankId = Trimmed(q.view(4));
        l.Rdate = Trimmed(q.view(5));
        l.paydate = Trimmed(q.view(6));
        l.username = Trimmed(q.view(7));
        l.remark = Trimmed(q.view(8));
        result.lines.push_back(std::move(l));
    }
    return result;
}

// ---------------------------------------------------- command-line list

std::vector<LoanListRow> ListLoans(Database& db, const LoanListFilter& filter)
{
    const std::string name = Trimmed(filter.personName);
    if (!name.empty()) {
        // A nonblank name must match at least one UserDoc row by trimmed UserName, or Error is
        // thrown before any loan is read. A count that cannot be stepped also counts as unknown.
        Statement known = db.prepare("select count(*) from UserDoc where trim(UserName)=:name");
        known.bind(":name", name);
        if (!known.step() || known.int64(0) == 0) throw Error("没有名为“" + name + "”的人员。");
    }
    std::string sql = "select a.recordid,a.Rdate,a.Paydate,c.UserName,b.ShortName,abs(a.Rmoney),"
                      "abs(a.Rmoney)-abs(coalesce(a.Rye,0)),abs(coalesce(a.Rye,0)),a.remark"
                      " from consume_record a left join BankType b on a.BankId=b.BankId"
                      " left join UserDoc c on a.Customer=c.userid where (" +
                      PrefixRangeCondition("a.recordid", "JCH") + " or " + PrefixRangeCondition("a.recordid", "JRH") + ")";
    // Without all, only loans whose Rye is not 0 are listed.
    if (!filter.all) sql += " and a.Rye<>0";
    // A name shared by several users selects the loans of each of them.
    if (!name.empty()) sql += " and a.Customer in (select userid from UserDoc where trim(UserName)=:name)";
    if (filter.overdueOnly) sql += " and trim(coalesce(a.Paydate,''))<>'' and a.Paydate<:today";
    Statement q = db.prepare(sql + " order by a.Rdate,a.recordid");
    // Each parameter is bound only when its clause was appended, since otherwise its placeholder
    // is absent from the statement.
    if (!name.empty()) q.bind(":name", name);
    if (filter.overdueOnly) q.bind(":today", filter.today.empty() ? CurrentDateText() : filter.today);
    std::vector<LoanListRow> rows;
    while (q.step()) {
        LoanListRow r;
        r.recordid = Trimmed(q.view(0));
        // rfind from position 0 tests whether the number starts with JCH. Every other row here is
        // a JRH line, given the prefix condition in the query.
        r.kind = r.recordid.rfind("JCH", 0) == 0 ? "借出" : "借入";
        r.Rdate = Trimmed(q.view(1));
        r.Paydate = Trimmed(q.view(2));
        r.person = Trimmed(q.view(3));
        r.account = Trimmed(q.view(4));
        r.amount = q.money(5);
        r.repaid = q.money(6);
        r.remaining = q.money(7);
        r.remark = Trimmed(q.view(8));
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace engine
