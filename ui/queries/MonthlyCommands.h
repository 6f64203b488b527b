// The commands of the monthly balance ("每月结余表", "每月费用") and of the
// per-person analysis ("人员收支分析").
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterMonthlyCommands(engine::Session& session);

} // namespace ui
