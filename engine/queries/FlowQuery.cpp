/*
 * Runs the income and expense flow query and packs its rows into a compact FlowResult.
 * RunFlowQuery builds one SQL statement from the filter, binds every key, and hands the statement
 * to FlowReader. FlowReader signs each amount, keeps the running balance and the borrowed and lent
 * totals, and stores the row texts once each in a shared text store. The row order of the
 * statement decides every balance. For a whole-account flow, CheckFlowBalance compares the
 * result's totals with the account's stored figures, and CorrectAccountBalance writes them back.
 */
#include "engine/queries/FlowQuery.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <cstdio>

namespace engine {

namespace {

// Indexed by int(FlowKind), so the order must match the enum, with Other last at index 8;
// FlowKindOfRecord scans only the first FlowToggleCount entries, so Other's empty prefix is never
// matched.
constexpr FlowKindInfo kKinds[] = {
    {"SRH", "收入", " 收  入 ", 220, 220, 240}, {"XFH", "支出", " 支  出 ", 240, 220, 230},
    {"BCK", "转帐", "银行转账", 240, 230, 220}, {"BTZ", "调帐", "余额调整", 230, 240, 220},
    {"JCH", "借出", " 借 出 ", 240, 230, 220},  {"HJC", "还入", " 还 入 ", 220, 240, 230},
    {"JRH", "借入", " 借 入 ", 220, 230, 240},  {"HJR", "还出", " 还 出 ", 230, 220, 240},
    {"", "其他", "", -1, -1, -1},
};

// Indexed from Sunday as 0, the order weekdayText's arithmetic relies on.
const char* const kWeekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(int y, int m, int d)
{
    // Counts years from March, so a leap day falls at the end of its year; January and February
    // belong to the previous year. For 1970-01-01 this gives y=1969, era=4, yoe=369, doy=306,
    // doe=135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1st: month m maps to 0..11 with March as 0, and the
    // (153*x+2)/5 term gives that month's first day.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // m must be 1..12 because it indexes the table directly; monthBounds checks the range before
    // calling.
    return m == 2 && leap ? 29 : days[m - 1];
}

// "yyyy-mm-dd" as yyyymmdd; 0 when the text is not such a date.
std::int32_t packDate(std::string_view t)
{
    // Only the first ten characters are read, so a text with a time or anything else after the
    // date still packs; "2009-03-15" gives 20090315.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return 0;
    std::int32_t v = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (t[i] < '0' || t[i] > '9') return 0;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// "yyyy年mm月" as its first and last day.
std::pair<std::string, std::string> monthBounds(const std::string& month)
{
    int y = 0, m = 0;
    char rest[8] = {};
    // A trailing non-blank text after 月 is matched by %7s and makes the count 3, so it is refused.
    // "2009年2月" passes and gives 2009-02-01 and 2009-02-28.
    if (std::sscanf(month.c_str(), "%4d年%2d月%7s", &y, &m, rest) != 2 || y < 1 || m < 1 || m > 12)
        throw Error("月份“" + month + "”不是“yyyy年mm月”的形式。");
    char first[32], last[32];
    std::snprintf(first, sizeof first, "%04d-%02d-01", y, m);
    std::snprintf(last, sizeof last, "%04d-%02d-%02d", y, m, daysInMonth(y, m));
    return {first, last};
}

std::string kindList(const std::vector<FlowKind>& kinds, const char* name, std::vector<std::string>& params)
{
    std::string list;
    for (FlowKind k : kinds) {
        // Numbered by params.size(), so the hidden list (:h0, :h1, ...) and a later only-kinds
        // list (:k2, ...) share one counter. The binding loop in RunFlowQuery relies on the hidden
        // names coming first.
        const std::string p = ":" + std::string(name) + std::to_string(params.size());
        list += (list.empty() ? "" : ",") + p;
        params.push_back(kKinds[static_cast<int>(k)].prefix);
    }
    return list;
}

} // namespace

const FlowKindInfo& FlowKindData(FlowKind kind) { return kKinds[static_cast<int>(kind)]; }

FlowKind FlowKindOfRecord(std::string_view recordId)
{
    // Record ids shorter than three characters, or with an unknown prefix, count as Other.
    if (recordId.size() >= 3)
        for (int k = 0; k < FlowToggleCount; ++k)
            if (recordId.compare(0, 3, kKinds[k].prefix) == 0) return static_cast<FlowKind>(k);
    return FlowKind::Other;
}

std::array<FlowKind, FlowToggleCount> FlowLegendKinds()
{
    std::array<FlowKind, FlowToggleCount> out{};
    for (int k = 0; k < FlowToggleCount; ++k) out[k] = static_cast<FlowKind>(k);
    return out;
}

bool FlowFilter::anyHidden() const
{
    for (bool h : hidden)
        if (h) return true;
    return false;
}

std::string FlowResult::dateText(std::size_t i) const
{
    const std::int32_t d = m_rows[i].date;
    // A stored date that packDate could not read was kept as 0 and shows as an empty text.
    if (d == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

const char* FlowResult::weekdayText(std::size_t i) const
{
    const std::int32_t d = m_rows[i].date;
    if (d == 0) return "";
    const long days = daysFromCivil(d / 10000, d / 100 % 100, d % 100);
    // 1970-01-01 was a Thursday.
    return kWeekdays[((days % 7) + 7 + 4) % 7];
}

// Reads the rows of the flow statement into a FlowResult, summing as it goes.
class FlowReader {
public:
    // Puts a NUL at offset 0, so reference 0 always reads as the empty text; append returns 0 for
    // empty texts without storing anything.
    explicit FlowReader(FlowResult& out) : m_out(out) { m_out.m_texts.push_back('\0'); }

    void read(Statement& q)
    {
        Money balance;
        while (q.step()) {
            FlowRow r;
            const std::string_view id = q.view(0);
            r.kind = FlowKindOfRecord(id);
            Money amount = q.money(4);
            // Only expenses are negated; every other kind adds its Rmoney as stored, so lending
            // and repayment lines carry their stored sign.
            if (r.kind == FlowKind::Expense) amount = -amount;
            balance += amount;
            r.amount = amount.units();
            r.balance = balance.units();
            // The borrowed and lent totals take the signed amount, so a repayment offsets its loan
            // when the stored signs are opposite.
            if (r.kind == FlowKind::BorrowedIn || r.kind == FlowKind::RepaidOut) m_out.m_borrowed += amount;
            if (r.kind == FlowKind::LentOut || r.kind == FlowKind::RepaidIn) m_out.m_lent += amount;
            r.date = packDate(q.view(2));
            // Record ids are unique, so they are appended directly rather than interned.
            r.recordId = append(id);
            r.typeId = intern(6, q.view(1));
            r.recordType = intern(0, q.view(3));
            r.account = intern(1, q.view(5));
            r.remark = intern(2, q.view(6));
            r.person = intern(3, q.view(7));
            r.bankId = intern(4, q.view(8));
            r.linkman = intern(5, q.view(9));
            r.piaohao = intern(7, q.view(10));
            m_out.m_rows.push_back(r);
        }
    }

private:
    std::uint32_t append(std::string_view t)
    {
        if (t.empty()) return 0;
        // Offsets, not pointers, are handed out, because m_texts reallocates as it grows.
        const auto at = static_cast<std::uint32_t>(m_out.m_texts.size());
        m_out.m_texts.append(t);
        m_out.m_texts.push_back('\0');
        return at;
    }
    // Texts that repeat are stored once; consecutive rows mostly repeat the
    // previous row's, which is checked first.
    std::uint32_t intern(int column, std::string_view t)
    {
        Column& c = m_columns[column];
        if (c.lastRef != kNone && c.last == t) return c.lastRef;
        std::uint32_t ref;
        // m_seen is shared by all columns, so one text that appears in several columns is still
        // stored once.
        auto it = m_seen.find(t);
        if (it != m_seen.end()) {
            ref = it->second;
        } else {
            ref = append(t);
            m_seen.emplace(std::string(t), ref);
        }
        c.last.assign(t);
        c.lastRef = ref;
        return ref;
    }

    static constexpr std::uint32_t kNone = 0xffffffffu;
    struct Column {
        std::string last;
        std::uint32_t lastRef = kNone;
    };
    FlowResult& m_out;
    Column m_columns[8];
    // Looked up by string_view, without making a string per row.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
    };
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> m_seen;
};

FlowResult RunFlowQuery(Database& db, const FlowFilter& filter, const LoggedInUser& user)
{
    const std::string person = EffectivePersonKey(user, filter.personKey);
    std::string sql =
        "select a.RecordId,a.TypeId,a.Rdate,a.RecordType,a.Rmoney,c.ShortName,a.Remark,b.UserName,a.BankId,y.Linkman,"
        "a.piaohao from consume_record a join UserDoc b on a.Customer=b.userid join BankType c on a.BankId=c.BankId"
        " left join AddressList y on a.Linkid=y.Linkid where 1=1";
    // Uses the effective key, so a restricted user's own id always adds this condition even when
    // the caller passed "%".
    if (person != AllKey) sql += filter.tie == PersonTie::LinePerson ? " and a.Customer=:person" : " and c.Owner=:person";
    // An empty account key means every account, just like "%".
    if (filter.accountKey != AllKey && !filter.accountKey.empty()) sql += " and a.BankId=:bank";
    std::vector<std::string> kindParams;
    std::vector<FlowKind> hidden;
    for (int k = 0; k < FlowToggleCount; ++k)
        if (filter.hidden[k]) hidden.push_back(static_cast<FlowKind>(k));
    // Hidden kinds and onlyKinds may both apply; a kind listed in both is excluded.
    if (!hidden.empty()) sql += " and substr(a.RecordId,1,3) not in (" + kindList(hidden, "h", kindParams) + ")";
    if (!filter.onlyKinds.empty())
        sql += " and substr(a.RecordId,1,3) in (" + kindList(filter.onlyKinds, "k", kindParams) + ")";
    std::pair<std::string, std::string> month;
    if (!filter.month.empty()) {
        month = monthBounds(filter.month);
        sql += " and a.Rdate>=:mfrom and a.Rdate<=:mto";
    }
    const bool period = !filter.from.empty() || !filter.to.empty();
    if (period) {
        for (const std::string* d : {&filter.from, &filter.to})
            if (!d->empty() && !IsValidDateText(*d)) throw Error("日期“" + *d + "”不是“yyyy-mm-dd”的形式。");
        sql += " and a.Rdate>=:from and a.Rdate<=:to";
    }
    // The running balance depends on this order: by date, then by sn within a day.
    sql += " order by a.Rdate,a.sn";

    Statement q = db.prepare(sql);
    if (person != AllKey) q.bind(":person", person);
    if (filter.accountKey != AllKey && !filter.accountKey.empty()) q.bind(":bank", filter.accountKey);
    for (std::size_t i = 0; i < kindParams.size(); ++i) {
        // Correct only because kindList numbered the hidden names first, as 0..hidden.size()-1.
        const char* name = i < hidden.size() ? ":h" : ":k";
        q.bind(name + std::to_string(i), kindParams[i]);
    }
    if (!filter.month.empty()) q.bind(":mfrom", month.first).bind(":mto", month.second);
    // A missing bound is replaced by a text that sorts before or after any "yyyy-mm-dd", leaving
    // that side open.
    if (period) q.bind(":from", filter.from.empty() ? "0000-00-00" : filter.from).bind(":to", filter.to.empty() ? "9999-99-99" : filter.to);

    FlowResult result;
    FlowReader(result).read(q);
    return result;
}

bool FlowBalanceCheck::differs() const
{
    // Compares cents only, so sub-cent residue from summing does not count as a difference.
    auto differ = [](Money a, Money b) { return a.roundTo(2) != b.roundTo(2); };
    return differ(flowBalance, storedBalance) || differ(flowBorrowed, storedBorrowed) || differ(flowLent, storedLent);
}

bool FlowIsWholeAccount(const FlowFilter& filter, const LoggedInUser& user)
{
    // A restricted user's effective key is his own id, never "%", so his flow is never treated as
    // a whole account.
    return !filter.accountKey.empty() && filter.accountKey != AllKey && EffectivePersonKey(user, filter.personKey) == AllKey &&
           filter.onlyKinds.empty() && !filter.anyHidden() && filter.from.empty() && filter.to.empty() &&
           filter.month.empty();
}

std::optional<FlowBalanceCheck> CheckFlowBalance(Database& db, const FlowFilter& filter, const LoggedInUser& user,
                                                 const FlowResult& flow)
{
    if (!FlowIsWholeAccount(filter, user)) return std::nullopt;
    Statement q = db.prepare("select RMoney,Borrow,Loan from BankType where BankId=:bank");
    q.bind(":bank", filter.accountKey);
    // An account deleted since the flow was read gives no check.
    if (!q.step()) return std::nullopt;
    FlowBalanceCheck c;
    c.bankId = filter.accountKey;
    c.flowBalance = flow.endBalance();
    c.storedBalance = q.money(0);
    c.flowBorrowed = flow.borrowed();
    c.storedBorrowed = q.money(1);
    c.flowLent = flow.lent();
    c.storedLent = q.money(2);
    return c;
}

std::string FlowBalanceQuestion(const FlowBalanceCheck& c)
{
    return "当前帐户流水与帐户余额发生不一致。是否要将该帐户余额调整正确？\n流水金额为 " + c.flowBalance.format() +
           "    结存金额为 " + c.storedBalance.format() + "\n流水借入为 " + c.flowBorrowed.format() + "    结存借入为 " +
           c.storedBorrowed.format() + "\n流水借出为 " + c.flowLent.format() + "    结存借出为 " + c.storedLent.format();
}

void CorrectAccountBalance(Database& db, const FlowBalanceCheck& c)
{
    Transaction t(db);
    Statement q = db.prepare("update BankType set RMoney=:money,Borrow=:borrow,Loan=:loan where BankId=:bank");
    q.bind(":money", c.flowBalance).bind(":borrow", c.flowBorrowed).bind(":loan", c.flowLent).bind(":bank", c.bankId);
    // No row updated means the account vanished after the check; the error is thrown before commit
    // is reached.
    if (q.exec() == 0) throw Error("帐户已不存在，余额没有调整。");
    t.commit();
}

} // namespace engine
