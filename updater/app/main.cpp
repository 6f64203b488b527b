// Ravelup: the updater of 家庭Linvoral. The main program starts a copy of it,
// "_Ravelup", at every start; the copy checks the download server, offers a
// new release, installs it into the program folder and starts the main
// program again. The copy removes its own file when it ends, so that the next
// start copies the updater afresh (which may itself have been updated).
#include "updater/app/Run.h"

#include "engine/shell/DataFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {

struct RemoveOwnCopyAtEnd {
    ~RemoveOwnCopyAtEnd() { ravelup::RemoveOwnCopy(); }
};

const char* Usage = "用法: Ravelup [--check | --install | --menu]\n"
                    "  --check    显示当前版本、服务器提供的版本和文件（有新版本 0，没有 1，出错 2）\n"
                    "  --install  不显示窗口，安装服务器提供的文件（全部安装 0，有失败 1，出错 2）\n";

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc > 2 || (!mode.isEmpty() && mode != QStringLiteral("--check") && mode != QStringLiteral("--install") &&
                     mode != QStringLiteral("--menu"))) {
        QTextStream(stderr) << QString::fromUtf8(Usage);
        return 2;
    }
    const bool console = mode == QStringLiteral("--check") || mode == QStringLiteral("--install");
    std::unique_ptr<QCoreApplication> app;
    if (console) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    const RemoveOwnCopyAtEnd removeOwnCopy;

    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString dataFolder = QString::fromStdString(engine::DefaultDataFolder());
    if (mode == QStringLiteral("--check")) return ravelup::RunCheck(programFolder, dataFolder);
    if (mode == QStringLiteral("--install")) return ravelup::RunInstall(programFolder, dataFolder);
    return ravelup::RunDialog(programFolder, dataFolder, mode == QStringLiteral("--menu"));
}
