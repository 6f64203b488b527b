// The festivals of the calendar: the settings dialog ("节日设置") that lists
// and deletes them and the card ("节日卡片") that adds one.
#pragma once

class QWidget;

namespace engine {
class Session;
}

namespace ui {

// Modal; true when closed with "确 定(&S)" (the caller renews the calendar's
// notes and festivals).
bool ShowFestivalSettings(engine::Session& session, QWidget* parent = nullptr);

// Modal; true when a festival was added.
bool ShowFestivalCard(engine::Session& session, QWidget* parent = nullptr);

} // namespace ui
