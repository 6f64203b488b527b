// The commands of the day sheets: "收入登记" opens the income sheet
// ("Fearning"), "支出登记" the expense sheet ("FConsume").
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterLedgerSheetCommands(engine::Session& session);

} // namespace ui
