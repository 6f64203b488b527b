// The settings of a demonstration household: every calendar hint kind shown,
// the lunar line on, so that a demo calendar shows income, expenses,
// transfers, loans and open items falling due, and notes; and the everyday
// commands on the start desktop's navigation bar, with the hints and pictures
// of the household's menu.
#pragma once

namespace engine {

class Database;
class SettingsFile;

void WriteDemoDesktopSettings(SettingsFile& settings, Database& db);

} // namespace engine
