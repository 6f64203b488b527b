/*
 * Wraps string-table lookup and the UTF-8 conversions between the engine's std::string and
 * QString.
 */
#include "ui/kit/Text.h"

#include "engine/shell/StringTable.h"

namespace ui {

QString Str(int id) { return QString::fromStdString(engine::LoadStr(id)); }
QString Utf8(const std::string& s) { return QString::fromStdString(s); }
std::string Std(const QString& s) { return s.toStdString(); }

} // namespace ui
