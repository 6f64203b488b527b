/*
 * Writes the demonstration household's desktop settings. The calendar kinds section is emptied and
 * refilled with all eight hint kinds on, the lunar line is switched on, and the administrator's
 * navigation bar gets eight everyday commands.
 */
#include "engine/shell/DemoSettings.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/Edition.h"
#include "engine/shell/NavigationButtons.h"
#include "engine/shell/SettingsFile.h"
#include "engine/shell/SettingsKeys.h"

namespace engine {

void WriteDemoDesktopSettings(SettingsFile& settings, Database& db)
{
    // Erasing first means no kind from earlier settings remains beside the eight written below.
    settings.eraseSection(settings::CalendarKindsSection);
    for (const char* label : {CalendarIncome, CalendarExpense, CalendarTransfer, CalendarLentDue, CalendarBorrowedDue,
                              CalendarReceivableDue, CalendarPayableDue, CalendarNotes})
        settings.writeBool(settings::CalendarKindsSection, label, true);
    settings.writeBool(settings::LunarSection, settings::ShowLunar, true);

    ApplyNavigationSettings(db, AdminUserId, settings,
                            {"支出登记", "收入登记", "银行转帐", "借出登记", "借入登记", "人员流水查询", "每月结余表", "数据备份"},
                            true);
}

} // namespace engine
