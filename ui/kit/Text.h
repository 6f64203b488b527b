// Text helpers shared by every window: the program's string table entries and
// the conversions between the engine's UTF-8 strings and Qt's strings.
#pragma once
#include <QString>
#include <string>

namespace ui {

// String number id of the program's string table.
QString Str(int id);
QString Utf8(const std::string& s);
std::string Std(const QString& s);

} // namespace ui
