// The running program's session (current user, settings, open database) as
// start-up made it. Windows receive the session through their constructors and
// command handlers capture it when they are registered; this holder is for the
// few places that live outside any window (start-up, the screenshot tool, test
// homes) and for windows not yet handed the session.
#pragma once
#include "engine/shell/Tsysvalue.h"

namespace ui {

// The session of the program; throws engine::Error when none is set.
engine::Tsysvalue& Sysvalue();
bool HasSysvalue();
void SetSysvalue(engine::Tsysvalue* session);

} // namespace ui
