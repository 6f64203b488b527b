/*
 * Builds a modal form that shows one account's descriptive fields read-only, its current balance,
 * an editable increase, the balance after the increase and a day. Each change of the increase text
 * recomputes the after-balance through BalanceAfterAdjustment. confirm parses the text with
 * Money::parseEntry and accepts the dialog only when it parses, keeping the amount in m_amount for
 * the caller, who does the posting.
 */
#include "ui/masterdata/BalanceAdjustmentDialog.h"

#include "ui/kit/MessageService.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Text.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Display-only field: read-only, out of the tab order through NoFocus, and grey so it reads as not
// editable.
QLineEdit* shownField(const char* objectName, const std::string& text)
{
    auto* e = new QLineEdit(Utf8(text));
    e->setObjectName(QString::fromLatin1(objectName));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(260);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f2f2f2; }"));
    return e;
}

// A bold label whose text is set by the constructor and by updateAfter.
QLabel* amountLabel(const char* objectName)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(objectName));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

BalanceAdjustmentDialog::BalanceAdjustmentDialog(const engine::BankAccountCard& account, QWidget* parent)
    : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("FBankadjust"));
    setWindowTitle(QStringLiteral("帐户余额调整单"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    m_current = amountLabel("LCurrent");
    m_after = amountLabel("LAfter");
    // The balance as a plain number (no trailing zeros), beside both labels.
    const QString balance = Utf8(account.RMoney.formatPlain());
    m_current->setText(balance);
    m_after->setText(balance);
    // The increase starts at "0.00", so the after-balance equals the current one until the user
    // types.
    m_increase = new QLineEdit(QStringLiteral("0.00"));
    m_increase->setObjectName(QStringLiteral("EIncrease"));
    m_increase->setAlignment(Qt::AlignRight);
    // Today is the default day; the display format matches the text that date returns.
    m_date = new QDateEdit(QDate::currentDate());
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(7);
    form->addRow(QStringLiteral("开户行帐户名称："), shownField("Edit1", account.BankName));
    form->addRow(QStringLiteral("帐户简称："), shownField("Edit5", account.ShortName));
    form->addRow(QStringLiteral("帐号/卡号："), shownField("Edit2", account.BankCard));
    form->addRow(QStringLiteral("户  主："), shownField("Edit3", account.BankUser));
    form->addRow(QStringLiteral("备  注："), shownField("Edit4", account.Remark));
    form->addRow(QStringLiteral("当前余额："), m_current);
    form->addRow(QStringLiteral("增加余额："), m_increase);
    form->addRow(QStringLiteral("增加后余额："), m_after);
    form->addRow(QStringLiteral("调整日期："), m_date);

    QPushButton* cancel = nullptr;
    // NewOkCancelRow fills both m_ok and cancel, so they are valid from here on.
    QHBoxLayout* buttons = NewOkCancelRow(m_ok, cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_increase, &QLineEdit::textChanged, this, &BalanceAdjustmentDialog::updateAfter);
    // OK goes through confirm, not accept, so text that is no amount keeps the dialog open.
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus and selection come last, once the field is in the layout, so the first keystroke
    // replaces "0.00".
    m_increase->setFocus();
    m_increase->selectAll();
}

QString BalanceAdjustmentDialog::date() const
{
    return m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void BalanceAdjustmentDialog::updateAfter(const QString& text)
{
    // An emptied field leaves the after-balance as it was: with a balance of 100, typing "50"
    // shows 150, and clearing the field still shows 150.
    if (text.trimmed().isEmpty()) return;
    // A text that is not an amount leaves the previous value standing.
    if (const auto after = engine::BalanceAfterAdjustment(m_account.RMoney, Std(text)))
        m_after->setText(Utf8(after->formatPlain()));
}

bool BalanceAdjustmentDialog::confirm()
{
    // Leading and trailing blanks are dropped before parsing.
    const QString text = m_increase->text().trimmed();
    const auto amount = engine::Money::parseEntry(Std(text));
    if (!amount) {
        MessageService::information(this, QStringLiteral("\"%1\"不是合法的数值！").arg(text));
        m_increase->setFocus();
        m_increase->selectAll();
        return false;
    }
    // m_amount is set only here, so amount holds a parsed value only after acceptance.
    m_amount = *amount;
    accept();
    return true;
}

} // namespace ui
