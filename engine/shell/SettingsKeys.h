// Every section and key of the settings file, with the defaults the program
// uses when a key is missing. Section and key names are the string table's
// texts; the text is what counts in the file.
#pragma once
#include <string>

namespace engine::settings {

// [Skin]
inline constexpr const char* SkinSection = "Skin";
inline constexpr const char* SkinLoadFrom = "LoadFrom";               // path; empty = no skin

// [数据库设置]
inline constexpr const char* DatabaseSection = "数据库设置";
inline constexpr const char* DatabasePath = "数据库路径";              // path; empty

// [系统设置]
inline constexpr const char* SystemSection = "系统设置";
inline constexpr const char* BackupPath = "备份路径";                  // empty = BACK in the data folder
inline constexpr const char* ImeSetting = "输入法设置";                // input method name; empty

// [滚动栏目] greeting and its font
inline constexpr const char* GreetingSection = "滚动栏目";
inline constexpr const char* GreetingText = "问候语";
inline constexpr const char* FontName = "Name";
inline constexpr const char* FontCharSet = "CharSet";
inline constexpr const char* FontColor = "Color";
inline constexpr const char* FontSize = "Size";
inline constexpr const char* FontStyle = "Style";
inline constexpr const char* FontHeight = "Height";

// [日历显示] one boolean key per calendar hint kind, in display order.
inline constexpr const char* CalendarKindsSection = "日历显示";

// [农历]
inline constexpr const char* LunarSection = "农历";
inline constexpr const char* ShowLunar = "显示农历";                   // bool, false

// [导航栏]
inline constexpr const char* NavSection = "导航栏";
inline constexpr const char* NavVisible = "是否显示导航栏";             // bool, true
inline constexpr const char* NavButtonCount = "ButtonCount";           // int, 0
inline constexpr const char* NavTheme = "主题颜色";                    // "Mblue"
inline constexpr const char* NavDefaultTheme = "Mblue";

// [Button1] ... [ButtonN]
inline std::string NavButtonSection(int n) { return "Button" + std::to_string(n); }
inline constexpr const char* NavButtonCaption = "Caption";
inline constexpr const char* NavButtonParas = "Paras";
inline constexpr const char* NavButtonImage = "ImageIndex";            // int, 0

// [在线升级] the updater's own section
inline constexpr const char* UpdateSection = "在线升级";
inline constexpr const char* UpdateServer = "服务器域名";
inline constexpr const char* UpdateCurrentVersion = "当前版本";
inline constexpr const char* UpdateLastTime = "最后升级时间";

// "欢迎使用<<家庭Linvoral>>"
std::string DefaultGreeting();

} // namespace engine::settings
