// FestivalSettingsDialog: the festival settings ("节日设置"), the list of the
// calendar's festivals with the description of the current one under it.
// "增加(&S)" opens the festival card, "删除(&D)" deletes the current festival
// after a question. Stays on top of the desktop while open.
#pragma once
#include "engine/calendar/Festivals.h"
#include "ui/kit/ListDialogFrame.h"

#include <vector>

class QPlainTextEdit;

namespace engine {
class Session;
}

namespace ui {

class FestivalSettingsDialog : public ListDialogFrame {
    Q_OBJECT
public:
    enum Column { ColDate, ColCalendar, ColName, ColMatter };

    explicit FestivalSettingsDialog(engine::Session& session, QWidget* parent = nullptr);

    QPlainTextEdit* descriptionMemo() const { return m_description; }
    const std::vector<engine::Festival>& festivals() const { return m_festivals; }

private:
    void reload(int current);
    void addFestival();
    void deleteFestival();

    engine::Session& m_session;
    std::vector<engine::Festival> m_festivals;
    QPlainTextEdit* m_description = nullptr;
};

} // namespace ui
