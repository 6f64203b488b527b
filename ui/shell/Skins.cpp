/*
 * Finds, fills and applies the skin folder. SkinFolder makes the data folder's skin directory,
 * InstallShippedSkins copies the compiled-in style sheets into it, and stored paths are resolved
 * against the data folder before ApplySkin loads one into the whole application. The stored path
 * itself lives in the session settings, which CurrentSkinSetting and SaveSkinSetting read and
 * write.
 */
#include "ui/shell/Skins.h"

#include "engine/Error.h"
#include "engine/shell/SettingsKeys.h"
#include "ui/kit/ShippedFiles.h"
#include "engine/shell/Session.h"
#include "ui/kit/Text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ui {

QString SkinFolder(engine::Session& session)
{
    const QString folder = QDir(Utf8(session.dataFolder())).filePath(QStringLiteral("skin"));
    if (!QDir().mkpath(folder)) throw engine::Error("创建皮肤文件夹失败！");
    return folder;
}

QString InstallShippedSkins(engine::Session& session)
{
    try {
        // Called only to create the folder; its failure becomes the returned reason instead of an
        // exception.
        SkinFolder(session);
    } catch (const engine::Error& e) {
        return Utf8(e.what());
    }
    QStringList names;
    for (const QFileInfo& shipped : QDir(QStringLiteral(":/skin")).entryInfoList(QDir::Files)) names << shipped.fileName();
    QString error;
    InstallShippedFiles(Utf8(session.dataFolder()), QStringLiteral(":/skin"), names, QStringLiteral("skin"), &error);
    return error;
}

QStringList SkinFiles(engine::Session& session)
{
    QStringList out;
    for (const QFileInfo& f : QDir(SkinFolder(session)).entryInfoList(QDir::Files, QDir::Name))
        if (f.suffix().compare(QStringLiteral("skn"), Qt::CaseInsensitive) == 0) out << f.fileName();
    return out;
}

QString SkinPathFor(const QString& fileName) { return QStringLiteral("./skin/") + fileName; }

namespace {
QString resolve(engine::Session& session, const QString& stored)
{
    QString p = stored.trimmed();
    // Backslashes become slashes so that a path stored with Windows separators still resolves; for
    // example ".\skin\Blue.skn" becomes the data folder's skin/Blue.skn once joined and cleaned.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(p)) p = QDir(Utf8(session.dataFolder())).filePath(p);
    return QDir::cleanPath(p);
}
} // namespace

bool ApplySkin(engine::Session& session, const QString& storedPath)
{
    if (storedPath.trimmed().isEmpty()) return false;
    QFile f(resolve(session, storedPath));
    if (!f.open(QIODevice::ReadOnly)) return false;
    qApp->setStyleSheet(QString::fromUtf8(f.readAll()));
    return true;
}

void RemoveSkin() { qApp->setStyleSheet(QString()); }

QString CurrentSkinSetting(engine::Session& session)
{
    return Utf8(session.settings().readString(engine::settings::SkinSection, engine::settings::SkinLoadFrom));
}

void SaveSkinSetting(engine::Session& session, const QString& storedPath)
{
    session.settings().writeString(engine::settings::SkinSection, engine::settings::SkinLoadFrom, Std(storedPath));
}

void ApplyStoredSkin(engine::Session& session)
{
    const QString stored = CurrentSkinSetting(session);
    // A stored skin whose file cannot be read is ignored, so the program starts with the default
    // look.
    if (!stored.isEmpty()) ApplySkin(session, stored);
}

} // namespace ui
