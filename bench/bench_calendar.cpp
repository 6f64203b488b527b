// Cost of rebuilding the calendar messages over the demo ledger of about a
// million lines, with every hint kind switched on, for the administrator (all
// people) and for one person: the full rebuild (over the day sums the schema
// keeps current, and the loans and open items), the notes-only rebuild, the
// bare single pass over every ledger line that a rebuild from the lines would
// cost at least, and the five grouped statements (one per ledger kind) of the
// rebuild done literally.
//
// The rebuild writes the CalMsg table, so it runs on a copy of the demo ledger
// in its own folder (made from /tmp/qv-bench-posting when that exists, else
// built). Arguments: [folder] [lines].
#include "BenchSupport.h"

#include "engine/Edition.h"
#include "engine/calendar/CalendarMessages.h"

#include <cstdio>
#include <functional>

namespace {

// Median and best of several runs, in milliseconds: the machine is shared,
// so the best run shows the cost with the least interference.
struct Timing {
    double median = 0;
    double best = 0;
};

Timing timeRuns(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = bench::Clock::now();
        work();
        times.push_back(bench::msSince(t0));
    }
    return {bench::median(times), *std::min_element(times.begin(), times.end())};
}

// Every ledger line with a person, read once with the columns the rebuild's
// pass reads, and nothing summed or written.
long long barePass(engine::Database& db)
{
    engine::Statement q(db, "select recordid, Rdate, Rmoney from consume_record where Customer is not null");
    long long sum = 0;
    while (q.step()) sum += q.int64(2) + static_cast<long long>(q.view(1).size());
    return sum;
}

// One grouped insert per ledger kind, each a pass of its own over the ledger.
void fivePasses(engine::Database& db)
{
    struct Pass {
        const char* label;
        const char* dateColumn;
        const char* valueColumn;
        const char* condition;
    };
    const Pass passes[] = {
        {"收入", "Rdate", "Rmoney", "RecordId like 'SRH%'"},
        {"支出", "Rdate", "Rmoney", "RecordId like 'XFH%'"},
        {"转账", "Rdate", "Rmoney", "RecordId like 'BCK%' and Rmoney>0"},
        {"借出到期", "Paydate", "Rye", "RecordId like 'JCH%' and Rye<>0"},
        {"借入到期", "Paydate", "Rye", "RecordId like 'JRH%' and Rye<>0"},
    };
    engine::Transaction tx(db);
    db.exec("delete from CalMsg");
    int xlh = 1;
    for (const auto& p : passes) {
        engine::Statement st(db, std::string("insert into CalMsg(xlh,MDate,MType,MValue) select :xlh, ") + p.dateColumn +
                                     ", :label, sum(" + p.valueColumn + ") from consume_record where Customer like '%' and " +
                                     p.condition + " group by " + p.dateColumn);
        st.bind(":xlh", xlh++).bind(":label", p.label);
        st.exec();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    const auto folder = bench::folderArg(argc, argv, "qv-bench-calendar");
    bench::copyPostingDemo(folder);
    auto db = bench::openDemo(folder, bench::linesArg(argc, argv));
    const long long lines = db->scalarInt("select count(*) from consume_record");

    engine::CalendarKindSettings kinds;
    for (const char* label : {engine::CalendarIncome, engine::CalendarExpense, engine::CalendarTransfer,
                              engine::CalendarLentDue, engine::CalendarBorrowedDue, engine::CalendarReceivableDue,
                              engine::CalendarPayableDue, engine::CalendarNotes})
        kinds.push_back({label, true});
    engine::LoggedInUser admin;
    admin.UserId = engine::AdminUserId;
    admin.IsAdmin = true;
    engine::LoggedInUser person;
    person.UserId = db->scalarText("select Customer from consume_record where recordid like 'XFH%' limit 1");

    constexpr int kRuns = 7;
    std::size_t entries = 0;
    const Timing bare = timeRuns(kRuns, [&] { barePass(*db); });
    const Timing full = timeRuns(kRuns, [&] { entries = engine::RebuildCalendarMessages(*db, kinds, admin).size(); });
    const Timing notes = timeRuns(kRuns, [&] {
        engine::RebuildCalendarMessages(*db, kinds, admin, engine::CalendarRebuild::NotesOnly);
    });
    const Timing own = timeRuns(kRuns, [&] { engine::RebuildCalendarMessages(*db, kinds, person); });
    const Timing five = timeRuns(3, [&] { fivePasses(*db); });

    std::printf("%lld ledger lines, %zu calendar entries, median and best of %d runs\n", lines, entries, kRuns);
    auto row = [](const char* what, Timing t) { std::printf("%-38s %8.1f ms %8.1f ms", what, t.median, t.best); };
    row("bare single pass over the ledger", bare);
    std::printf("\n");
    row("full rebuild (administrator)", full);
    std::printf("  %.2fx the bare pass\n", full.median / bare.median);
    row("full rebuild (one person)", own);
    std::printf("\n");
    row("notes-only rebuild", notes);
    std::printf("\n");
    row("five grouped passes (amounts only)", five);
    std::printf("  %.2fx the full rebuild\n", five.median / full.median);
    return 0;
}
