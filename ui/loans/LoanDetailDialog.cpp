/*
 * Shows one receivables document with its repayments in a read-only grid dialog. ShowLoanDetail
 * reads the rows from the engine and then builds the dialog on the stack. The dialog turns each
 * line into a model row in column order and sizes itself to the grid.
 */
#include "ui/loans/LoanDetailDialog.h"

#include "engine/Error.h"
#include "engine/shell/Session.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DetailGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QVBoxLayout>

namespace ui {

namespace {

std::vector<GridColumn> detailColumns(bool hasPaydate)
{
    GridColumn paydate = GridColumn::date(QStringLiteral("paydate"), QStringLiteral("预计还款日期"), 12);
    // The planned repayment date column always exists but is hidden when the rows carry none, so
    // the column indices stay fixed.
    paydate.hidden = !hasPaydate;
    return {GridColumn::text(QStringLiteral("recordid"), QStringLiteral("单号"), 12),
            GridColumn::text(QStringLiteral("djtype"), QStringLiteral("类型"), 16),
            GridColumn::text(QStringLiteral("recordtype"), QStringLiteral("摘要"), 20),
            GridColumn::money(QStringLiteral("Rmoney"), QStringLiteral("金额"), 10),
            GridColumn::text(QStringLiteral("BankId"), QStringLiteral("对应帐户"), 12),
            GridColumn::date(QStringLiteral("Rdate"), QStringLiteral("登记日期"), 12),
            paydate,
            GridColumn::text(QStringLiteral("username"), QStringLiteral("填写人"), 10),
            GridColumn::text(QStringLiteral("remark"), QStringLiteral("备  注"), 26)};
}

} // namespace

LoanDetailDialog::LoanDetailDialog(const engine::LoanDetailRows& rows, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FloanQueryMx"));
    setWindowTitle(QStringLiteral("查询明细"));
    setFont(ProgramFont());
    m_model = new GridModel(detailColumns(rows.hasPaydate), this);
    std::vector<QVariantList> values;
    // Values go in Column enum order, matching detailColumns. The amount stays a number and the
    // rest become text.
    for (const auto& l : rows.lines)
        values.push_back({Utf8(l.recordid), Utf8(l.djtype), Utf8(l.recordtype), QVariant::fromValue(l.Rmoney),
                          Utf8(l.BankId), Utf8(l.Rdate), Utf8(l.paydate), Utf8(l.username), Utf8(l.remark)});
    m_model->setRows(values);
    m_grid = NewDetailGrid(this, m_model, ColRecordId, ColSummary, ColAmount);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid);
    FitDialogToGrid(this, m_grid, 340);
}

bool ShowLoanDetail(engine::Session& session, const QString& recordId, QWidget* parent)
{
    engine::LoanDetailRows rows;
    try {
        rows = engine::LoanDetail(session.connection(), Std(recordId));
    } catch (const engine::Error& e) {
        // An engine error is shown to the user and reported as not opened.
        MessageService::information(parent, Utf8(e.what()));
        return false;
    }
    // When there are no lines, nothing is shown and no message is given.
    if (rows.lines.empty()) return false;
    LoanDetailDialog dialog(rows, parent);
    // exec blocks until the dialog closes, and the dialog is destroyed on return.
    dialog.exec();
    return true;
}

} // namespace ui
