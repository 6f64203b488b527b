/*
 * Hands out the next number of a prefix from its MaxSn counter, creating the counter row on first
 * use; NextRecordNumber puts a common heading on any failure and TryNextRecordNumber turns the
 * failure into text.
 */
#include "engine/store/RecordNumber.h"

#include "engine/Error.h"
#include "engine/store/Database.h"

namespace engine {

namespace {

std::string nextNumber(Database& db, const std::string& prefix, int depth)
{
    std::string number;
    std::string counterType;
    std::string counterText;
    long long current = 0;
    bool found = false;
    {
        // The SQL builds the number from the counter plus one: recnum 41 gives 42, padded by
        // substr to "XFH00000042".
        Statement q = db.cached("select biaoshi || substr('00000000', 1, 8 - length(recnum + 1)) || (recnum + 1), recnum,"
                                " typeof(recnum) from MaxSn where biaoshi = :prefix");
        q.bind(":prefix", prefix);
        if (q.step()) {
            found = true;
            number = q.text(0);
            counterText = q.isNull(1) ? std::string() : q.text(1);
            current = q.int64(1);
            counterType = q.text(2);
        }
    }
    if (!found) {
        if (depth > 0) throw Error("无法为编号前缀 " + prefix + " 建立计数器");
        Statement ins = db.cached("insert into MaxSn(biaoshi, recnum, remark) values(:prefix, 0, '自动添加')");
        ins.bind(":prefix", prefix).exec();
        // Recurses once: depth 1 finds the new row at 0 and hands out number 1; a second miss
        // throws instead of looping.
        return nextNumber(db, prefix, depth + 1);
    }
    // An empty or non-numeric counter would hand out "" or restart at 1 (and so
    // repeat numbers): it is an error, never a number.
    if (counterType == "null") throw Error("编号前缀 " + prefix + " 的计数器为空值");
    if (counterType != "integer") throw Error("编号前缀 " + prefix + " 的计数器“" + counterText + "”不是整数");
    // Checked before the increment, so the last number handed out is 99999999, read while the
    // counter holds 99999998.
    if (current >= MaxRecordSequence || current < 0)
        throw Error("编号 " + prefix + " 已用完（最多 99999999 个），不能再新增记录");
    // The number was read before this increment, so the counter then holds the number just handed
    // out.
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
