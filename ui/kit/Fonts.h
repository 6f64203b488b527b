// Fonts: the program's window font from the string table, the mapping of the
// string table's Windows font names to installed CJK fonts, and the greeting
// font the user keeps in the settings file.
#pragma once
#include <QColor>
#include <QFont>

namespace engine {
class Session;
struct FontSpec;
}

namespace ui {

// The program's window font: string 774 at the size of string 775.
QFont ProgramFont();
// Maps the Windows font names of the string table to installed CJK fonts.
void InstallFontSubstitutes();

// The greeting font and its colour, stored in the session's settings file;
// current is what is used when nothing is stored (the defaults below when the
// user never chose one).
QFont DefaultGreetingFont();
QColor DefaultGreetingColour();
QFont LoadGreetingFont(engine::Session& session, const QFont& current);
QColor LoadGreetingColour(engine::Session& session, const QColor& current);
void SaveGreetingFont(engine::Session& session, const QFont& font, const QColor& colour);
// The font and colour as the settings file keeps them.
engine::FontSpec GreetingFontSpec(const QFont& font, const QColor& colour);

} // namespace ui
