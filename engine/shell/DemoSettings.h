// The settings of a demonstration household: every calendar hint kind shown,
// the lunar line on, so that a demo calendar shows income, expenses,
// transfers, loans and open items falling due, and notes.
#pragma once

namespace engine {

class SettingsFile;

void WriteDemoDesktopSettings(SettingsFile& settings);

} // namespace engine
