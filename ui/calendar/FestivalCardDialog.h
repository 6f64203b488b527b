// FestivalCardDialog: the festival card ("节日卡片") that adds one festival: a
// month and a day, the calendar (solar or lunar), the name and a description.
// The day box offers the days the chosen month can have in that calendar;
// what is typed is checked by the engine on "确  定".
#pragma once
#include "engine/calendar/Festivals.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace engine {
class Session;
}

namespace ui {

class FestivalCardDialog : public QDialog {
    Q_OBJECT
public:
    explicit FestivalCardDialog(engine::Session& session, QWidget* parent = nullptr);

    QComboBox* monthBox() const { return m_month; }
    QComboBox* dayBox() const { return m_day; }
    QComboBox* calendarBox() const { return m_calendar; }
    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* descriptionMemo() const { return m_description; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    engine::FestivalCard card() const;

private:
    void fillDays();
    void confirm();

    engine::Session& m_session;
    QComboBox* m_month = nullptr;
    QComboBox* m_day = nullptr;
    QComboBox* m_calendar = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ui
