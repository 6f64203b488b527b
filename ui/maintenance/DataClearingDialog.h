// The data clearing dialog ("FClearDB"): check boxes for what to empty, three
// group boxes that check several at once, and "清  空", which backs the
// database up and clears the checked options in one run. Only administrators
// may clear.
#pragma once
#include "engine/maintenance/DataClearing.h"

#include <QDialog>
#include <QString>
#include <map>

class QCheckBox;
class QPushButton;

namespace engine { class Session; }

namespace ui {

class DataClearingDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataClearingDialog(engine::Session& session, QWidget* parent = nullptr);

    // Hidden options have boxes too (never shown); a group checks them.
    QCheckBox* optionBox(engine::ClearOption option) const { return m_options.at(option); }
    QCheckBox* groupBox(engine::ClearGroup group) const { return m_groups.at(group); }
    QPushButton* clearButton() const { return m_clear; }
    // The backup written by the last successful clearing.
    QString lastBackup() const { return m_lastBackup; }

private:
    void clearData();
    engine::ClearSelection selection() const;

    engine::Session& m_session;
    std::map<engine::ClearOption, QCheckBox*> m_options;
    std::map<engine::ClearGroup, QCheckBox*> m_groups;
    QPushButton* m_clear;
    QString m_lastBackup;
};

} // namespace ui
