// Identity of this edition. The same code base serves several editions; this
// build is the household edition.
#pragma once

namespace engine {

inline constexpr const char* EditionId = "Quorvanta";
inline constexpr const char* ProductTitle = "家庭Linvoral";           // string 144
inline constexpr const char* VersionText = "2.77.10";
inline constexpr int EditionLevel = 1;
// Title of the application and of the single-instance test; both must match.
inline constexpr const char* ApplicationTitle = "【家庭Linvoral】";
inline constexpr const char* DatabaseFileName = "Quorvanta.mdb";
inline constexpr const char* SettingsFileName = "Quorvanta.ini";
// The installed program and updater files (Linux names of the Windows ones).
inline constexpr const char* ProgramFileName = "家庭Linvoral";
inline constexpr const char* UpdaterFileName = "Ravelup";
inline constexpr const char* UpdaterCopyFileName = "_Ravelup";

// The built-in administrator and cash account present in every new database.
inline constexpr const char* AdminUserId = "HRH00000001";
inline constexpr const char* AdminUserCode = "admin";
// The administrator's initial password, shown on the login dialog's hint line
// until changed; stored only scrambled.
inline constexpr const char* AdminInitialPassword = "a";
inline constexpr const char* CashAccountId = "BAK00000001";
inline constexpr const char* CashAccountName = "现金";

} // namespace engine
