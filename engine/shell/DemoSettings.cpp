#include "engine/shell/DemoSettings.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

namespace engine {

void WriteDemoDesktopSettings(SettingsFile& settings)
{
    settings.eraseSection(settings::CalendarKindsSection);
    for (const char* label : {CalendarIncome, CalendarExpense, CalendarTransfer, CalendarLentDue, CalendarBorrowedDue,
                              CalendarReceivableDue, CalendarPayableDue, CalendarNotes})
        settings.writeBool(settings::CalendarKindsSection, label, true);
    settings.writeBool(settings::LunarSection, settings::ShowLunar, true);
}

} // namespace engine
