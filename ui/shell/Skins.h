// Skins: Qt style sheets kept as ".SKN" files in the session's data folder's "skin"
// folder. A few ship with the program and are put there once, on the first
// start.
#pragma once
#include <QString>
#include <QStringList>

namespace engine { class Session; }

namespace ui {

// The data folder's skin folder, created when missing; throws engine::Error
// "创建皮肤文件夹失败！" when it cannot be made.
QString SkinFolder(engine::Session& session);
// Puts the shipped skins into the skin folder, each once (ShippedFiles.h): a
// skin the user deleted does not come back. Returns the reason when the folder
// or a file could not be written, else "".
QString InstallShippedSkins(engine::Session& session);
// File names of the ".SKN" files (any letter case) of the skin folder, sorted.
QStringList SkinFiles(engine::Session& session);
// The stored form of a skin path: "./skin/" + file name.
QString SkinPathFor(const QString& fileName);
// Resolves a stored path against the data folder; applies the style sheet to the
// whole program. False when the file is missing or unreadable (nothing changes).
bool ApplySkin(engine::Session& session, const QString& storedPath);
void RemoveSkin();
// The stored path of the skin in use ("" for none) and its application.
QString CurrentSkinSetting(engine::Session& session);
void SaveSkinSetting(engine::Session& session, const QString& storedPath);
// Applies the stored skin when its file exists.
void ApplyStoredSkin(engine::Session& session);

} // namespace ui
