// Record numbers: a three-letter prefix and eight zero-padded digits
// (XFH00000001), drawn from the counters of table MaxSn. A number once handed
// out is never handed out again, even when its row is not stored.
#pragma once
#include <string>

namespace engine {

class Database;

inline constexpr long long MaxRecordSequence = 99'999'999;

// The next number of the prefix. A prefix without a counter row gets one
// (remark "自动添加"). Throws Error("取得最大编号出错\n" + reason) on failure,
// including a counter that has used all eight digits. Inside a caller's
// transaction the counter change rolls back with it.
std::string NextRecordNumber(Database& db, const std::string& prefix);

// The same, for callers that show the message themselves: returns the number,
// or the empty text with the message in errorMessage.
std::string TryNextRecordNumber(Database& db, const std::string& prefix, std::string& errorMessage);

} // namespace engine
