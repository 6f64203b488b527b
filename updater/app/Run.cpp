#include "updater/app/Run.h"

#include "updater/app/Messages.h"

#include "engine/Edition.h"
#include "updater/app/UpdateDialog.h"
#include "updater/core/MainProgram.h"
#include "updater/core/Updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <functional>

namespace ravelup {

namespace {

const QString NotInstalledText = QStringLiteral("升级程序必须放在软件安装目录才能使用。");

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

} // namespace

void RemoveOwnCopy()
{
    const QString self = QCoreApplication::applicationFilePath();
    if (QFileInfo(self).fileName() == QString::fromLatin1(engine::UpdaterCopyFileName)) QFile::remove(self);
}

namespace {

// The command-line runs: the installation found and what the server offers,
// handed to work; any failure on the way is printed and ends the run with 2.
int WithOffer(const QString& programFolder, const QString& dataFolder,
              const std::function<int(Updater&, const CheckResult&)>& work)
{
    const auto inst = FindInstallation(programFolder, dataFolder);
    if (!inst) {
        err() << NotInstalledText << Qt::endl;
        return 2;
    }
    Updater updater(*inst);
    const CheckResult r = updater.check();
    if (r.status == CheckResult::Status::Error) {
        err() << r.error << Qt::endl;
        return 2;
    }
    return work(updater, r);
}

} // namespace

int RunCheck(const QString& programFolder, const QString& dataFolder)
{
    return WithOffer(programFolder, dataFolder, [](Updater&, const CheckResult& r) {
        out() << QStringLiteral("当前版本：") << r.currentVersion << Qt::endl;
        out() << QStringLiteral("提供版本：") << r.descriptor.version;
        if (!r.descriptor.date.isEmpty()) out() << QStringLiteral("（") << r.descriptor.date << QStringLiteral("）");
        out() << Qt::endl;
        if (r.status == CheckResult::Status::NotOffered) {
            out() << QStringLiteral("没有可安装的新版本") << Qt::endl;
            return 1;
        }
        for (const OfferedFile& f : r.descriptor.files) {
            out() << QStringLiteral("文件：") << f.name << '\t' << f.url.toString();
            if (!f.problem.isEmpty()) out() << '\t' << f.problem;
            out() << Qt::endl;
        }
        return 0;
    });
}

int RunInstall(const QString& programFolder, const QString& dataFolder)
{
    return WithOffer(programFolder, dataFolder, [](Updater& updater, const CheckResult& r) {
        if (r.status == CheckResult::Status::NotOffered) {
            out() << QStringLiteral("没有可安装的新版本") << Qt::endl;
            return 0;
        }
        if (const QString refusal = updater.refusal(); !refusal.isEmpty()) {
            err() << refusal << Qt::endl;
            return 2;
        }
        QObject::connect(&updater, &Updater::rowState, [&r](int row, RowState state, const QString& message) {
            if (state == RowState::Working) return;
            out() << r.descriptor.files.at(row).name << QStringLiteral("：")
                  << (state == RowState::Done ? QStringLiteral("已安装") : QStringLiteral("失败：") + message.simplified())
                  << Qt::endl;
        });
        if (updater.install(r)) {
            out() << QStringLiteral("已升级到 ") << r.descriptor.version << Qt::endl;
            return 0;
        }
        if (updater.messages().size() > r.descriptor.files.size()) err() << updater.messages().last() << Qt::endl;
        return 1;
    });
}

int RunDialog(const QString& programFolder, const QString& dataFolder, bool fromMenu)
{
    const auto inst = FindInstallation(programFolder, dataFolder);
    if (!inst) {
        ShowInformation(nullptr, NotInstalledText);
        return 2;
    }
    Updater updater(*inst);
    const CheckResult r = updater.check();
    // Started at each program start, the updater keeps quiet unless it has
    // something to offer; asked from the menu, it answers.
    if (r.status == CheckResult::Status::Error) {
        if (fromMenu) ShowInformation(nullptr, QStringLiteral("无法取得升级信息：") + r.error);
        return 2;
    }
    if (r.status == CheckResult::Status::NotOffered) {
        if (fromMenu) ShowInformation(nullptr, QStringLiteral("已是最新版本，不需要升级。"));
        return 1;
    }
    const QString mainProgram = QDir(programFolder).filePath(MainProgramFileName(inst->edition));
    UpdateDialog dialog(updater, r, [mainProgram] {
        // A main program still running (the update was asked for from its
        // menu and not installed) stays as it is.
        if (!AskMainProgram(QStringLiteral("state")).isEmpty()) return;
        // The working copy goes first: the program about to start copies
        // the updater over it, which fails while this file is still in use.
        RemoveOwnCopy();
        QProcess::startDetached(mainProgram, {}, QFileInfo(mainProgram).path());
    });
    dialog.closeMainProgramLogin();
    dialog.exec();
    return 0;
}

} // namespace ravelup
