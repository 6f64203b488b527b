// Commands of the transfer sheet: "银行转帐" opens the bank transfer sheet.
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterTransferCommands(engine::Session& session);

} // namespace ui
