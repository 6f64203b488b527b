/*
 * Registers the program's compiled-in resource bundles once and loads pictures from the resource
 * tree by name: JPEG pictures for labels, PNG icons from a comma-separated name list, and numbered
 * menu images. Every path is built under the ":/pictures/" prefix, so the loaders find pictures
 * only after InitResources has run.
 */
#include "ui/kit/Resources.h"

#include "ui/kit/MessageService.h"

#include <QApplication>
#include <QLabel>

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
    // A function-local flag makes repeated calls do nothing, and it is set before registering so a
    // second call never registers again.
    static bool done = false;
    if (done) return;
    done = true;
    initProgramResources();
    // The window icon is set only when an application object exists; called earlier, this step is
    // skipped and, with done already true, never retried.
    if (qApp) QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/APPICON.png")));
}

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
    // Names are upper-cased before lookup, so "bmp_save, bmp_del" loads BMP_SAVE.png and
    // BMP_DEL.png; empty pieces from doubled or trailing commas are skipped.
    for (const QString& raw : names.toUpper().split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        if (name.isEmpty()) continue;
        const QString path = QStringLiteral(":/pictures/") + name + QStringLiteral(".png");
        QPixmap p(path);
        if (p.isNull()) {
            MessageService::information(nullptr, QStringLiteral("装入图片资源失败！") + QStringLiteral("找不到图片资源 ") + name);
            // Icons loaded before the failing name stay in the list.
            return false;
        }
        list.push_back(QIcon(p));
    }
    return true;
}

QIcon MenuImage(int index)
{
    if (index < 0) return {};
    // The index is padded to two digits: 3 reads MENU_03.png and 12 reads MENU_12.png.
    const QPixmap p(QStringLiteral(":/pictures/MENU_%1.png").arg(index, 2, 10, QLatin1Char('0')));
    return p.isNull() ? QIcon() : QIcon(p);
}

} // namespace ui
