// The commands of database maintenance: "数据备份" opens the backup dialog,
// "数据恢复" the restore dialog, "数据初始化" the data clearing dialog, each once.
#pragma once

namespace engine { class Session; }

namespace ui {

void RegisterBackupCommands(engine::Session& session);

} // namespace ui
