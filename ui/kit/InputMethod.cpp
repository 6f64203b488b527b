/*
 * Keeps one program-wide preferred input method name, lists the engines the desktop's input method
 * framework reports, and switches the desktop to the preferred engine on request. ListInputMethods
 * asks ibus first and reads the fcitx5 profile only when ibus yields no names.
 * ActivatePreferredIme reads the name stored by SetPreferredInputMethod and calls whichever
 * framework tool is installed.
 */
#include "ui/kit/InputMethod.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace ui {

namespace {
QString& preferred()
{
    // A function-local static, created on first use and shared by every caller; it stays empty
    // until a name is set.
    static QString name;
    return name;
}
} // namespace

// Trimming means a name made only of spaces is stored as empty, which ActivatePreferredIme treats
// as no preference.
void SetPreferredInputMethod(const QString& name) { preferred() = name.trimmed(); }
QString PreferredInputMethod() { return preferred(); }

QStringList ListInputMethods()
{
    QStringList names;
    auto run = [](const QString& program, const QStringList& args) -> QString {
        if (QStandardPaths::findExecutable(program).isEmpty()) return {};
        QProcess p;
        p.start(program, args);
        // A missing program, a run longer than 1500 ms or a nonzero exit code all give an empty
        // string, so a failing framework counts as listing nothing.
        if (!p.waitForFinished(1500) || p.exitCode() != 0) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString ibus = run(QStringLiteral("ibus"), {QStringLiteral("list-engine"), QStringLiteral("--name-only")});
    // SkipEmptyParts drops blank lines, so a trailing newline adds no empty name.
    for (const QString& line : ibus.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) names << line.trimmed();
    if (names.isEmpty()) {
        // fcitx5 has no list command of its own; its profile names the methods.
        QFile profile(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/fcitx5/profile"));
        if (profile.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(profile.readAll()).split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("Name="))) names << line.mid(5).trimmed();
        }
    }
    // A name that appears twice is kept once, at its first position.
    names.removeDuplicates();
    return names;
}

void ActivatePreferredIme(QWidget* edit)
{
    const QString wanted = preferred();
    if (!wanted.isEmpty()) {
        // The name goes to the framework as one argument, never through a shell.
        if (!QStandardPaths::findExecutable(QStringLiteral("ibus")).isEmpty())
            QProcess::startDetached(QStringLiteral("ibus"), {QStringLiteral("engine"), wanted});
        else if (!QStandardPaths::findExecutable(QStringLiteral("fcitx5-remote")).isEmpty())
            QProcess::startDetached(QStringLiteral("fcitx5-remote"), {QStringLiteral("-s"), wanted});
    }
    if (edit) edit->setInputMethodHints(Qt::ImhNone);
}

} // namespace ui
