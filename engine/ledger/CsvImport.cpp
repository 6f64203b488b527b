/*
 * Imports expense or income day-sheet lines from CSV text and posts them as one day sheet per
 * date. ImportDaySheetsCsv first checks the raw bytes with checkCsvText, splits them with ParseCsv
 * and requires the exact header. It then resolves each row's category, account and person against
 * the database, collecting every row's problems before anything is written. Valid lines are
 * grouped by date and posted inside one transaction, each day's sheet passing CheckBudget first. A
 * budget block or any earlier problem leaves the database untouched.
 */
#include "engine/ledger/CsvImport.h"

#include "engine/Error.h"
#include "engine/store/TextRules.h"
#include "engine/Edition.h"
#include "engine/store/Database.h"

#include <algorithm>
#include <map>
#include <optional>

namespace engine {

// The first record matches this only after each of its fields is trimmed and the joined text
// lowercased, so " Date , Category ,..." passes, but the column order and count must be exactly
// these.
const char* const CsvHeader = "date,category,amount,account,person,remark";

// Splits CSV into records whose lineNumber is the physical line where the record starts. A field
// is quoted only when a quote is its first character; inside quotes a doubled quote gives one
// quote, and commas and line ends are kept. Throws Error if a quote never closes.
std::vector<CsvRecord> ParseCsv(std::string_view text)
{
    // Drops a UTF-8 byte order mark so the first header field still compares equal to "date".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRecord> records;
    CsvRecord current;
    std::string field;
    bool inQuotes = false, fieldStarted = false, recordStarted = false;
    int line = 1, quoteLine = 0;
    current.lineNumber = 1;

    auto endField = [&] {
        current.fields.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
    };
    // Only a line on which some character other than a line end was seen becomes a record, so a
    // bare empty line yields nothing.
    auto endRecord = [&] {
        if (recordStarted) {
            endField();
            records.push_back(std::move(current));
        }
        current = CsvRecord{};
        recordStarted = false;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                // After the closing quote, any further characters up to the comma are appended
                // unquoted, e.g. "ab"c gives abc.
                if (i + 1 < text.size() && text[i + 1] == '"') { field += '"'; ++i; }
                else inQuotes = false;
            } else {
                // Line ends inside a quoted field still advance the count, so the next record gets
                // its true line number.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // CR LF counts as one line end: the CR is skipped and the LF ends the record. A lone CR
        // also ends one.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            endRecord();
            ++line;
            current.lineNumber = line;
            continue;
        }
        if (!recordStarted) { recordStarted = true; current.lineNumber = line; }
        if (c == ',') { endField(); continue; }
        // Any other quote is literal, e.g. ab"c stays ab"c.
        if (c == '"' && !fieldStarted && IsBlank(field)) {
            field.clear();
            inQuotes = true;
            fieldStarted = true;
            quoteLine = line;
            continue;
        }
        fieldStarted = true;
        field += c;
    }
    // The message names the line where the unclosed quote opened, not the end of the file.
    if (inQuotes) throw Error("第" + std::to_string(quoteLine) + "行：引号没有结束");
    endRecord();
    // A record of one empty field is an empty line.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const CsvRecord& r) { return r.fields.size() == 1 && IsBlank(r.fields[0]); }),
                  records.end());
    return records;
}

// An empty code loads the administrator by userid AdminUserId; otherwise the row is found by
// UserCode. Throws Error when no row exists. UserId is kept untrimmed so it equals the raw userid
// values compared against it in ImportDaySheetsCsv. A null or zero admin or query column gives
// false.
LoggedInUser LoadLedgerUser(Database& db, const std::string& userCode)
{
    Statement q(db, userCode.empty() ? "select userid,UserCode,UserName,sexid,admin,query from UserDoc where userid=:key"
                                     : "select userid,UserCode,UserName,sexid,admin,query from UserDoc where UserCode=:key");
    q.bind(":key", userCode.empty() ? std::string(AdminUserId) : userCode);
    if (!q.step()) throw Error(userCode.empty() ? std::string("数据库中没有系统管理员") : "没有登录编号为“" + userCode + "”的人员");
    LoggedInUser u;
    u.UserId = q.text(0);
    u.UserCode = Trimmed(q.text(1));
    u.UserName = Trimmed(q.text(2));
    u.SexId = Trimmed(q.text(3));
    u.IsAdmin = !q.isNull(4) && q.int64(4) != 0;
    u.CanQuery = !q.isNull(5) && q.int64(5) != 0;
    return u;
}

namespace {

// The first place where the text is not UTF-8, or holds a control character
// other than tab and the line ends (a NUL byte, an escape, a C1 control), as a
// problem of that line. Such bytes would be stored in names and remarks that
// no window can show.
std::optional<CsvLineProblem> checkCsvText(std::string_view text)
{
    int line = 1;
    std::size_t i = 0;
    auto problem = [&](std::string message) { return CsvLineProblem{line, std::move(message)}; };
    const char* notUtf8 = "文件不是UTF-8编码（请把文件另存为UTF-8编码后再导入）";
    // Two uppercase hex digits with a prefix, e.g. 27 gives "0x1B".
    auto hex = [](unsigned value) {
        static const char* digits = "0123456789ABCDEF";
        std::string h = "0x";
        h += digits[(value >> 4) & 0xF];
        h += digits[value & 0xF];
        return h;
    };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Line counting matches ParseCsv: CR LF counts once at its LF, and a lone CR counts
            // once.
            if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
            else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
                return problem("含有控制字符" + hex(c) + "（只允许制表符和换行），文件可能不是文本文件");
            ++i;
            continue;
        }
        // Length and smallest value of the sequence a lead byte opens.
        int length = 0;
        unsigned value = 0, least = 0;
        // Lead bytes 0xC0, 0xC1, 0xF5 to 0xFF and stray continuation bytes 0x80 to 0xBF fall to
        // the else branch and are rejected.
        if (c >= 0xC2 && c <= 0xDF) { length = 2; value = c & 0x1F; least = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { length = 3; value = c & 0x0F; least = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { length = 4; value = c & 0x07; least = 0x10000; }
        else return problem(notUtf8);
        if (i + static_cast<std::size_t>(length) > text.size())
            return problem(notUtf8);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return problem(notUtf8);
            value = (value << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and surrogates. E.g. E0 80 80 decodes to 0,
        // below least 0x800.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return problem(notUtf8);
        // C1 controls arrive as C2 80 to C2 9F; for 0x85 the message shows U+0085.
        if (value >= 0x80 && value <= 0x9F)
            return problem("含有控制字符U+00" + hex(value).substr(2) + "（只允许制表符和换行），文件可能不是文本文件");
        i += static_cast<std::size_t>(length);
    }
    return std::nullopt;
}

struct Category {
    std::string id;
    std::string caption;
    std::vector<std::string> path; // captions from the root down
    bool hasChildren = false;
};

// A category's parent code is its own code minus the last two characters. Rows come sorted by
// code, so a parent is seen before its children and its path can be copied. A node whose parent
// code is absent gets a path starting at itself.
std::vector<Category> loadCategories(Database& db, SheetKind kind)
{
    std::vector<Category> all;
    std::map<std::string, std::size_t> byCode;
    Statement q(db, "select TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren from TreeStruMx where TreeCode=:tree"
                    " order by TreeNodeCode");
    q.bind(":tree", kind == SheetKind::Expense ? "consume_type" : "earning_type");
    while (q.step()) {
        Category c;
        c.id = q.text(0);
        const std::string code = Trimmed(q.text(1));
        c.caption = Trimmed(q.text(2));
        c.hasChildren = Trimmed(q.text(3)) == "是";
        if (code.size() > 2) {
            auto parent = byCode.find(code.substr(0, code.size() - 2));
            if (parent != byCode.end()) c.path = all[parent->second].path;
        }
        c.path.push_back(c.caption);
        byCode[code] = all.size();
        all.push_back(std::move(c));
    }
    return all;
}

// Splits on '/' and trims each part, e.g. "Food / Lunch" gives {"Food", "Lunch"}. Text without a
// slash gives one part.
std::vector<std::string> splitPath(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(Trimmed(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// The category a text names, or a message why it names none.
const Category* findCategory(const std::vector<Category>& all, const std::string& text, std::string& message)
{
    const auto wanted = splitPath(text);
    std::vector<const Category*> hits;
    for (const auto& c : all) {
        if (c.path.size() < wanted.size()) continue;
        if (std::equal(wanted.rbegin(), wanted.rend(), c.path.rbegin())) hits.push_back(&c);
    }
    if (hits.empty()) { message = "未知的类别“" + text + "”"; return nullptr; }
    if (hits.size() > 1) { message = "类别“" + text + "”不唯一，请写成“上级类别/类别”"; return nullptr; }
    if (hits[0]->hasChildren) { message = "“" + text + "”是上级类别，请填写它的明细类别"; return nullptr; }
    return hits[0];
}

// payable comes from a non-zero Iskzf. Expense lines may only use payable accounts.
struct Account {
    std::string id;
    bool payable = false;
};

} // namespace

CsvImportResult ImportDaySheetsCsv(Database& db, std::string_view csvText, const CsvImportOptions& options)
{
    CsvImportResult result;
    const SheetKind kind = options.kind;
    if (auto problem = checkCsvText(csvText)) {
        result.problems.push_back(*problem);
        return result;
    }
    std::vector<CsvRecord> records;
    try {
        records = ParseCsv(csvText);
    } catch (const Error& e) {
        result.problems.push_back({0, e.what()});
        return result;
    }
    if (records.empty()) {
        result.problems.push_back({1, std::string("文件是空的，第一行应为：") + CsvHeader});
        return result;
    }
    {
        std::string header;
        for (std::size_t i = 0; i < records[0].fields.size(); ++i) header += (i ? "," : "") + Trimmed(records[0].fields[i]);
        std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (header != CsvHeader) {
            result.problems.push_back({records[0].lineNumber, std::string("第一行应为：") + CsvHeader});
            return result;
        }
    }

    const auto categories = loadCategories(db, kind);
    // These are multimaps so that repeated short names and user names are found and reported as
    // not unique instead of one being picked.
    std::multimap<std::string, Account> accounts;
    {
        Statement q(db, "select ShortName,BankId,Iskzf from BankType");
        while (q.step()) accounts.emplace(Trimmed(q.text(0)), Account{q.text(1), !q.isNull(2) && q.int64(2) != 0});
    }
    std::multimap<std::string, std::string> people;
    {
        Statement q(db, "select UserName,userid from UserDoc");
        while (q.step()) people.emplace(Trimmed(q.text(0)), q.text(1));
    }

    struct Pending {
        int lineNumber;
        DaySheetLine line;
    };
    // Lines of a day keep file order; the finding indexes at 390 rely on this.
    std::map<std::string, std::vector<Pending>> byDate; // ordered by date
    const char* word = kind == SheetKind::Expense ? "支出" : "收入";

    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        auto fail = [&](const std::string& message) { result.problems.push_back({rec.lineNumber, message}); };
        if (rec.fields.size() != 6) {
            fail("应有6列，实际有" + std::to_string(rec.fields.size()) + "列");
            continue;
        }
        const std::string date = Trimmed(rec.fields[0]), categoryText = Trimmed(rec.fields[1]),
                          amountText = Trimmed(rec.fields[2]), accountText = Trimmed(rec.fields[3]),
                          personText = Trimmed(rec.fields[4]);
        DaySheetLine line;
        // ok gathers every fault of the row, so one bad row reports each bad field, not only the
        // first.
        bool ok = true;
        if (!IsValidDateText(date)) { fail("日期“" + date + "”不正确，应为yyyy-mm-dd"); ok = false; }
        std::string message;
        if (categoryText.empty()) { fail(std::string("请填写") + word + "类型！"); ok = false; }
        else if (const Category* c = findCategory(categories, categoryText, message)) {
            line.TreeNodeID = c->id;
            line.recordtype = c->caption;
        } else { fail(message); ok = false; }
        const auto amount = Money::parseEntry(amountText);
        // An amount that Money::parse reads but parseEntry refuses is reported as having too many
        // decimals. Unreadable or zero amounts get the second message.
        if (!amount && Money::parse(amountText)) {
            fail("金额“" + amountText + "”不是合法的数值！金额最多只能有两位小数");
            ok = false;
        } else if (!amount || amount->isZero()) {
            fail("金额“" + amountText + "”不是非零的数值");
            ok = false;
        } else {
            line.Rmoney = *amount;
        }
        const auto acc = accounts.equal_range(accountText);
        if (acc.first == acc.second) { fail("未知的帐户“" + accountText + "”"); ok = false; }
        else if (std::next(acc.first) != acc.second) { fail("帐户简称“" + accountText + "”不唯一"); ok = false; }
        else if (kind == SheetKind::Expense && !acc.first->second.payable) { fail("帐户“" + accountText + "”不可支付"); ok = false; }
        else { line.BankId = acc.first->second.id; line.BankName = accountText; }
        const auto person = people.equal_range(personText);
        if (person.first == person.second) { fail("未知的人员“" + personText + "”"); ok = false; }
        else if (std::next(person.first) != person.second) { fail("人员姓名“" + personText + "”不唯一"); ok = false; }
        else if (!options.user.IsAdmin && person.first->second != options.user.UserId) {
            fail("人员“" + personText + "”不在人员列表中（只能登记自己的" + word + "）");
            ok = false;
        } else { line.Customer = person.first->second; line.CustomerName = personText; }
        if (!ok) continue;
        line.Rdate = date;
        // The remark is stored as written, untrimmed.
        line.remark = rec.fields[5];
        // Runs only after every field was resolved, so CheckDaySheetLine sees a complete line.
        if (auto problem = CheckDaySheetLine(kind, line)) { fail(problem->message); continue; }
        byDate[date].push_back({rec.lineNumber, std::move(line)});
    }
    // Any row problem ends the import before the transaction, so nothing is written. byDate is
    // empty only when the file holds just the header.
    if (!result.problems.empty()) return result;
    if (byDate.empty()) {
        result.problems.push_back({records[0].lineNumber, "文件中没有可以导入的记录"});
        return result;
    }

    Transaction tx(db);
    for (auto& [date, pending] : byDate) {
        DaySheet sheet;
        sheet.kind = kind;
        sheet.today = options.today;
        sheet.nowTime = options.nowTime;
        for (const auto& p : pending) sheet.lines.push_back(p.line);
        // Each day is checked against the budget as the days before it in the
        // file have left it, exactly as if the sheets were entered one by one.
        const BudgetCheck budget = CheckBudget(db, sheet);
        for (const auto& f : budget.findings) {
            // f.line indexes sheet.lines, filled in pending order, so it maps back to the file
            // line.
            const int lineNumber = pending[static_cast<std::size_t>(f.line)].lineNumber;
            if (f.outcome == BudgetOutcome::Block) {
                result.problems.push_back({lineNumber, f.message});
            } else {
                // The warning keeps the message only up to and including the first "元。".
                const std::string text = f.message.substr(0, f.message.find("元。") + std::string("元。").size());
                result.warnings.push_back("第" + std::to_string(lineNumber) + "行：" + text);
            }
        }
        // Days are posted even after a block finding, so later days are checked against the budget
        // as earlier days left it. The rollback below then undoes them all.
        PostDaySheet(db, sheet, options.user);
        ++result.sheetsPosted;
        result.linesPosted += static_cast<int>(sheet.lines.size());
    }
    // A rollback also resets the counts and warnings, so the caller sees that nothing was posted.
    if (!result.problems.empty()) {
        tx.rollback();
        result.sheetsPosted = result.linesPosted = 0;
        result.warnings.clear();
        return result;
    }
    tx.commit();
    result.posted = true;
    return result;
}

} // namespace engine
