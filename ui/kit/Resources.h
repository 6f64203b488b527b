// The program's compiled-in pictures: splash and about pictures, toolbar
// bitmaps and the main menu's images.
#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVector>

class QLabel;

namespace ui {

// Registers the program's compiled-in resources (pictures, skins, help,
// report templates); call once before any window is made.
void InitResources();

// Picture named "WAITFOR", "backgroud", "ABOUT" into a label; false when absent.
bool LoadJpegResource(QLabel* label, const QString& name);
QPixmap JpegResource(const QString& name);
// Comma-separated bitmap names ("BMP_SAVE,BMP_DEL"), upper-cased, into icons.
// Any failure shows "装入图片资源失败！" with the reason and returns false.
bool LoadImageListResources(QVector<QIcon>& list, const QString& names, bool append = false);
// Image number n of the main menu, or a null icon.
QIcon MenuImage(int index);

} // namespace ui
