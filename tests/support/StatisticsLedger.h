// A small ledger for the category statistics: an expense tree three levels
// deep with two top-level nodes whose codes differ only in case, an income
// tree, two people, two accounts and a handful of lines written as they are
// stored. Amounts are chosen so that every sum is distinct.
//
//   expense tree                 lines (2024 unless said)
//   00      餐饮                  02-28 5.00 张三 现金 (on the node itself)
//   0000    早餐                  01-05 10.10 张三 现金; 2023-12-31 100.00 张三 现金;
//                                 01-10 999.00 balance adjustment (not an expense)
//   0001    午餐                  02-03 30.30 张三 现金
//   000100  工作餐                01-20 20.20 李四 工资卡
//   01      交通
//   0100    公交                  03-01 40.00 李四 工资卡
//   0A      大写                  02-10 7.00 张三 现金
//   0a      小写                  02-11 9.00 张三 现金
//   income tree: 00 工资 (01-31 5000.00 张三 工资卡), 01 奖金
#pragma once
#include "support/Builders.h"

#include "engine/store/Database.h"
#include "engine/store/Money.h"

#include <cstdio>
#include <string>

namespace testsupport {

inline const std::string kZhang = "HRH00000002";
inline const std::string kLi = "HRH00000003";
inline const std::string kCash = "BAK00000001";
inline const std::string kCard = "BAK00000002";

// The category id of a caption in this ledger.
inline std::string categoryId(const std::string& caption) { return "TID-" + caption; }

// A stored ledger line; recordid is the kind's prefix and a running number.
inline void addLedgerLine(engine::Database& db, const std::string& prefix, const std::string& date,
                          const std::string& caption, engine::Money amount, const std::string& person,
                          const std::string& bank, const std::string& remark = " ")
{
    const auto n = db.scalarInt("select count(*)+1 from consume_record");
    char number[16];
    std::snprintf(number, sizeof number, "%08lld", static_cast<long long>(n));
    auto st = db.prepare("insert into consume_record(recordid,recordtype,Rmoney,BankId,Rdate,userid,Customer,TreeNodeID,remark)"
                          " values(:id,:type,:money,:bank,:date,:person,:person,:tid,:remark)");
    st.bind(":id", prefix + number).bind(":type", caption).bind(":money", amount).bind(":bank", bank)
        .bind(":date", date).bind(":person", person).bind(":tid", categoryId(caption)).bind(":remark", remark).exec();
}

inline void seedStatisticsLedger(engine::Database& db)
{
    db.exec("delete from TreeStruMx; delete from consume_record; delete from UserDoc where userid<>'" +
            std::string(engine::AdminUserId) + "'; delete from BankType");
    auto node = [&](const char* tree, const std::string& code, const std::string& caption, bool children) {
        auto st = db.prepare("insert into TreeStruMx(TreeCode,TreeNodeID,TreeNodeCode,TreeNodeCaption,HasChildren,Stockid)"
                              " values(:t,:id,:code,:cap,:ch,' ')");
        st.bind(":t", tree).bind(":id", categoryId(caption)).bind(":code", code).bind(":cap", caption)
            .bind(":ch", children ? "是" : "否").exec();
    };
    node("consume_type", "00", "餐饮", true);
    node("consume_type", "0000", "早餐", false);
    node("consume_type", "0001", "午餐", true);
    node("consume_type", "000100", "工作餐", false);
    node("consume_type", "01", "交通", true);
    node("consume_type", "0100", "公交", false);
    node("consume_type", "0A", "大写", false);
    node("consume_type", "0a", "小写", false);
    node("earning_type", "00", "工资", false);
    node("earning_type", "01", "奖金", false);

    addPersonRow(db, {.id = kZhang, .code = "zhang", .name = "张三"});
    addPersonRow(db, {.id = kLi, .code = "li", .name = "李四"});
    addAccountRow(db, {.id = kCash, .shortName = "现金"});
    addAccountRow(db, {.id = kCard, .shortName = "工资卡"});

    addLedgerLine(db, "XFH", "2024-02-28", "餐饮", yuan(5), kZhang, kCash);
    addLedgerLine(db, "XFH", "2024-01-05", "早餐", yuan(10.10), kZhang, kCash, "豆浆");
    addLedgerLine(db, "XFH", "2023-12-31", "早餐", yuan(100), kZhang, kCash);
    addLedgerLine(db, "BTZ", "2024-01-10", "早餐", yuan(999), kZhang, kCash);
    addLedgerLine(db, "XFH", "2024-02-03", "午餐", yuan(30.30), kZhang, kCash);
    addLedgerLine(db, "XFH", "2024-01-20", "工作餐", yuan(20.20), kLi, kCard);
    addLedgerLine(db, "XFH", "2024-03-01", "公交", yuan(40), kLi, kCard);
    addLedgerLine(db, "XFH", "2024-02-10", "大写", yuan(7), kZhang, kCash);
    addLedgerLine(db, "XFH", "2024-02-11", "小写", yuan(9), kZhang, kCash);
    addLedgerLine(db, "SRH", "2024-01-31", "工资", yuan(5000), kZhang, kCard);
}

} // namespace testsupport
