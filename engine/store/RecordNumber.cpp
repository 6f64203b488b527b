#include "engine/store/RecordNumber.h"

#include "engine/Error.h"
#include "engine/store/Database.h"

namespace engine {

namespace {

std::string nextNumber(Database& db, const std::string& prefix, int depth)
{
    std::string number;
    long long current = 0;
    bool found = false;
    {
        Statement q = db.cached("select biaoshi || substr('00000000', 1, 8 - length(recnum + 1)) || (recnum + 1), recnum "
                                "from MaxSn where biaoshi = :prefix");
        q.bind(":prefix", prefix);
        if (q.step()) {
            found = true;
            number = q.text(0);
            current = q.int64(1);
        }
    }
    if (!found) {
        if (depth > 0) throw Error("无法为编号前缀 " + prefix + " 建立计数器");
        Statement ins = db.cached("insert into MaxSn(biaoshi, recnum, remark) values(:prefix, 0, '自动添加')");
        ins.bind(":prefix", prefix).exec();
        return nextNumber(db, prefix, depth + 1);
    }
    if (current >= MaxRecordSequence || current < 0)
        throw Error("编号 " + prefix + " 已用完（最多 99999999 个），不能再新增记录");
    Statement up = db.cached("update MaxSn set recnum = recnum + 1 where biaoshi = :prefix");
    up.bind(":prefix", prefix).exec();
    return number;
}

} // namespace

std::string NextRecordNumber(Database& db, const std::string& prefix)
{
    try {
        return nextNumber(db, prefix, 0);
    } catch (const Error& e) {
        throw Error(std::string("取得最大编号出错\n") + e.what());
    }
}

std::string TryNextRecordNumber(Database& db, const std::string& prefix, std::string& errorMessage)
{
    errorMessage.clear();
    try {
        return NextRecordNumber(db, prefix);
    } catch (const Error& e) {
        errorMessage = e.what();
        return {};
    }
}

} // namespace engine
