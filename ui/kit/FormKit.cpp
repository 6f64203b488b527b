/*
 * Builds the common pieces of function windows and cards: toolbars whose actions carry Alt+letter
 * shortcuts limited to their window, card fields, the OK/Cancel row and the title label. It also
 * attaches small event filters to fields: one checks a field when the user leaves it, another runs
 * an action on focus-in. Each filter is a child of its widget, so it lives exactly as long as that
 * widget.
 */
#include "ui/kit/FormKit.h"

#include "ui/kit/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace ui {

namespace {

// Watches one field for focus-out and runs the check on the next event-loop pass. It holds the
// field both as a raw pointer, for comparison in the filter, and as a QPointer, which turns null
// once the field is gone.
class LeaveCheck : public QObject {
public:
    LeaveCheck(QLineEdit* edit, QWidget* ignore, std::function<QString()> check)
        : QObject(edit), m_watched(edit), m_edit(edit), m_ignore(ignore), m_check(std::move(check))
    {
        // Parented to the edit, so the filter is deleted with the field and needs no owner.
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_watched) return false;
        // The field's last events (focus out, hide) come from ~QWidget, when it
        // is no QLineEdit any more: the filter goes before anything reads it.
        if (!qobject_cast<QLineEdit*>(watched)) {
            watched->removeEventFilter(this);
            m_watched = nullptr;
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window (a message box, a menu) taking the focus is not a leave.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // Decided once the focus has arrived at its new place.
                QTimer::singleShot(0, m_edit, [this] { run(); });
            }
        }
        return false;
    }

private:
    void run()
    {
        // No check if the field is gone, hidden, or has the focus back (a click that left and
        // returned).
        if (!m_edit || !m_edit->isVisible() || m_edit->hasFocus()) return;
        // Leaving for the cancel button skips the check, so the card can be cancelled with a wrong
        // value in it.
        if (m_ignore && QApplication::focusWidget() == m_ignore) return;
        // An empty field is never checked; emptiness is left to whoever saves the card.
        if (m_edit->text().trimmed().isEmpty()) return;
        const QString message = m_check();
        if (message.isEmpty()) return;
        MessageService::information(m_edit->window(), message);
        // The message box's own focus change is ignored by the filter, so returning the focus here
        // does not start a second check.
        m_edit->setFocus(Qt::OtherFocusReason);
        m_edit->selectAll();
    }

    QObject* m_watched;   // compared only, never read
    QPointer<QLineEdit> m_edit;
    QPointer<QWidget> m_ignore;
    std::function<QString()> m_check;
};

// Unlike LeaveCheck, this filter does not look at the focus reason: the action runs on every
// FocusIn, including when the window is reactivated.
class FocusInHook : public QObject {
public:
    FocusInHook(QWidget* widget, std::function<void()> action) : QObject(widget), m_action(std::move(action))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

QToolBar* NewFormToolBar(QWidget* form)
{
    auto* bar = new QToolBar(form);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

QAction* AddFormAction(QToolBar* bar, QWidget* form, const QString& caption, const QIcon& icon,
                       const QString& objectName)
{
    auto* action = new QAction(icon, caption, form);
    action->setObjectName(objectName);
    // The mnemonic of "保存(&S)" is Alt+S; a caption without "&" gets no shortcut.
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // The shortcut context is measured against the widgets the action is added to, so adding it to
    // the form is what makes it work anywhere inside the form.
    form->addAction(action);
    bar->addAction(action);
    return action;
}

QLineEdit* NewCardEdit(const char* objectName, const std::string& text)
{
    // Created without a parent; the layout it is placed in gives it one.
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(objectName));
    e->setText(QString::fromStdString(text));
    e->setMinimumWidth(250);
    return e;
}

QHBoxLayout* NewOkCancelRow(QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("确  定"));
    ok->setObjectName(QStringLiteral("BOk"));
    cancel = new QPushButton(QStringLiteral("取  消"));
    cancel->setObjectName(QStringLiteral("BCancel"));
    for (QPushButton* b : {ok, cancel}) {
        // Without autoDefault, moving the focus onto Cancel does not make Cancel the Enter button.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    // Enter in a field that has no use for it confirms the card.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    return buttons;
}

QLabel* NewTitlePanel(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("LTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("楷体_GB2312"));
    // Set in pixels, not points, so the title keeps its size whatever the screen's dpi.
    font.setPixelSize(24);
    font.setBold(true);
    title->setFont(font);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    title->setPalette(pal);
    title->setContentsMargins(0, 8, 0, 6);
    return title;
}

void InstallLeaveCheck(QLineEdit* edit, QWidget* ignoreFocusOn, std::function<QString()> check)
{
    // Ownership goes to the edit (the filter's parent), so the returned pointer is not kept.
    new LeaveCheck(edit, ignoreFocusOn, std::move(check));
}

void OnFocusIn(QWidget* widget, std::function<void()> action)
{
    new FocusInHook(widget, std::move(action));
}

void CloseForm(QWidget* form)
{
    // Only a direct QMdiSubWindow parent counts; a form nested deeper is closed itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget())) frame->close();
    else form->close();
}

QString SaveFailedText(const QString& reason)
{
    return QStringLiteral("保存失败...") + QLatin1Char('\n') + reason;
}

} // namespace ui
