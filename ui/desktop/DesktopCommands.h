// The start desktop's commands: "启动桌面" opens it, "导航栏设置" opens the
// navigation bar settings and rebuilds the desktop after they were applied.
#pragma once

namespace engine {
class Session;
}

namespace ui {

void RegisterDesktopCommands(engine::Session& session);

} // namespace ui
