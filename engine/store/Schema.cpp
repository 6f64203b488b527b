/*
 * Builds the base layout of a new database in one transaction: the base tables, the administrator,
 * the cash account, two default category trees and the record-number counters. The trees take node
 * ids in sequence, and the last one seeds the TID counter so that later ids continue after it.
 * CreateBaseDatabaseFile runs this on a temporary file and renames it into place, removing the
 * temporary file and its journal when any step fails.
 */
#include "engine/store/Schema.h"

#include "engine/Edition.h"
#include "engine/Error.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/Database.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

// Base tables. Money columns are INTEGER ten-thousandths, yes/no columns hold
// -1/0, dates and times are text. TreeCode compares without case ("Earning_type"
// finds "earning_type"); record numbers and codes compare exactly.
constexpr const char* kBaseTables[] = {
    "create table consume_record ("
    " recordid TEXT, recordtype TEXT, TypeId TEXT, Rmoney INTEGER default 0, BankId TEXT,"
    " Rdate TEXT, Rtime TEXT, userid TEXT, Customer TEXT, TreeNodeID TEXT, remark TEXT,"
    " sn INTEGER PRIMARY KEY AUTOINCREMENT)",
    "create table fixedsz ("
    " fixedid TEXT, fixedtype TEXT, Rmoney INTEGER default 0, userid TEXT, Customer TEXT,"
    " TreeNodeID TEXT, remark TEXT, LastDate TEXT, NextDate TEXT)",
    "create table BankType ("
    " BankId TEXT, BankName TEXT, ShortName TEXT, BankCard TEXT, BankUser TEXT,"
    " RMoney INTEGER default 0, Borrow INTEGER default 0, Loan INTEGER default 0, Owner TEXT,"
    " Iskzf INTEGER default 0, Remark TEXT, beactive INTEGER default 1)",
    "create table UserDoc ("
    " userid TEXT, UserCode TEXT, UserName TEXT, UserPassword TEXT, Relation TEXT,"
    " Birthday TEXT, admin INTEGER default 0)",
    "create table TreeStruMx ("
    " TreeCode TEXT COLLATE NOCASE, TreeNodeID TEXT, TreeNodeCode TEXT, TreeNodeCaption TEXT,"
    " HasChildren TEXT)",
    "create table MaxSn (biaoshi TEXT, recnum INTEGER default 0, remark TEXT)",
};

// A top-level category and its leaf categories; an empty leaves list makes the group a node
// without children.
struct CategoryGroup {
    const char* caption;
    std::vector<const char*> leaves;
};

// A household can start entering at once with these; every one can be renamed,
// moved or removed in the category windows.
const std::vector<CategoryGroup> kExpenseCategories = {
    {"食品酒水", {"早餐", "午餐", "晚餐", "买菜", "水果零食", "烟酒茶饮"}},
    {"居家物业", {"房租房贷", "水电燃气", "物业管理", "日用百货", "维修保养"}},
    {"行车交通", {"公共交通", "打车租车", "加油", "停车过路", "车辆保养"}},
    {"交流通讯", {"手机话费", "宽带网费", "邮寄快递"}},
    {"衣服饰品", {"衣服裤子", "鞋帽包包", "化妆饰品"}},
    {"休闲娱乐", {"运动健身", "旅游度假", "电影演出", "聚会请客"}},
    {"医疗保健", {"药品", "门诊住院", "保健用品"}},
    {"学习进修", {"学费", "书报杂志", "培训考试"}},
    {"人情往来", {"送礼", "红包礼金", "孝敬长辈", "慈善捐助"}},
    {"保险税费", {"保险", "税费"}},
    {"其他支出", {"意外丢失", "其他杂项"}},
};

const std::vector<CategoryGroup> kIncomeCategories = {
    {"职业收入", {"工资收入", "奖金收入", "加班收入", "兼职收入"}},
    {"投资收入", {"利息收入", "理财收益", "股票基金", "租金收入"}},
    {"其他收入", {"礼金收入", "中奖收入", "报销退款", "其他"}},
};

// The sixty-two digits of the base-62 position codes of tree nodes.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string segment(int position)
{
    // Two base-62 digits per level: position 0 gives "00", 61 gives "0z", 62 gives "10"; position
    // must stay below 3844 (62 × 62).
    return {kAlphabet[position / 62], kAlphabet[position % 62]};
}

std::string nodeId(int n)
{
    char buf[16];
    // Eight zero-padded digits after TID, the form NextRecordNumber gives for prefix TID: 5 gives
    // "TID00000005".
    std::snprintf(buf, sizeof buf, "TID%08d", n);
    return buf;
}

int insertTree(Database& db, const char* treeCode, const std::vector<CategoryGroup>& groups, int nextId)
{
    Statement ins(db, "insert into TreeStruMx(TreeCode, TreeNodeID, TreeNodeCode, TreeNodeCaption, HasChildren)"
                      " values(:code, :id, :bh, :caption, :children)");
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // A group's code is its two-digit position and a leaf's code appends its own, so the third
        // leaf of the second group is "0102".
        const std::string parentCode = segment(static_cast<int>(g));
        // The one prepared statement is reset before each reuse for a new row.
        ins.reset();
        ins.bind(":code", treeCode).bind(":id", nodeId(++nextId)).bind(":bh", parentCode)
            .bind(":caption", groups[g].caption).bind(":children", groups[g].leaves.empty() ? "否" : "是").exec();
        for (std::size_t l = 0; l < groups[g].leaves.size(); ++l) {
            ins.reset();
            ins.bind(":code", treeCode).bind(":id", nodeId(++nextId)).bind(":bh", parentCode + segment(static_cast<int>(l)))
                .bind(":caption", groups[g].leaves[l]).bind(":children", "否").exec();
        }
    }
    // Returns the last id used, so the next tree and the TID counter continue after it.
    return nextId;
}

} // namespace

void CreateBaseSchema(Database& db)
{
    // Tables and rows are kept together at tx.commit(); an exception before it skips the commit.
    Transaction tx(db);
    for (const char* ddl : kBaseTables) db.exec(ddl);

    Statement admin(db, "insert into UserDoc(userid, UserCode, UserName, UserPassword, Relation, Birthday, admin)"
                        " values(:id, :code, :name, :pw, ' ', ' ', -1)");
    admin.bind(":id", AdminUserId).bind(":code", AdminUserCode).bind(":name", "系统管理员")
        .bind(":pw", ScramblePassword(AdminInitialPassword)).exec();

    Statement cash(db, "insert into BankType(BankId, BankName, ShortName, BankCard, BankUser, RMoney, Borrow, Loan,"
                       " Owner, Iskzf, Remark, beactive)"
                       " values(:id, :name, :name, ' ', ' ', 0, 0, 0, '%', -1, ' ', 1)");
    cash.bind(":id", CashAccountId).bind(":name", CashAccountName).exec();

    // The expense tree takes TID00000001 to TID00000051 (11 groups, 40 leaves) and the income tree
    // continues to TID00000066, the value the TID counter starts from.
    int lastNode = insertTree(db, "consume_type", kExpenseCategories, 0);
    lastNode = insertTree(db, "earning_type", kIncomeCategories, lastNode);

    struct Counter { const char* prefix; long long recnum; const char* remark; };
    const Counter counters[] = {
        {"XFH", 0, "支出号"}, {"SRH", 0, "收入号"}, {"BCK", 0, "转帐号"}, {"BTZ", 0, "余额调整"},
        {"JCH", 0, "借出号"}, {"JRH", 0, "借入号"}, {"HJC", 0, "借出还款"}, {"HJR", 0, "借入还款"},
        {"BAK", 1, "帐户号"}, {"HRH", 1, "人员号"}, {"TID", lastNode, "分类号"},
    };
    Statement sn(db, "insert into MaxSn(biaoshi, recnum, remark) values(:p, :n, :r)");
    for (const auto& c : counters) {
        sn.reset();
        sn.bind(":p", c.prefix).bind(":n", static_cast<std::int64_t>(c.recnum)).bind(":r", c.remark).exec();
    }
    tx.commit();
}

std::unique_ptr<Database> CreateBaseDatabaseFile(const std::string& path)
{
    std::error_code existsError;
    // An existing file is never overwritten; the error_code overload keeps exists from throwing.
    if (std::filesystem::exists(path, existsError)) throw Error("数据库文件已存在：" + path);
    const std::string tmp = path + ".creating";
    // Clears any file left at the temporary name, so the build starts empty.
    std::remove(tmp.c_str());
    try {
        {
            // The inner block destroys the database object before the rename, so the file is not
            // held open when it moves.
            auto db = Database::createNew(tmp);
            CreateBaseSchema(*db);
        }
        std::error_code ec;
        std::filesystem::rename(tmp, path, ec);
        if (ec) throw Error("无法创建数据库文件：" + path + "\n" + ec.message());
    } catch (...) {
        std::remove(tmp.c_str());
        std::remove((tmp + "-journal").c_str());
        throw;
    }
    // The finished file is reopened under its final name for the caller.
    return Database::openExisting(path);
}

} // namespace engine
