#include "ui/shell/startup.h"

#include "engine/Error.h"
#include "engine/shell/DataFolder.h"
#include "engine/shell/Edition.h"
#include "engine/shell/Tsysvalue.h"
#include "engine/store/TdbThread.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace ui {

int RunProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QString::fromUtf8(engine::ApplicationTitle));
    engine::Tsysvalue session(engine::DefaultDataFolder());
    try {
        const auto choice = session.chooseDatabase();
        if (choice.action == engine::DatabaseChoice::Action::CreateDefault) session.createDefaultDatabase();
        else if (choice.action == engine::DatabaseChoice::Action::Open) session.openDatabase(choice.path);
        else throw engine::Error("数据库文件不存在：" + choice.storedPath);
    } catch (const engine::Error& e) {
        QMessageBox::critical(nullptr, QString::fromUtf8(engine::EditionId), QString::fromUtf8(e.what()));
        return 1;
    }
    engine::TdbThread upgrade(session.connection());
    const auto& result = upgrade.wait();
    if (!result.ok) QMessageBox::critical(nullptr, QStringLiteral("程序提示："), QString::fromUtf8(result.message));
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(engine::ProductTitle));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}

} // namespace ui
