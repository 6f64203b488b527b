/*
 * Reads bank and payment-platform bill exports into BillFile rows. ReadBillFile loads the bytes
 * under a size cap, and ParseBillBytes sorts them by content. A zip goes to ReadWorkbook through
 * ReadFirstXlsxSheet; anything else is decoded to UTF-8 and searched line by line for a header by
 * ReadText. Both find the first layout whose required column names all appear in one row.
 * ReadTable then runs a Reader over the following records until a blank or closing line, turning
 * cells into dates, a direction and an unsigned amount per source. Any unreadable cell throws an
 * Error naming the file and line.
 */
#include "engine/bills/BillFile.h"

#include "engine/Error.h"
#include "engine/bills/XlsxSheet.h"
#include "engine/ledger/CsvImport.h"
#include "engine/store/TextRules.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace engine {

// Falls back to "" for a value outside the five named sources.
const char* BillSourceName(BillSource source)
{
    switch (source) {
    case BillSource::Alipay: return "alipay";
    case BillSource::WeChat: return "wechat";
    case BillSource::Cmb: return "cmb";
    case BillSource::Icbc: return "icbc";
    case BillSource::Boc: return "boc";
    }
    return "";
}

const char* BillSourceCaption(BillSource source)
{
    switch (source) {
    case BillSource::Alipay: return "支付宝";
    case BillSource::WeChat: return "微信支付";
    case BillSource::Cmb: return "招商银行";
    case BillSource::Icbc: return "工商银行";
    case BillSource::Boc: return "中国银行";
    }
    return "";
}

// Works as the reverse of BillSourceName by trying each of the five sources in turn. Any other
// name, the empty text included, gives nullopt.
std::optional<BillSource> BillSourceFromName(std::string_view name)
{
    for (BillSource s : {BillSource::Alipay, BillSource::WeChat, BillSource::Cmb, BillSource::Icbc, BillSource::Boc})
        if (name == BillSourceName(s)) return s;
    return std::nullopt;
}

bool IsPaymentPlatform(BillSource source)
{
    return source == BillSource::Alipay || source == BillSource::WeChat;
}

namespace {

// ---- decoding ---------------------------------------------------------------

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { ++i; continue; }
        int extra = 0;
        unsigned min = 0, cp = 0;
        // The lead byte sets how many continuation bytes follow and the least code point that
        // length may carry. 80–C1 and F5 and above are never lead bytes, so a stray continuation
        // byte fails here.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else return false;
        // The whole sequence must fit, so the last continuation byte at i + extra must be inside
        // s.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Example: E0 80 80 decodes to 0, below the 0x800 minimum for three bytes, so this
        // overlong form is refused.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// GB18030 (a superset of GBK and GB2312) to UTF-8. A byte that is no part of
// a valid character becomes U+FFFD, so a damaged byte spoils one character and
// the line it sits on is reported, never the whole file silently.
std::string Gb18030ToUtf8(std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw Error("系统不支持 GB18030 编码转换");
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        // iconv advances in and inLeft past what it converted and o past what it wrote. The
        // written part is therefore appended before the result is checked, so nothing converted is
        // lost on an error.
        const std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (rc == static_cast<std::size_t>(-1)) {
            // E2BIG only means the 4096-byte buffer is full; the loop goes on with an empty buffer
            // from where iconv stopped.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (cut short at the end): skip one byte.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            // Resets the converter's state so the byte after the skipped one starts a fresh
            // character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// ---- cells --------------------------------------------------------------------

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// WeChat Pay writes "/" in a cell that has nothing.
std::string NoSlash(std::string text) { return text == "/" ? std::string() : text; }

std::string Joined(const std::string& a, const std::string& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

// ---- dates and amounts --------------------------------------------------------

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) { return std::stoi(std::string(digits)); }

std::string Two(int n) { char b[8]; std::snprintf(b, sizeof b, "%02d", n); return b; }

// "h:mm[:ss]" as "hh:mm:ss"; empty when unreadable.
std::string ReadTime(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ':') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Example: "9:05" gives the parts 9 and 05 and the result 09:05:00; "9" or "1:2:3:4" is
    // refused.
    if (parts.size() < 2 || parts.size() > 3) return {};
    int v[3] = {0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each part has one or two digits; the hour runs 0–23 and the minutes and seconds 0–59.
        if (!AllDigits(parts[i]) || parts[i].size() > 2) return {};
        v[i] = Number(parts[i]);
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return {};
    return Two(v[0]) + ":" + Two(v[1]) + ":" + Two(v[2]);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
std::string DateFromDays(long long z)
{
    // Months are counted from March (m = mp + 3, or mp − 9 for January and February), which is why
    // the year is raised by one when m <= 2. Example: z = 0 gives era 4, doe 135080, yoe 369, doy
    // 306, mp 10, d 1, m 1, y 369 + 1600 + 1, so 1970-01-01.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char b[64];
    std::snprintf(b, sizeof b, "%04lld-%02lld-%02lld", y, m, d);
    return b;
}

// A date with an optional time: "2024-03-05 12:30:01", "2024/3/5 12:30",
// "20240305", "2024-03-05T12:30:01", or a workbook's day number (45356.52).
bool ReadDateTime(std::string_view text, std::string& date, std::string& time)
{
    date.clear();
    time.clear();
    std::string_view dayPart = text, timePart;
    // A space or T splits the date from the time. A time that is present must read as one, or the
    // whole text is refused.
    const auto sep = text.find_first_of(" T");
    if (sep != std::string_view::npos) {
        dayPart = text.substr(0, sep);
        const auto rest = text.find_first_not_of(" T", sep);
        timePart = rest == std::string_view::npos ? std::string_view() : text.substr(rest);
        time = ReadTime(timePart);
        if (time.empty()) return false;
    }
    // Eight digits are taken as yyyymmdd: 20240305 becomes 2024-03-05, which is then checked by
    // IsValidDateText.
    if (AllDigits(dayPart) && dayPart.size() == 8) {
        date = std::string(dayPart.substr(0, 4)) + "-" + std::string(dayPart.substr(4, 2)) + "-" + std::string(dayPart.substr(6, 2));
        return IsValidDateText(date);
    }
    // A workbook day number: days since 1899-12-30, the fraction the time of day.
    {
        const auto point = dayPart.find('.');
        const std::string_view whole = dayPart.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : dayPart.substr(point + 1);
        // A day number is accepted only with exactly five whole digits, digits after any point,
        // and no separate time part.
        if (timePart.empty() && whole.size() == 5 && AllDigits(whole) && (point == std::string_view::npos || AllDigits(fraction))) {
            const double serial = std::stod(std::string(dayPart));
            long long days = static_cast<long long>(serial);
            // Example: 45356.52 gives 45356 days and 0.52 × 86400 = 44928 seconds, which is
            // 12:28:48. 45356 − 25569 = 19787 days after 1970-01-01 is 2024-03-05. Seconds that
            // round up to a whole day move the date on to the next day at 00:00:00.
            long long seconds = static_cast<long long>((serial - static_cast<double>(days)) * 86400.0 + 0.5);
            if (seconds >= 86400) { ++days; seconds -= 86400; }
            date = DateFromDays(days - 25569);
            // Only a day number with a fraction gets a time; a whole number leaves time empty.
            if (point != std::string_view::npos)
                time = Two(static_cast<int>(seconds / 3600)) + ":" + Two(static_cast<int>(seconds / 60 % 60)) + ":" + Two(static_cast<int>(seconds % 60));
            return IsValidDateText(date);
        }
    }
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= dayPart.size(); ++i) {
        if (i == dayPart.size() || dayPart[i] == '-' || dayPart[i] == '/' || dayPart[i] == '.') {
            parts.push_back(dayPart.substr(start, i - start));
            start = i + 1;
        }
    }
    // Otherwise the date is split on '-', '/' or '.', with a four-digit year and one- or two-digit
    // month and day, padded so that 2024/3/5 becomes 2024-03-05.
    if (parts.size() != 3 || parts[0].size() != 4 || !AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(parts[2])
        || parts[1].size() > 2 || parts[2].size() > 2)
        return false;
    date = std::string(parts[0]) + "-" + Two(Number(parts[1])) + "-" + Two(Number(parts[2]));
    return IsValidDateText(date);
}

// A signed amount: "12.50", "¥12.50", "-¥12.50", "+12.50", "1,234.50" (commas
// only between groups of three digits), at most two decimals.
std::optional<Money> ReadAmount(std::string_view text)
{
    std::string s = Trimmed(text);
    bool negative = false;
    auto takeSign = [&] {
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
            negative = s[0] == '-';
            s.erase(0, 1);
            return true;
        }
        return false;
    };
    // The sign may stand before or after the currency sign, as in "-¥12.50" or "¥-12.50", but only
    // once: after a leading sign the second takeSign is skipped.
    const bool signFirst = takeSign();
    for (const char* currency : {"\xC2\xA5", "\xEF\xBF\xA5"}) {   // ¥ and the full-width ￥
        if (StartsWith(s, currency)) { s.erase(0, std::strlen(currency)); break; }
    }
    if (!signFirst) takeSign();
    // After the sign and currency sign only digits, commas and points may remain; the rest of the
    // format is left to Money::parseEntry.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; }))
        return std::nullopt;
    const auto point = s.find('.');
    const std::string whole = s.substr(0, point);
    if (point != std::string::npos && s.find(',', point) != std::string::npos) return std::nullopt;
    if (whole.find(',') != std::string::npos) {
        // 1,234 and 12,345,678: one to three digits, then groups of three.
        std::size_t first = whole.find(',');
        if (first == 0 || first > 3) return std::nullopt;
        // Example: in 1,234 the first comma is at 1 and is followed by three digits to the end, so
        // it is accepted. 12,34 fails because the group after its comma is short.
        for (std::size_t i = first; i < whole.size(); i += 4)
            if (whole[i] != ',' || i + 4 > whole.size() || !AllDigits(std::string_view(whole).substr(i + 1, 3))) return std::nullopt;
    }
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    auto money = Money::parseEntry(s);
    if (!money) return std::nullopt;
    // The text handed to parseEntry never holds a sign; the sign is applied to the parsed value
    // here.
    return negative ? -*money : *money;
}

// ---- layouts ------------------------------------------------------------------

struct Layout {
    BillSource source;
    std::vector<std::string> columns;   // every one must be in the header
};

const std::vector<Layout>& Layouts()
{
    // Built once on first use. When a header holds the columns of more than one layout, the first
    // layout listed wins.
    static const std::vector<Layout> layouts = {
        {BillSource::Alipay, {"交易时间", "交易分类", "交易对方", "对方账号", "商品说明", "收/支", "金额", "收/付款方式", "交易状态",
                              "交易订单号", "商家订单号", "备注"}},
        {BillSource::WeChat, {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "支付方式", "当前状态", "交易单号",
                              "商户单号", "备注"}},
        {BillSource::Cmb, {"记账日期", "货币", "交易金额", "联机余额", "交易摘要", "对手信息", "客户摘要"}},
        {BillSource::Icbc, {"交易日期", "摘要", "交易详情", "交易场所", "交易国家或地区简称", "钞/汇", "交易金额(收入)", "交易金额(支出)",
                            "交易币种", "记账金额(收入)", "记账金额(支出)", "记账币种", "余额", "对方户名", "对方账户"}},
        {BillSource::Boc, {"记账日期", "记账时间", "币别", "金额", "余额", "交易名称", "渠道", "网点名称", "附言", "对方账户名", "对方卡号/账号",
                           "对方开户行", "借记卡号"}},
    };
    return layouts;
}

// The layout whose header this record is, if any.
const Layout* HeaderLayout(const std::vector<std::string>& cells)
{
    // Cells are compared trimmed and as a set, so column order and any extra columns do not
    // matter.
    std::set<std::string> names;
    for (const auto& c : cells) names.insert(Trimmed(c));
    for (const auto& layout : Layouts())
        if (std::all_of(layout.columns.begin(), layout.columns.end(), [&](const std::string& c) { return names.count(c) > 0; }))
            return &layout;
    return nullptr;
}

std::string BaseName(const std::string& path)
{
    // Cuts at the last slash or backslash, so messages name only the file.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One Reader serves one table. The constructor fixes the column positions from the header, and
// read then converts records one at a time, keeping a pointer to the current record for cell and
// fail.
class Reader {
public:
    Reader(const std::string& name, const Layout& layout, const std::vector<std::string>& header)
        : m_name(BaseName(name)), m_layout(layout)
    {
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string cell = Trimmed(header[i]);
            // When a header repeats a name, the first position is kept; blank header cells are
            // ignored.
            if (!cell.empty() && !m_columns.count(cell)) m_columns[cell] = i;
        }
        // width is one past the rightmost required column. at() needs every layout column in the
        // header, which HeaderLayout has already checked on the same trimmed cells.
        for (const auto& c : layout.columns) m_width = std::max(m_width, m_columns.at(c) + 1);
    }

    std::size_t width() const { return m_width; }

    BillRow read(const CsvRecord& record)
    {
        // cell and the one-argument fail read through m_record, so they work only inside read,
        // while that record is alive.
        m_record = &record;
        BillRow row;
        row.line = record.lineNumber;
        switch (m_layout.source) {
        case BillSource::Alipay: readAlipay(row); break;
        case BillSource::WeChat: readWeChat(row); break;
        case BillSource::Cmb: readCmb(row); break;
        case BillSource::Icbc: readIcbc(row); break;
        case BillSource::Boc: readBoc(row); break;
        }
        return row;
    }

    [[noreturn]] void fail(int line, const std::string& what) const
    {
        throw Error("文件“" + m_name + "”第" + std::to_string(line) + "行：" + what);
    }

private:
    std::string cell(const std::string& column) const
    {
        const std::size_t i = m_columns.at(column);
        // A field past the end of a short record reads as empty, which is how padded workbook rows
        // come out.
        return i < m_record->fields.size() ? Trimmed(m_record->fields[i]) : std::string();
    }
    [[noreturn]] void fail(const std::string& what) const { fail(m_record->lineNumber, what); }

    void readDate(BillRow& row, const std::string& column)
    {
        const std::string text = cell(column);
        if (!ReadDateTime(text, row.date, row.time)) fail(column + "“" + text + "”不是有效的日期。");
    }
    Money amount(const std::string& column)
    {
        const std::string text = cell(column);
        const auto money = ReadAmount(text);
        if (!money) fail("金额“" + text + "”不是有效的金额。");
        return *money;
    }
    std::optional<Money> optionalAmount(const std::string& column)
    {
        if (cell(column).empty()) return std::nullopt;
        return amount(column);
    }
    // A bank's signed amount: the sign gives the direction.
    void signedAmount(BillRow& row, Money value)
    {
        // Example: −12.50 becomes Expense 12.50, 0 becomes Neutral 0, and 8.00 becomes Income
        // 8.00.
        row.direction = value.isZero() ? BillDirection::Neutral : value < Money() ? BillDirection::Expense : BillDirection::Income;
        row.amount = value < Money() ? -value : value;
    }
    void direction(BillRow& row, const std::string& neutral)
    {
        // neutral is the source's own word for a line counted neither way: 不计收支 for Alipay and /
        // for WeChat Pay. An empty cell is neutral too.
        const std::string text = cell("收/支");
        if (text == "收入") row.direction = BillDirection::Income;
        else if (text == "支出") row.direction = BillDirection::Expense;
        else if (text.empty() || text == neutral) row.direction = BillDirection::Neutral;
        else fail("收/支“" + text + "”无法识别（应为收入、支出或" + neutral + "）。");
    }
    // Bank statements of a card in another currency are not mixed into the
    // ledger's yuan amounts.
    void requireYuan(const std::string& column)
    {
        const std::string text = cell(column);
        // An empty currency cell counts as yuan.
        static const std::set<std::string> yuan = {"", "人民币", "人民币元", "CNY", "RMB", "156"};
        if (!yuan.count(text)) fail("币种“" + text + "”不是人民币，只能导入人民币账户的账单。");
    }
    Money positive(Money m) { return m < Money() ? -m : m; }

    void readAlipay(BillRow& row)
    {
        readDate(row, "交易时间");
        row.platformType = cell("交易分类");
        row.counterparty = cell("交易对方");
        row.goods = cell("商品说明");
        direction(row, "不计收支");
        // The platforms give the direction in 收/支, so the sign of the amount cell is dropped.
        row.amount = positive(amount("金额"));
        row.method = cell("收/付款方式");
        row.status = cell("交易状态");
        row.orderId = cell("交易订单号");
        row.merchantOrderId = NoSlash(cell("商家订单号"));
        row.remark = NoSlash(cell("备注"));
        // Alipay marks a refund by its category, by goods text starting with 退款-, or by a
        // successful refund that counts neither way.
        row.refund = row.platformType == "退款" || StartsWith(row.goods, "退款-")
            || (row.status == "退款成功" && row.direction == BillDirection::Neutral);
    }
    void readWeChat(BillRow& row)
    {
        readDate(row, "交易时间");
        row.platformType = NoSlash(cell("交易类型"));
        row.counterparty = NoSlash(cell("交易对方"));
        row.goods = NoSlash(cell("商品"));
        direction(row, "/");
        row.amount = positive(amount("金额(元)"));
        row.method = NoSlash(cell("支付方式"));
        row.status = NoSlash(cell("当前状态"));
        row.orderId = NoSlash(cell("交易单号"));
        row.merchantOrderId = NoSlash(cell("商户单号"));
        row.remark = NoSlash(cell("备注"));
        row.refund = row.platformType == "退款" || EndsWith(row.platformType, "-退款");
    }
    void readCmb(BillRow& row)
    {
        readDate(row, "记账日期");
        requireYuan("货币");
        signedAmount(row, amount("交易金额"));
        // The balance is optional; an empty cell leaves it unset.
        row.balance = optionalAmount("联机余额");
        row.goods = cell("交易摘要");
        row.counterparty = cell("对手信息");
        row.remark = cell("客户摘要");
    }
    void readIcbc(BillRow& row)
    {
        readDate(row, "交易日期");
        // The booked columns are in the account's currency; the transaction
        // columns stand in when a statement leaves the booked ones empty.
        const bool booked = !cell("记账金额(收入)").empty() || !cell("记账金额(支出)").empty();
        requireYuan(booked ? "记账币种" : "交易币种");
        const auto income = optionalAmount(booked ? "记账金额(收入)" : "交易金额(收入)");
        const auto expense = optionalAmount(booked ? "记账金额(支出)" : "交易金额(支出)");
        // A zero counts as present but gives no direction: income 0.00 with an empty expense makes
        // a neutral row, while two empty cells are refused.
        const bool hasIncome = income && !income->isZero(), hasExpense = expense && !expense->isZero();
        if (hasIncome && hasExpense) fail("收入和支出两列都有金额，无法判断方向。");
        if (!income && !expense) fail("收入和支出两列都没有金额。");
        if (hasIncome) { row.direction = BillDirection::Income; row.amount = positive(*income); }
        else if (hasExpense) { row.direction = BillDirection::Expense; row.amount = positive(*expense); }
        else row.direction = BillDirection::Neutral;
        row.balance = optionalAmount("余额");
        row.goods = Joined(cell("摘要"), cell("交易详情"));
        row.remark = cell("交易场所");
        row.counterparty = cell("对方户名");
    }
    void readBoc(BillRow& row)
    {
        readDate(row, "记账日期");
        const std::string time = cell("记账时间");
        if (!time.empty()) {
            // The separate time column replaces any time read with the date; an unreadable time is
            // refused.
            row.time = ReadTime(time);
            if (row.time.empty()) fail("记账时间“" + time + "”不是有效的时间。");
        }
        requireYuan("币别");
        signedAmount(row, amount("金额"));
        row.balance = optionalAmount("余额");
        row.goods = Joined(cell("交易名称"), cell("附言"));
        row.counterparty = cell("对方账户名");
    }

    std::string m_name;
    const Layout& m_layout;
    std::map<std::string, std::size_t> m_columns;
    std::size_t m_width = 0;
    const CsvRecord* m_record = nullptr;
};

// A line that closes the table: a rule of dashes or a comment line.
bool IsTableEnd(const CsvRecord& record)
{
    // A record with no fields passes this all_of test and ends the table, so fields[0] below
    // always exists.
    if (std::all_of(record.fields.begin(), record.fields.end(), [](const std::string& f) { return IsBlank(f); })) return true;
    const std::string first = Trimmed(record.fields[0]);
    return StartsWith(first, "---") || StartsWith(first, "\xE2\x80\x94") /* — */ || StartsWith(first, "#");
}

std::string Unreadable(const std::string& name)
{
    return "文件“" + BaseName(name) + "”不是可读的账单（可能是加密的压缩包）。";
}

// The rows of the table that starts at records[0], its header. blankLines
// are lines with nothing on them (they end the table); short rows are padded
// (workbooks leave empty cells out) or refused as a file cut short.
BillFile ReadTable(const std::vector<CsvRecord>& records, const Layout& layout, const std::set<int>& blankLines,
                   const std::string& name, bool padShort)
{
    BillFile bill;
    bill.source = layout.source;
    bill.path = name;
    // records[0] must exist and be the header row; both callers put it first.
    Reader reader(name, layout, records[0].fields);
    int previous = records[0].lineNumber;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        const auto blank = blankLines.upper_bound(previous);
        if (blank != blankLines.end() && *blank < record.lineNumber) break;
        if (IsTableEnd(record)) break;
        // Text bills must not be short: fewer fields than width means a cut-off file and is
        // refused, while workbooks are padded instead.
        if (!padShort && record.fields.size() < reader.width())
            reader.fail(record.lineNumber, "只有" + std::to_string(record.fields.size()) + "列，应有" + std::to_string(reader.width())
                                               + "列（文件可能不完整）。");
        bill.rows.push_back(reader.read(record));
        previous = record.lineNumber;
    }
    return bill;
}

BillFile ReadWorkbook(std::string_view bytes, const std::string& name)
{
    std::vector<XlsxRow> sheet;
    try {
        // Any Error from the workbook reader is replaced by the one unreadable-bill message.
        sheet = ReadFirstXlsxSheet(bytes);
    } catch (const Error&) {
        throw Error(Unreadable(name));
    }
    std::vector<CsvRecord> records;
    std::set<int> blankLines;
    const Layout* layout = nullptr;
    int previous = 0;
    for (auto& row : sheet) {
        // Rows before the first header row are skipped, and the header row itself becomes
        // records[0].
        if (!layout) {
            layout = HeaderLayout(row.cells);
            if (!layout) continue;
        } else {
            // A row the sheet leaves out is an empty one.
            for (int n = previous + 1; n < row.number; ++n) blankLines.insert(n);
        }
        // row.cells is moved out, since the sheet is not read again.
        records.push_back(CsvRecord{row.number, std::move(row.cells)});
        previous = row.number;
    }
    if (!layout) throw Error("文件“" + BaseName(name) + "”不是可识别的账单：工作簿中没有找到微信支付账单的表头。");
    return ReadTable(records, *layout, blankLines, name, true);
}

BillFile ReadText(std::string_view bytes, const std::string& name)
{
    const std::string text = DecodeBillText(bytes);
    // Line starts, with line ends as the CSV reader counts them (CRLF, LF, CR).
    std::vector<std::size_t> starts{0};
    // starts[n] is the offset of line n, counted from 0. A CR followed directly by LF is one
    // break, recorded at the LF.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') starts.push_back(i + 1);
    }
    auto lineText = [&](std::size_t n) {
        // A line's text includes its own line break.
        const std::size_t end = n + 1 < starts.size() ? starts[n + 1] : text.size();
        return std::string_view(text).substr(starts[n], end - starts[n]);
    };
    // The header is found by its cells, wherever the export information above
    // it ends.
    const Layout* layout = nullptr;
    std::size_t headerLine = 0;
    for (std::size_t n = 0; n < starts.size() && !layout; ++n) {
        const std::string_view line = lineText(n);
        // Only lines containing one of the three date column names are parsed, which passes over
        // the export notes above the header.
        if (line.find("交易时间") == std::string_view::npos && line.find("记账日期") == std::string_view::npos
            && line.find("交易日期") == std::string_view::npos)
            continue;
        try {
            const auto cells = ParseCsv(line);
            // The line must parse as exactly one record. A quote left open or any other Error on a
            // line that is not the header is ignored.
            if (cells.size() == 1 && (layout = HeaderLayout(cells[0].fields))) headerLine = n;
        } catch (const Error&) {
        }
    }
    if (!layout)
        throw Error("文件“" + BaseName(name) + "”不是可识别的账单：没有找到支付宝、微信支付、招商银行、工商银行或中国银行账单的表头。");

    std::vector<CsvRecord> records;
    try {
        // The table is parsed again as one piece, from the header's offset to the end of the text.
        records = ParseCsv(std::string_view(text).substr(starts[headerLine]));
    } catch (const Error& e) {
        int line = 0;
        // The line number is taken from ParseCsv's message, which counts from the header line; it
        // is 0 if the message holds none.
        if (std::sscanf(e.what(), "第%d行", &line) != 1) line = 0;
        throw Error("文件“" + BaseName(name) + "”第" + std::to_string(line + static_cast<int>(headerLine))
                    + "行：引号没有结束（文件可能不完整）。");
    }
    std::set<int> blankLines;
    for (auto& r : records) r.lineNumber += static_cast<int>(headerLine);
    for (std::size_t n = headerLine; n < starts.size(); ++n)
        if (IsBlank(lineText(n))) blankLines.insert(static_cast<int>(n) + 1);
    return ReadTable(records, *layout, blankLines, name, false);
}

} // namespace

std::string DecodeBillText(std::string_view bytes)
{
    // Valid UTF-8 is kept as it is, minus the three bytes EF BB BF when they come first; anything
    // else is read as GB18030.
    if (IsValidUtf8(bytes)) {
        if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return std::string(bytes);
    }
    return Gb18030ToUtf8(bytes);
}

BillFile ParseBillBytes(std::string_view bytes, const std::string& name, std::optional<BillSource> expected)
{
    // A file that holds only blank text is refused before any format test.
    if (IsBlank(bytes)) throw Error("文件“" + BaseName(name) + "”是空的，不是账单。");
    BillFile bill;
    // By content, never by the name: a workbook (or an encrypted archive
    // saved under a bill's name) is a zip; an Office file protected by a
    // password is a compound document.
    if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06"))
        bill = ReadWorkbook(bytes, name);
    else if (StartsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        throw Error(Unreadable(name));
    else
        bill = ReadText(bytes, name);
    // expected is checked after parsing, so a valid bill from another source is refused with the
    // expected source's name.
    if (expected && bill.source != *expected)
        throw Error("文件“" + BaseName(name) + "”不是" + BillSourceCaption(*expected) + "账单。");
    return bill;
}

BillFile ReadBillFile(const std::string& path, std::optional<BillSource> expected)
{
    // Opening at the end makes tellg the file size, which is checked before anything is read;
    // seekg(0) then rewinds.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw Error("无法打开文件“" + path + "”。");
    // Bills of a household run to a few megabytes; a file far beyond that
    // was picked by mistake and is not read into memory.
    constexpr std::streamoff kMaxBillSize = 256LL << 20;
    if (in.tellg() > kMaxBillSize) throw Error("文件“" + BaseName(path) + "”太大，不是账单。");
    in.seekg(0);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // bad() reports a read failure during the copy into the string stream.
    if (in.bad()) throw Error("读取文件“" + path + "”出错。");
    return ParseBillBytes(bytes.str(), path, expected);
}

} // namespace engine
