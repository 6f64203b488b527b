/*
 * Holds a non-owning pointer to the program session; Sysvalue throws engine::Error while none is
 * set, and SetSysvalue(nullptr) clears it again.
 */
#include "ui/app/Session.h"

#include "engine/Error.h"

namespace ui {

namespace {
engine::Tsysvalue* g_session = nullptr;
} // namespace

engine::Tsysvalue& Sysvalue()
{
    if (!g_session) throw engine::Error("程序会话尚未建立");
    return *g_session;
}

bool HasSysvalue() { return g_session != nullptr; }
void SetSysvalue(engine::Tsysvalue* session) { g_session = session; }

} // namespace ui
