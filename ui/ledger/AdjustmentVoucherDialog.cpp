/*
 * Shows a fixed-size dialog for changing the date and amount of one balance adjustment of a bank
 * account, and applies the change through the engine. The constructor fills the former and new
 * fields from the grid's date and amount texts, and the former fields are read-only. Confirming
 * checks the new date and amount, sends an AdjustmentChange with the record and bank ids to
 * ChangeBalanceAdjustment, and closes only when that succeeds. EditBalanceAdjustment builds the
 * dialog and runs it modally.
 */
#include "ui/ledger/AdjustmentVoucherDialog.h"

#include "engine/ledger/AdjustmentVoucher.h"
#include "engine/store/Money.h"
#include "ui/app/EngineAction.h"
#include "ui/app/OpenWindows.h"
#include "ui/kit/GridColumn.h"
#include "ui/kit/MessageService.h"
#include "ui/app/OpenWindows.h"
#include "engine/shell/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Text.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The day before the first day the ledger accepts: a picker on it shows no
// date (a voucher opened for a line whose date is not a real day).
const QDate kNoDate(1899, 12, 31);

QDateEdit* newDatePicker(const char* objectName, const QDate& date)
{
    auto* edit = new QDateEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    // The range starts at kNoDate, and the special value text shown at the minimum makes that day
    // display as blank.
    edit->setDateRange(kNoDate, QDate(9999, 12, 31));
    edit->setSpecialValueText(QStringLiteral(" "));
    // An invalid or unparsed date lands on kNoDate and shows blank.
    edit->setDate(date.isValid() ? date : kNoDate);
    edit->setMinimumWidth(130);
    return edit;
}

QLineEdit* newAmountBox(const char* objectName, const QString& text, bool readOnly)
{
    auto* edit = new QLineEdit(text.trimmed());
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setReadOnly(readOnly);
    edit->setMinimumWidth(130);
    if (readOnly) {
        // A read-only box takes no focus and is greyed, so tabbing skips it.
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #f2f2f2; }"));
    }
    return edit;
}

QLabel* rightLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

AdjustmentVoucherDialog::AdjustmentVoucherDialog(engine::Session& session, const QString& dateText, const QString& recordId, const QString& amountText,
                           const QString& bankShortName, const QString& bankId, QWidget* parent)
    : QDialog(parent), m_session(session), m_recordId(recordId.trimmed()), m_bankId(bankId.trimmed())
{
    setObjectName(QStringLiteral("FadjustDate"));
    setWindowTitle(QStringLiteral("余额调整单"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    // One parsed date seeds both pickers, so they start on the same day.
    const QDate date = ParseGridDate(dateText.trimmed());
    m_account = new QLabel(QStringLiteral("帐户名称：") + bankShortName.trimmed());
    m_account->setObjectName(QStringLiteral("LAccount"));
    m_formerDate = newDatePicker("DTPFormer", date);
    // The former date is shown but never edited.
    m_formerDate->setEnabled(false);
    m_newDate = newDatePicker("DTPNew", date);
    m_formerAmount = newAmountBox("EFormer", amountText, true);
    m_newAmount = newAmountBox("ENew", amountText, false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(m_account, 0, 0, 1, 4);
    grid->addWidget(rightLabel(QStringLiteral("原日期：")), 1, 0);
    grid->addWidget(m_formerDate, 1, 1);
    grid->addWidget(rightLabel(QStringLiteral("调整后日期：")), 1, 2);
    grid->addWidget(m_newDate, 1, 3);
    grid->addWidget(rightLabel(QStringLiteral("原调整额：")), 2, 0);
    grid->addWidget(m_formerAmount, 2, 1);
    grid->addWidget(rightLabel(QStringLiteral("新调整额：")), 2, 2);
    grid->addWidget(m_newAmount, 2, 3);
    grid->setColumnMinimumWidth(1, 140);
    grid->setColumnMinimumWidth(3, 140);

    m_ok = new QPushButton(QStringLiteral("确 定(&S)"));
    m_ok->setObjectName(QStringLiteral("BOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取 消(&C)"));
    m_cancel->setObjectName(QStringLiteral("BCancel"));
    // Cancel never becomes the default button, so Enter in the amount box presses OK.
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(16);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // A fixed border: the voucher is as large as its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { confirmChange(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts in the new amount with its text selected, so typing replaces the old amount.
    m_newAmount->setFocus();
    m_newAmount->selectAll();
}

bool AdjustmentVoucherDialog::confirmChange()
{
    // A record id without the BTZ prefix closes the dialog as accepted but returns false, with no
    // engine call.
    if (!m_recordId.startsWith(QStringLiteral("BTZ"))) {
        // Only balance adjustments are changed here.
        accept();
        return false;
    }
    // A date still at kNoDate, shown blank, is refused with a message and the picker is refocused,
    // so the dialog stays open.
    if (m_newDate->date() <= kNoDate) {
        MessageService::information(this, QStringLiteral("请选择日期！"));
        m_newDate->setFocus();
        return false;
    }
    const QString typed = m_newAmount->text();
    // The trimmed text is parsed, while the message quotes the text exactly as typed.
    const auto amount = engine::Money::parseEntry(Std(typed.trimmed()));
    if (!amount) {
        MessageService::information(this, QStringLiteral("\"%1\"不是合法的数值！").arg(typed));
        m_newAmount->setFocus();
        m_newAmount->selectAll();
        return false;
    }
    engine::AdjustmentChange change;
    change.RecordId = Std(m_recordId);
    change.BankId = Std(m_bankId);
    change.newDate = Std(m_newDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    change.newAmount = *amount;
    // When RunEngineAction reports failure the dialog stays open for another try.
    if (!RunEngineAction(this, [&] { engine::ChangeBalanceAdjustment(m_session.connection(), change); })) return false;
    accept();
    return true;
}

// The person name argument is ignored.
int EditBalanceAdjustment(engine::Session& session, const QString& dateText, const QString& /*personName*/, const QString& recordId,
                          const QString& amountText, const QString& bankShortName, const QString& bankId,
                          QWidget* parent)
{
    // Without a parent, the dialog is parented to the MDI area's window when one exists, so it
    // opens modal to that window.
    if (!parent && MainMdiArea()) parent = MainMdiArea()->window();
    AdjustmentVoucherDialog voucher(session, dateText, recordId, amountText, bankShortName, bankId, parent);
    voucher.exec();
    // The result is 1 whatever the outcome, so the caller cannot tell a confirm from a cancel.
    return 1;
}

} // namespace ui
