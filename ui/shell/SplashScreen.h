// SplashScreen: the splash window shown while the database is brought up to date.
// Creating it starts the upgrade worker; closing it waits for the worker.
#pragma once
#include "engine/store/SchemaUpgradeThread.h"

#include <QWidget>
#include <memory>

namespace engine { class Database; }

namespace ui {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(engine::Database& db, QWidget* parent = nullptr);
    ~SplashScreen() override;
    // Waits for the upgrade (once) and shows its failure message, if any.
    const engine::UpgradeResult& waitForUpgrade();
    // Waits for the worker, then closes.
    void finish();

private:
    std::unique_ptr<engine::SchemaUpgradeThread> m_worker;
    bool m_reported = false;
};

} // namespace ui
