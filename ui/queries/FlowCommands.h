// The flow commands of the menus: "帐户流水查询" (by account) and
// "人员流水查询" (by person).
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterFlowCommands(engine::Session& session);

} // namespace ui
