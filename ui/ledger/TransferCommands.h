// Commands of the transfer sheet: "银行转帐" opens the bank transfer sheet.
#pragma once

namespace ui {

void RegisterTransferCommands();

} // namespace ui
