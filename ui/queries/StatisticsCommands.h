// The commands of the statistics windows: "收入分析" (hint "Earning") and
// "支出分析" (hint "Consume").
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterStatisticsCommands(engine::Session& session);

} // namespace ui
