// Skins: Qt style sheets kept as ".SKN" files in the data folder's "skin"
// folder. A few ship with the program and are put there on start-up.
#pragma once
#include <QString>
#include <QStringList>

namespace ui {

// The data folder's skin folder, created when missing; throws engine::Error
// "创建皮肤文件夹失败！" when it cannot be made.
QString SkinFolder();
// Copies the shipped skins into the skin folder when they are not there yet.
void InstallShippedSkins();
// File names of the ".SKN" files (any letter case) of the skin folder, sorted.
QStringList SkinFiles();
// The stored form of a skin path: "./skin/" + file name.
QString SkinPathFor(const QString& fileName);
// Resolves a stored path against the data folder; applies the style sheet to the
// whole program. False when the file is missing or unreadable (nothing changes).
bool ApplySkin(const QString& storedPath);
void RemoveSkin();
// The stored path of the skin in use ("" for none) and its application.
QString CurrentSkinSetting();
void SaveSkinSetting(const QString& storedPath);
// Applies the stored skin when its file exists.
void ApplyStoredSkin();

} // namespace ui
