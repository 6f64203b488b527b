// The commands of importing bills: "导入账单" opens the window FBillImport.
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterBillCommands(engine::Session& session);

} // namespace ui
