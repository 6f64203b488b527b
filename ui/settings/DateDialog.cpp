#include "ui/settings/DateDialog.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/MessageService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int kFirstYear = 1100;
constexpr int kLastYear = 2100;

// The year field: its arrows stay within the years offered, while typing
// takes any four digits, so that a year out of range stays in the field as
// typed (a narrower box would quietly put its last good year back when the
// focus leaves it) and "确  定" can refuse it.
class YearBox : public QSpinBox {
public:
    YearBox()
    {
        setRange(0, 9999);
        setObjectName(QStringLiteral("EYear"));
    }
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, kFirstYear, kLastYear)); }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < kLastYear) enabled |= StepUpEnabled;
        if (value() > kFirstYear) enabled |= StepDownEnabled;
        return enabled;
    }
};

QComboBox* numberList(const char* objectName, int last)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(objectName));
    for (int n = 1; n <= last; ++n) box->addItem(QString::number(n), n);
    box->setMaxVisibleItems(12);
    return box;
}

} // namespace

DateDialog::DateDialog(const QDate& date, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSelectDate"));
    setWindowTitle(QStringLiteral("选择一个日期"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    const bool offered = date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
    m_date = offered ? date : QDate::currentDate();
    m_year = new YearBox;
    m_year->setValue(m_date.year());
    m_year->setMinimumWidth(80);
    m_month = numberList("CBMonth", 12);
    m_month->setCurrentIndex(m_date.month() - 1);
    // Every day number is offered in every month; "确  定" refuses the ones
    // the month does not have.
    m_day = numberList("CBDay", 31);
    m_day->setCurrentIndex(m_date.day() - 1);

    auto* row = new QHBoxLayout;
    row->addWidget(m_year);
    row->addWidget(new QLabel(QStringLiteral("年")));
    row->addSpacing(6);
    row->addWidget(m_month);
    row->addWidget(new QLabel(QStringLiteral("月")));
    row->addSpacing(6);
    row->addWidget(m_day);
    row->addWidget(new QLabel(QStringLiteral("日")));
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = NewOkCancelRow(ok, cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->addLayout(row);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DateDialog::confirm()
{
    bool numeric = false;
    const int year = m_year->cleanText().trimmed().toInt(&numeric);
    const int month = m_month->currentData().toInt();
    const int day = m_day->currentData().toInt();
    if (!numeric || year < kFirstYear || year > kLastYear || !QDate::isValid(year, month, day)) {
        MessageService::information(this, QStringLiteral("%1年%2月%3日不是有效的日期，请选择 %4 年至 %5 年之间存在的日期！")
                                              .arg(m_year->text().trimmed())
                                              .arg(month)
                                              .arg(day)
                                              .arg(kFirstYear)
                                              .arg(kLastYear));
        return;
    }
    m_date = QDate(year, month, day);
    accept();
}

} // namespace ui
