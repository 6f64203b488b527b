/*
 * Converts between QFont and the engine's FontSpec, where the style is a bit set and colours use
 * the Windows layout. It loads and saves the greeting font and colour through the session, builds
 * the program font from the string table, and registers installed CJK fonts as substitutes for
 * Windows face names.
 */
#include "ui/kit/Fonts.h"

#include "engine/shell/StringTable.h"
#include "engine/shell/Session.h"
#include "ui/kit/Text.h"

#include <QStringList>

namespace ui {

namespace {
// Packs the font's styles into bits: bold 1, italic 2, underline 4, strike-out 8. A bold italic
// font gives 3, and the loaders read the same bits back.
int styleBits(const QFont& f)
{
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}
// Colours are stored as the Windows colour value 0x00BBGGRR.
int windowsColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
} // namespace

QFont LoadGreetingFont(engine::Session& session, const QFont& current)
{
    // The current font goes to the session as a spec, so that it can serve as the answer when
    // nothing is stored.
    engine::FontSpec now;
    now.name = Std(current.family());
    now.size = current.pointSize();
    now.style = styleBits(current);
    const auto spec = session.loadFont(now);
    // A size of zero or less from the session falls back to 9 points.
    QFont f(Utf8(spec.name), spec.size > 0 ? spec.size : 9);
    f.setBold(spec.style & 1);
    f.setItalic(spec.style & 2);
    f.setUnderline(spec.style & 4);
    f.setStrikeOut(spec.style & 8);
    return f;
}

QColor LoadGreetingColour(engine::Session& session, const QColor& current)
{
    // The current colour, packed the same way, is the fallback. For example, the default (0x1f,
    // 0x5f, 0x8b) is written and read back as 0x8b5f1f.
    const int v = session.settings().readInt("滚动栏目", "Color", windowsColour(current));
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

QFont DefaultGreetingFont() { return QFont(QStringLiteral("宋体"), 12); }
QColor DefaultGreetingColour() { return QColor(0x1f, 0x5f, 0x8b); }

engine::FontSpec GreetingFontSpec(const QFont& font, const QColor& colour)
{
    engine::FontSpec spec;
    spec.name = Std(font.family());
    spec.charSet = 134; // GB2312, what the classic font dialog stores for Chinese faces
    spec.color = windowsColour(colour);
    spec.size = font.pointSize();
    spec.style = styleBits(font);
    // Negative pixel height at 96 dpi, rounded half up: 12 points gives -(1152+36)/72 = -16, and 9
    // points gives -900/72 = -12.
    spec.height = -(font.pointSize() * 96 + 36) / 72;
    return spec;
}

void SaveGreetingFont(engine::Session& session, const QFont& font, const QColor& colour)
{
    session.saveFont(GreetingFontSpec(font, colour));
}

void InstallFontSubstitutes()
{
    const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")};
    // Each of these face names gets the same four fallbacks, tried in the listed order.
    for (const char* name : {"宋体", "新宋体", "黑体", "楷体", "仿宋", "微软雅黑", "SimSun", "SimHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

QFont ProgramFont()
{
    bool ok = false;
    int size = Str(engine::str::FontSize).toInt(&ok);
    // A size string that is not a number, or is not positive, gives 9 points.
    if (!ok || size <= 0) size = 9;
    QString family = Str(engine::str::FontName);
    if (family.isEmpty()) family = QStringLiteral("宋体");
    return QFont(family, size);
}

} // namespace ui
