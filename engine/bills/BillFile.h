// Reading the bills that households export from payment platforms (Alipay,
// WeChat Pay) and from banks (China Merchants Bank, ICBC, Bank of China debit
// cards), into one row form the import plans from.
//
// Contract:
//  - The text is decoded by its content, never by the file name: valid UTF-8
//    (with or without a byte-order mark) is taken as it is, anything else is
//    read as GB18030 (which covers GBK). Cells are trimmed of blanks and tabs.
//  - The layout is recognised from its header line, searched for among the
//    lines before it (platform exports put a block of export information
//    above it), never taken from a fixed line number. WeChat Pay bills may
//    also be XLSX workbooks (the header on a row of the first sheet).
//  - Every data row becomes a BillRow with the amount as a positive Money and
//    the direction as the file states it (banks: from the sign or from the
//    income/expense column). Rows after the data (totals, blank lines) end
//    the table.
//  - A file that is not a bill of a known layout, is cut short, is an
//    encrypted or otherwise unreadable archive, or holds a row whose date or
//    amount cannot be read throws Error with a message naming the file and
//    the line ("文件“a.csv”第12行：金额“12,x”不是有效的金额。"); nothing is
//    returned in part.
#pragma once
#include "engine/store/Money.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BillSource { Alipay, WeChat, Cmb, Icbc, Boc };

// "alipay", "wechat", "cmb", "icbc", "boc" (command line, stored keys).
const char* BillSourceName(BillSource source);
// "支付宝", "微信支付", "招商银行", "工商银行", "中国银行".
const char* BillSourceCaption(BillSource source);
std::optional<BillSource> BillSourceFromName(std::string_view name);
// Alipay and WeChat Pay: rows carry their own transaction numbers.
bool IsPaymentPlatform(BillSource source);

enum class BillDirection { Expense, Income, Neutral };

struct BillRow {
    int line = 0;                   // 1-based line of the file (CSV) or row of the sheet (XLSX)
    std::string date;               // "yyyy-mm-dd"
    std::string time;               // "hh:mm:ss", empty when the bill has none
    BillDirection direction = BillDirection::Neutral;   // as the bill states it
    Money amount;                   // always > 0 (0 only when the bill says 0)
    std::string counterparty;       // 交易对方 / 对手信息 / 对方户名 / 对方账户名
    std::string goods;              // 商品说明 / 商品 / 交易摘要 / 摘要 and 交易详情 / 交易名称 and 附言
    std::string platformType;       // 交易分类 (Alipay) / 交易类型 (WeChat); empty for banks
    std::string method;             // 收/付款方式 / 支付方式 ("余额", "花呗", "零钱", "招商银行储蓄卡(1234)"); empty for banks
    std::string status;             // 交易状态 / 当前状态; empty for banks
    std::string orderId;            // 交易订单号 / 交易单号; empty for banks
    std::string merchantOrderId;    // 商家订单号 / 商户单号 ("/" read as empty)
    std::string remark;             // 备注 / 客户摘要 / ...
    std::optional<Money> balance;   // banks: the balance after the row
    bool refund = false;            // the row gives back money of an earlier payment
};

struct BillFile {
    BillSource source = BillSource::Alipay;
    std::string path;               // as given (used in messages)
    std::vector<BillRow> rows;      // in file order
};

// UTF-8 text of a bill's bytes (see the contract).
std::string DecodeBillText(std::string_view bytes);

// Reads and recognises a bill file. With expected set, a bill of another
// layout is refused ("文件“…”不是支付宝账单。").
BillFile ReadBillFile(const std::string& path, std::optional<BillSource> expected = std::nullopt);
// The same over bytes already read; name stands for the file in messages.
BillFile ParseBillBytes(std::string_view bytes, const std::string& name,
                        std::optional<BillSource> expected = std::nullopt);

} // namespace engine
