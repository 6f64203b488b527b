// The commands of the master-data windows: the two category trees, the people
// list and the accounts window in its two modes.
#pragma once
#include <QString>

namespace engine {
class Session;
}

namespace ui {

// The window name of each command ("Ftype_tree_1", "Fpersonnel", "FBankDoc_2", ...)
// for the caption and hint it is run with; empty for other captions.
QString MasterDataWindowName(const QString& caption, const QString& hint);

// The windows the commands open work on session.
void RegisterMasterDataCommands(engine::Session& session);

} // namespace ui
