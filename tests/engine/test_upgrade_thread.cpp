// The start-up upgrade worker, started and joined over and over on a real
// database file as the splash window does at every start: each run must hand
// back the result of its own upgrade. (Run under -fsanitize=thread as well: a
// worker that writes its result before the object holding it is complete is a
// data race even on the runs where it happens not to crash.)
#include "support/TestSupport.h"

#include "engine/store/SchemaUpgradeThread.h"

TEST(UpgradeThread, StartedAndJoinedManyTimesEachRunKeepsItsResult)
{
    testsupport::TempFolder tmp;
    auto db = engine::CreateBaseDatabaseFile(tmp.file("Quorvanta.mdb"));
    {
        engine::SchemaUpgradeThread first(*db);
        const auto& result = first.wait();
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_GT(result.stepsRun.size(), 20u); // the whole upgrade of a base database
    }
    for (int run = 0; run < 400; ++run) {
        engine::SchemaUpgradeThread worker(*db);
        if (run % 4 == 3) continue; // destroyed without waiting: the destructor joins
        const auto& result = worker.wait();
        ASSERT_TRUE(result.ok) << "run " << run << ": " << result.message;
        // Every run at least counts the default menu; an empty list means the
        // worker's result was overwritten.
        ASSERT_FALSE(result.executed.empty()) << "run " << run;
        ASSERT_TRUE(worker.finished());
    }
    EXPECT_EQ(db->scalarInt("select count(*) from Menus where MUser='standard'"), 78);
}
