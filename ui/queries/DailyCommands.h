// Commands of the daily summaries: "每日收入表" (hint "Earning") opens the
// daily income summary, "每日支出表" (hint "payout") the daily expense
// summary; one window per kind.
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterDailyCommands(engine::Session& session);

} // namespace ui
