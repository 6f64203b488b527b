/*
 * Shows a fixed-size picture centred on the primary screen while an engine::SchemaUpgradeThread,
 * made last in the constructor, upgrades the database. Both waitForUpgrade and finish block on
 * that worker.
 */
#include "ui/shell/SplashScreen.h"

#include "ui/kit/MessageService.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace ui {

SplashScreen::SplashScreen(engine::Database& db, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Fflash"));
    setFont(ProgramFont());
    setFixedSize(432, 301);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel;
    picture->setScaledContents(true);
    LoadJpegResource(picture, QStringLiteral("WAITFOR"));
    layout->addWidget(picture);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_worker = std::make_unique<engine::SchemaUpgradeThread>(db);
}

SplashScreen::~SplashScreen() = default;

const engine::UpgradeResult& SplashScreen::waitForUpgrade()
{
    const auto& result = m_worker->wait();
    // With m_reported, both the login dialog and finish can wait without the failure being shown
    // twice.
    if (!m_reported) {
        m_reported = true;
        if (!result.ok) MessageService::error(this, Utf8(result.message), QStringLiteral("程序提示："));
    }
    return result;
}

void SplashScreen::finish()
{
    waitForUpgrade();
    // Closes only after the upgrade is over, so the window stays up while the database is still
    // being changed.
    close();
}

} // namespace ui
