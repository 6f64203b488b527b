// "提示信息设置": the greeting of the title band and its font, whether the
// calendar shows lunar dates, and the calendar hint kinds, switched on and off
// and put in order by dragging them. Applying writes everything and rebuilds
// the calendar messages; the main window shows the new greeting at once.
#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace engine { class Session; }

namespace ui {

class DragList;

class NoticeSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NoticeSettingsDialog(engine::Session& session, QWidget* parent = nullptr);

    QPlainTextEdit* greetingEdit() const { return m_greeting; }
    QPushButton* fontButton() const { return m_fontButton; }
    QCheckBox* lunarCheck() const { return m_lunar; }
    DragList* kindList() const { return m_kinds; }
    QPushButton* applyButton() const { return m_apply; }

private:
    void chooseFont();
    void apply();

    engine::Session& m_session;
    QFont m_font;
    QColor m_colour;
    QPlainTextEdit* m_greeting;
    QPushButton* m_fontButton;
    QCheckBox* m_lunar;
    DragList* m_kinds;
    QPushButton* m_apply;
};

} // namespace ui
