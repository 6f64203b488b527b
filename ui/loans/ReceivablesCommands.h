// Commands of the receivables window: "应收应付查询" (hint "ysyf") and
// "借款欠款查询" open it for loans and open items, "预收预付查询" (hint "usuf",
// or no hint) for prepayments; one window per mode.
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterReceivablesCommands(engine::Session& session);

} // namespace ui
