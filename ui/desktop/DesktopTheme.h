// A stored colour value (0x00BBGGRR, as the settings and the session keep
// the theme's colours) as a QColor.
#pragma once
#include <QColor>

namespace ui {

// 0x00BBGGRR: red in the low byte, blue in the high one.
inline QColor StoredColour(unsigned value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace ui
