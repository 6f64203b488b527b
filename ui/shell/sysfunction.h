// Shared window helpers: the session of the running program, finding open
// windows by name, pictures from the program's resources, the preferred input
// method and the greeting font.
#pragma once
#include "engine/shell/Tsysvalue.h"
#include "ui/app/OpenWindows.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QVector>

class QLabel;
class QMdiArea;
class QWidget;

namespace ui {

// Registers the program's compiled-in resources (pictures, skins, help,
// report templates); call once before any window is made.
void InitResources();

// The session object of the program (set once at start-up; tests set their own).
engine::Tsysvalue& Sysvalue();
bool HasSysvalue();
void SetSysvalue(engine::Tsysvalue* session);

// Picture named "WAITFOR", "backgroud", "ABOUT" into a label; false when absent.
bool LoadJpegResource(QLabel* label, const QString& name);
QPixmap JpegResource(const QString& name);
// Comma-separated bitmap names ("BMP_SAVE,BMP_DEL"), upper-cased, into icons.
// Any failure shows "装入图片资源失败！" with the reason and returns false.
bool LoadImageListResources(QVector<QIcon>& list, const QString& names, bool append = false);
// Image number n of the main menu, or a null icon.
QIcon MenuImage(int index);

// Switches the desktop's input method to the preferred one, when one is set and
// an input method framework (ibus, fcitx5) is present, then lets the system
// decide the control's input mode.
void ActivatePreferredIme(QWidget* edit);
// Input methods the desktop can list; empty when no framework answers.
QStringList ListInputMethods();

// The greeting font, stored in the settings file.
QFont LoadFont(const QFont& current);
void SaveFont(const QFont& font, const QColor& colour);
QColor LoadFontColour(const QColor& current);

// The program's window font: string 774 at the size of string 775.
QFont ProgramFont();
// Maps the Windows font names of the string table to installed CJK fonts.
void InstallFontSubstitutes();

QString Str(int id);
QString Utf8(const std::string& s);
std::string Std(const QString& s);

} // namespace ui
