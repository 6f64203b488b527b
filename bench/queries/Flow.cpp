// The flow of the busiest account: the engine's query with its running
// balance and totals, against the bare select of the same rows in the same
// order (every column stepped and read, nothing kept).
#include "../QueryBench.h"

#include "engine/Edition.h"
#include "engine/queries/FlowQuery.h"
#include "engine/store/Database.h"

namespace {

void runFlow(engine::Database& db)
{
    const std::string bank = db.scalarText(
        "select BankId from consume_record group by BankId order by count(*) desc limit 1");
    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    engine::FlowFilter filter;
    filter.accountKey = bank;

    std::size_t rows = 0;
    engine::Money end;
    auto flow = [&] {
        const engine::FlowResult r = engine::RunFlowQuery(db, filter, admin);
        rows = r.size();
        end = r.endBalance();
    };

    std::size_t bytes = 0;
    auto bare = [&] {
        engine::Statement q = db.prepare(
            "select a.RecordId,a.TypeId,a.Rdate,a.RecordType,a.Rmoney,c.ShortName,a.Remark,b.UserName,a.BankId,"
            "y.Linkman,a.piaohao from consume_record a join UserDoc b on a.Customer=b.userid join BankType c on "
            "a.BankId=c.BankId left join AddressList y on a.Linkid=y.Linkid where 1=1 and a.BankId=:bank"
            " order by a.Rdate,a.sn");
        q.bind(":bank", bank);
        bytes = 0;
        while (q.step())
            for (int i = 0; i < 11; ++i) bytes += i == 4 ? static_cast<std::size_t>(q.int64(i) & 1) : q.view(i).size();
    };
    // Alternating runs, so that a busy machine slows both sides alike.
    std::vector<double> flowTimes, bareTimes;
    for (int i = 0; i < 7; ++i) {
        flowTimes.push_back(bench::timeMedian(1, flow));
        bareTimes.push_back(bench::timeMedian(1, bare));
    }
    const double flowMs = bench::median(flowTimes), bareMs = bench::median(bareTimes);
    std::printf("account %s: %zu rows, end balance %s (%zu bytes of text read bare)\n", bank.c_str(), rows,
                end.format().c_str(), bytes);
    bench::reportRatio("flow of the busiest account with balance", flowMs, bareMs);
}

bench::RegisterQueryCase reg("flow", runFlow);

} // namespace
