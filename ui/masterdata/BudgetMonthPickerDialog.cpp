/*
 * Offers the stored budget months in a modal list and returns the one the user picks.
 * SelectBudgetMonth reads the months from the database. When there are none it shows a notice and
 * opens no dialog; otherwise it runs BudgetMonthPickerDialog and reads chosenMonth once the dialog
 * is accepted. The dialog lists the months in the order given and preselects the last row, and
 * both the button and a double click accept it.
 */
#include "ui/masterdata/BudgetMonthPickerDialog.h"

#include "engine/ledger/ExpenseBudget.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

BudgetMonthPickerDialog::BudgetMonthPickerDialog(const std::vector<std::string>& months, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FSelecYS"));
    setWindowTitle(QStringLiteral("选择预算月"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());
    resize(240, 300);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    for (const auto& m : months) m_list->addItem(Utf8(m));
    // The latest month is the likeliest to copy from.
    if (m_list->count() > 0) m_list->setCurrentRow(m_list->count() - 1);

    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setObjectName(QStringLiteral("BOk"));
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString BudgetMonthPickerDialog::chosenMonth() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // An item can be current without being selected, so both are checked; the empty string tells
    // the caller that nothing was chosen.
    return item && item->isSelected() ? item->text() : QString();
}

bool SelectBudgetMonth(engine::Database& db, QString& month, QWidget* parent)
{
    const std::vector<std::string> months = engine::StoredBudgetMonths(db);
    if (months.empty()) {
        MessageService::information(parent, QStringLiteral("没有可引用的预算！"));
        return false;
    }
    BudgetMonthPickerDialog dialog(months, parent);
    // An accepted dialog with no selected item counts as no choice, so month is left unchanged
    // whenever false is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenMonth().isEmpty()) return false;
    month = dialog.chosenMonth();
    return true;
}

} // namespace ui
