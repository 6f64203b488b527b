/*
 * Builds the festival card form and keeps its day box in step with the month and calendar.
 * fillDays runs once at start and again whenever the month text or the calendar choice changes. On
 * OK, confirm gathers the fields through card and lets the engine check them. A refusal is
 * reported and focus goes to the field the engine names; otherwise the festival is added.
 * ShowFestivalCard reports whether it was.
 */
#include "ui/calendar/FestivalCardDialog.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/calendar/FestivalDialogs.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/InputMethod.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ui {

namespace {

QString twoDigits(int n)
{
    // Pads to two digits with zeros, e.g. 3 gives "03" and 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// An editable box of numbers; only digits can be typed.
QComboBox* newNumberBox(const char* objectName, int count, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    // Typed text never becomes a new item, so the list stays exactly 01 to count.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(12);
    for (int i = 1; i <= count; ++i) box->addItem(twoDigits(i));
    // Up to two digits with optional spaces around them pass, including empty text; whether the
    // number is a real month or day is left to the engine's check on OK.
    box->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9]{0,2} *")), box));
    box->setMinimumContentsLength(3);
    return box;
}

} // namespace

FestivalCardDialog::FestivalCardDialog(engine::Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FLunar"));
    setWindowTitle(QStringLiteral("节日卡片"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    m_month = newNumberBox("CBMonth", 12, this);
    m_month->setEditText(QStringLiteral("12"));
    m_day = newNumberBox("CBDay", 31, this);
    m_day->setEditText(QStringLiteral("31"));
    m_calendar = new QComboBox(this);
    m_calendar->setObjectName(QStringLiteral("CBLunar"));
    // Index 0, the solar calendar, is the default; fillDays reads the choice back by its text
    // through FestivalCalendarOf.
    m_calendar->addItems({QString::fromUtf8(engine::SolarCalendarName), QString::fromUtf8(engine::LunarCalendarName)});
    m_calendar->setCurrentIndex(0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EName"));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Memo1"));
    m_description->setTabChangesFocus(true);
    // Gives the description room for four lines of text plus a small margin.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 4 + 12);

    auto* date = new QHBoxLayout;
    date->addWidget(m_month);
    date->addWidget(new QLabel(QStringLiteral("月"), this));
    date->addWidget(m_day);
    date->addWidget(new QLabel(QStringLiteral("日"), this));
    date->addStretch(1);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(7);
    form->addRow(QStringLiteral("日期："), date);
    form->addRow(QStringLiteral("阴/阳历："), m_calendar);
    form->addRow(QStringLiteral("节日："), m_name);
    form->addRow(QStringLiteral("节日描述："), m_description);

    QHBoxLayout* buttons = NewOkCancelRow(m_ok, m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The day box offers the days the month can have in the chosen calendar.
    connect(m_month, &QComboBox::currentTextChanged, this, [this] { fillDays(); });
    connect(m_calendar, &QComboBox::currentIndexChanged, this, [this] { fillDays(); });
    fillDays();

    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_description)})
        OnFocusIn(w, [w] { ActivatePreferredIme(w); });
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The width is fixed at 360 and the height comes from the layout's size hint.
    resize(360, sizeHint().height());
    m_name->setFocus();
}

void FestivalCardDialog::fillDays()
{
    const auto calendar = engine::FestivalCalendarOf(Std(m_calendar->currentText()));
    bool isNumber = false;
    const int month = m_month->currentText().trimmed().toInt(&isNumber);
    // Days is 0 when the calendar text is not recognised, when the month is not a number (e.g.
    // "ab") or when FestivalDaysInMonth gives 0; the box is then left as it is.
    const int days = calendar && isNumber ? engine::FestivalDaysInMonth(*calendar, month) : 0;
    // When the count already matches, e.g. moving between two 31-day months, the list is not
    // rebuilt.
    if (days == 0 || days == m_day->count()) return;
    // Keep what the day box shows; a day the month lacks is refused on OK.
    const QString typed = m_day->currentText();
    // Blocks the day box's signals so that clearing and refilling it fires no change notifications
    // halfway through.
    const QSignalBlocker block(m_day);
    m_day->clear();
    for (int i = 1; i <= days; ++i) m_day->addItem(twoDigits(i));
    // clear() also empties the edit text, so what was shown is put back, even a day above the new
    // count.
    m_day->setEditText(typed);
}

engine::FestivalCard FestivalCardDialog::card() const
{
    // The texts go to the engine untrimmed, in the order month, day, calendar, name, description.
    return {Std(m_month->currentText()), Std(m_day->currentText()), Std(m_calendar->currentText()),
            Std(m_name->text()), Std(m_description->toPlainText())};
}

void FestivalCardDialog::confirm()
{
    const engine::FestivalCard festival = card();
    engine::FestivalCheck check;
    try {
        check = engine::CheckFestivalCard(m_session.connection(), festival);
    } catch (const engine::Error& e) {
        // An engine exception becomes a failed check carrying its message and no field to focus,
        // so the user sees the same message box.
        check = {false, e.what(), engine::FestivalField::None, {}};
    }
    if (!check.ok) {
        MessageService::information(this, Utf8(check.message), QStringLiteral("信息提示"));
        switch (check.focus) {
        case engine::FestivalField::Name: m_name->setFocus(); break;
        case engine::FestivalField::Month: m_month->setFocus(); break;
        case engine::FestivalField::Day: m_day->setFocus(); break;
        case engine::FestivalField::Calendar: m_calendar->setFocus(); break;
        case engine::FestivalField::None: break;
        }
        return;
    }
    // When adding fails, RunEngineAction returns false and the dialog stays open with the user's
    // input.
    if (!RunEngineAction(this, [&] { engine::AddFestival(m_session.connection(), festival); })) return;
    accept();
}

bool ShowFestivalCard(engine::Session& session, QWidget* parent)
{
    FestivalCardDialog dialog(session, parent);
    // True only when confirm accepted the dialog, which happens only after AddFestival succeeded.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
