// Opening the data folder's database from the command line, the same way the
// program chooses it at start-up (without ever showing a dialog).
#pragma once
#include "cli/CliCommand.h"
#include "engine/shell/Session.h"

#include <memory>
#include <ostream>

namespace cli {

// Opens the session on the data folder. create: make the default database when
// the folder has none (as a first start does); otherwise that is an error.
// Throws engine::Error with a readable message.
std::unique_ptr<engine::Session> openHome(const Args& args, bool create);

// Opens and upgrades, as a start of the program does; on an upgrade failure it
// prints the message and throws.
std::unique_ptr<engine::Session> openHomeUpgraded(const Args& args);

// Tables, menu rows, festivals and counters of the database.
void printDatabaseSummary(engine::Database& db, std::ostream& out);

} // namespace cli
