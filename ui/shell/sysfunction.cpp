/*
 * Helpers shared by the windows: a one-time resource registration, a process-wide session pointer
 * handed out by Sysvalue, pictures and icons from the ":/pictures/" resources, input-method
 * switching through ibus or fcitx5, and the greeting and program fonts. The font and colour
 * helpers go through Sysvalue, so SetSysvalue must have been called first. ActivatePreferredIme
 * only skips the switch when no session is set.
 */
#include "ui/shell/sysfunction.h"

#include "engine/Error.h"
#include "engine/shell/StringTable.h"
#include "ui/kit/MessageService.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QStandardPaths>

// Resources compiled into the static window library must be registered by
// name, or the linker drops them.
static void initProgramResources()
{
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(templates);
}

namespace ui {

void InitResources()
{
    // A static flag makes repeated calls do nothing. The window icon is set only when a
    // QApplication already exists.
    static bool done = false;
    if (done) return;
    done = true;
    initProgramResources();
    if (qApp) QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/APPICON.png")));
}

namespace {
engine::Tsysvalue* g_session = nullptr;
} // namespace

engine::Tsysvalue& Sysvalue()
{
    // A call made before SetSysvalue, or after it was reset to nullptr, throws instead of
    // dereferencing null.
    if (!g_session) throw engine::Error("程序会话尚未建立");
    return *g_session;
}

bool HasSysvalue() { return g_session != nullptr; }
void SetSysvalue(engine::Tsysvalue* session) { g_session = session; }

QString Str(int id) { return QString::fromStdString(engine::LoadStr(id)); }
QString Utf8(const std::string& s) { return QString::fromStdString(s); }
std::string Std(const QString& s) { return s.toStdString(); }

QPixmap JpegResource(const QString& name)
{
    return QPixmap(QStringLiteral(":/pictures/") + name + QStringLiteral(".jpg"));
}

bool LoadJpegResource(QLabel* label, const QString& name)
{
    const QPixmap p = JpegResource(name);
    if (p.isNull()) return false;
    label->setPixmap(p);
    return true;
}

bool LoadImageListResources(QVector<QIcon>& list, const QString& names, bool append)
{
    if (!append) list.clear();
    // Names are upper-cased and empty entries skipped, so "bmp_save, ,bmp_del" loads BMP_SAVE.png
    // and BMP_DEL.png.
    for (const QString& raw : names.toUpper().split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        if (name.isEmpty()) continue;
        const QString path = QStringLiteral(":/pictures/") + name + QStringLiteral(".png");
        QPixmap p(path);
        if (p.isNull()) {
            // Stops at the first missing picture; icons loaded before it stay in the list.
            MessageService::information(nullptr, QStringLiteral("装入图片资源失败！") + QStringLiteral("找不到图片资源 ") + name);
            return false;
        }
        list.push_back(QIcon(p));
    }
    return true;
}

QIcon MenuImage(int index)
{
    if (index < 0) return {};
    // Numbers are zero-padded to two digits: 3 gives MENU_03.png and 14 gives MENU_14.png.
    const QPixmap p(QStringLiteral(":/pictures/MENU_%1.png").arg(index, 2, 10, QLatin1Char('0')));
    return p.isNull() ? QIcon() : QIcon(p);
}

QStringList ListInputMethods()
{
    QStringList names;
    auto run = [](const QString& program, const QStringList& args) -> QString {
        if (QStandardPaths::findExecutable(program).isEmpty()) return {};
        QProcess p;
        p.start(program, args);
        // A missing program, a run longer than 1.5 s or a non-zero exit all give the empty answer.
        if (!p.waitForFinished(1500) || p.exitCode() != 0) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString ibus = run(QStringLiteral("ibus"), {QStringLiteral("list-engine"), QStringLiteral("--name-only")});
    for (const QString& line : ibus.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) names << line.trimmed();
    // The fcitx5 profile is read only when ibus listed nothing.
    if (names.isEmpty()) {
        // fcitx5 has no list command of its own; its profile names the methods.
        QFile profile(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/fcitx5/profile"));
        if (profile.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(profile.readAll()).split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("Name="))) names << line.mid(5).trimmed();
        }
    }
    names.removeDuplicates();
    return names;
}

void ActivatePreferredIme(QWidget* edit)
{
    if (HasSysvalue()) {
        const QString wanted = Utf8(Sysvalue().imeName());
        // With a name set, ibus is tried before fcitx5-remote; neither call waits for the switch
        // to finish.
        if (!wanted.isEmpty()) {
            // The name goes to the framework as one argument, never through a shell.
            if (!QStandardPaths::findExecutable(QStringLiteral("ibus")).isEmpty())
                QProcess::startDetached(QStringLiteral("ibus"), {QStringLiteral("engine"), wanted});
            else if (!QStandardPaths::findExecutable(QStringLiteral("fcitx5-remote")).isEmpty())
                QProcess::startDetached(QStringLiteral("fcitx5-remote"), {QStringLiteral("-s"), wanted});
        }
    }
    if (edit) edit->setInputMethodHints(Qt::ImhNone);
}

QFont LoadFont(const QFont& current)
{
    engine::FontSpec now;
    now.name = Std(current.family());
    now.size = current.pointSize();
    // The style bits are 1 bold, 2 italic, 4 underline and 8 strike-out, so a bold italic font
    // gives 3.
    now.style = (current.bold() ? 1 : 0) | (current.italic() ? 2 : 0) | (current.underline() ? 4 : 0) |
                (current.strikeOut() ? 8 : 0);
    const auto spec = Sysvalue().loadFont(now);
    // A stored size of zero or below falls back to 9 points.
    QFont f(Utf8(spec.name), spec.size > 0 ? spec.size : 9);
    f.setBold(spec.style & 1);
    f.setItalic(spec.style & 2);
    f.setUnderline(spec.style & 4);
    f.setStrikeOut(spec.style & 8);
    return f;
}

QColor LoadFontColour(const QColor& current)
{
    // Stored as the Windows colour value 0x00BBGGRR.
    const int fallback = current.red() | (current.green() << 8) | (current.blue() << 16);
    const int v = Sysvalue().settings().readInt("滚动栏目", "Color", fallback);
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

void SaveFont(const QFont& font, const QColor& colour)
{
    engine::FontSpec spec;
    spec.name = Std(font.family());
    spec.charSet = 134; // GB2312, what the classic font dialog stores for Chinese faces
    spec.color = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    spec.size = font.pointSize();
    spec.style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
    // Converts the point size to a negative pixel height at 96 dpi, rounded: 9 pt gives -(864 +
    // 36) / 72 = -12.
    spec.height = -(font.pointSize() * 96 + 36) / 72;
    Sysvalue().saveFont(spec);
}

void InstallFontSubstitutes()
{
    const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")};
    // Each Windows face name gets the same list, which Qt tries in order when that face is not
    // installed.
    for (const char* name : {"宋体", "新宋体", "黑体", "楷体", "仿宋", "微软雅黑", "SimSun", "SimHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

QFont ProgramFont()
{
    bool ok = false;
    int size = Str(engine::str::FontSize).toInt(&ok);
    // A size string that is not a number, or is zero or negative, falls back to 9 points. An empty
    // family falls back to 宋体.
    if (!ok || size <= 0) size = 9;
    QString family = Str(engine::str::FontName);
    if (family.isEmpty()) family = QStringLiteral("宋体");
    return QFont(family, size);
}

} // namespace ui
