// Commands of the transfer sheet: "银行转帐" opens the bank transfer sheet.
#pragma once

namespace engine { class Tsysvalue; }

namespace ui {

void RegisterTransferCommands(engine::Tsysvalue& session);

} // namespace ui
