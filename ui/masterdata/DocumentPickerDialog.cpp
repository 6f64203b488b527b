/*
 * Shows the open loans in a read-only grid where several rows can be selected, and returns the
 * chosen record numbers with the sum of their amounts. SelectDocuments loads the loans through the
 * engine inside RunEngineAction, passes them to setLoans, runs the dialog modally, and copies
 * chosenIds and chosenTotal out only when the dialog was accepted. Inside the dialog, OK and a
 * double click on a valid cell both go to takeChoice. takeChoice reads either the whole selection
 * or the current row, fills m_ids and m_total, then accepts. The grid stays empty until setLoans
 * fills it.
 */
#include "ui/masterdata/DocumentPickerDialog.h"

#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/Text.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// The column order must match the Column enum, because setLoans builds each row by position and
// takeChoice reads ColRecordId and ColRmoney by index. The two hidden fields stay in the model
// without being shown.
std::vector<GridColumn> pickerColumns()
{
    return {GridColumn::text("recordid", "借款单号", 12),
            GridColumn::date("rdate", "借款日期", 14),
            GridColumn::hiddenField("recordtype"),
            GridColumn::money("rmoney", "借款金额", 14),
            GridColumn::text("BankId", "借款帐户", 16),
            GridColumn::hiddenField("userid"),
            GridColumn::text("Customer", "借款人", 16),
            GridColumn::text("Linkman", "客商名称", 18),
            GridColumn::text("remark", "备  注", 48)};
}

} // namespace

DocumentPickerDialog::DocumentPickerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fsel_dj"));
    setWindowTitle(QStringLiteral("单据提取"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ProgramFont());

    auto* heading = new QLabel(QStringLiteral("请选择要提取的单据"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto* hint = new QLabel(QStringLiteral("按Ctrl键可进行多选,按Ctrl+F可进行查找。"), this);
    hint->setObjectName(QStringLiteral("Label2"));

    m_model = new GridModel(pickerColumns(), this);
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setTitleSorting(false);
    // A double click outside the rows gives an invalid index and is ignored, so only a click on a
    // real row takes the choice.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) takeChoice();
    });

    m_ok = new QPushButton(QStringLiteral("确 定(&S)"), this);
    m_ok->setObjectName(QStringLiteral("BOk"));
    // OK is the default button, so Enter in the dialog also ends in takeChoice. Cancel is kept
    // from becoming the default when it gets focus.
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BCancel"));
    cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &DocumentPickerDialog::takeChoice);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Focus given to the dialog goes to the grid, so the keyboard works on the rows at once.
    setFocusProxy(m_grid);

    // Wide enough for every column where the screen allows (a small screen
    // still gets a picker of 1000 pixels).
    int gridWidth = m_grid->verticalHeader()->sizeHint().width() + 2 * m_grid->frameWidth() +
                    m_grid->verticalScrollBar()->sizeHint().width();
    // The wanted width is the row header plus the frame on both sides, the scroll bar and every
    // visible column. The cap is 90% of the screen but never less than 1000. For example, on a
    // 1280-wide screen with 1400 pixels of columns, the width is min(1424, max(1152, 1000)) =
    // 1152.
    for (int c : m_grid->visibleColumns()) gridWidth += m_grid->columnWidth(c);
    // With no screen attached, a 1280 by 800 area is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::min(gridWidth + 24, std::max(screen.width() * 9 / 10, 1000)), 460);
}

void DocumentPickerDialog::setLoans(const std::vector<engine::OpenLoan>& loans)
{
    std::vector<QVariantList> rows;
    rows.reserve(loans.size());
    for (const auto& loan : loans) {
        // Values are pushed in Column order. The date is parsed from trimmed text, the amount is
        // kept as a Money variant, and the customer-name and remark texts are trimmed.
        rows.push_back({Utf8(loan.recordid), ParseGridDate(Utf8(loan.Rdate).trimmed()), Utf8(loan.recordtype),
                        QVariant::fromValue(loan.Rye), Utf8(loan.BankName), Utf8(loan.userid),
                        Utf8(loan.CustomerName), Utf8(loan.Linkman).trimmed(), Utf8(loan.remark).trimmed()});
    }
    m_model->setRows(rows);
    // Making the first row current lets OK take it without a click. With no loans there is no
    // current index, so takeChoice returns without accepting.
    if (!loans.empty()) m_grid->setCurrentIndex(m_model->index(0, ColRecordId));
}

void DocumentPickerDialog::takeChoice()
{
    QList<int> rows;
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    // Only a selection of two or more rows is taken as a whole. With one selected row or none, the
    // current row stands in.
    if (selected.size() > 1) {
        for (const QModelIndex& index : selected) rows << index.row();
    } else if (m_grid->currentIndex().isValid()) {
        rows << m_grid->currentIndex().row();
    }
    // With nothing chosen, the dialog simply stays open.
    if (rows.isEmpty()) return;
    // Both results are reset so that a repeated takeChoice does not add to the earlier choice.
    m_ids.clear();
    m_total = engine::Money();
    for (int row : rows) {
        m_ids << m_model->text(row, ColRecordId).trimmed();
        m_total += m_model->money(row, ColRmoney);
    }
    accept();
}

bool SelectDocuments(engine::Session& session, const QString& prefix, QStringList& ids, engine::Money& total,
                     QWidget* parent)
{
    std::vector<engine::OpenLoan> loans;
    // When the engine action reports failure, false is returned and the picker is never built.
    if (!RunEngineAction(parent, [&] {
            loans = engine::LoadOpenLoans(session.connection(), Std(prefix), session.CurrentUser);
        }, QStringLiteral("单据提取失败...")))
        return false;
    if (loans.empty()) return false;
    DocumentPickerDialog picker(parent);
    picker.setLoans(loans);
    if (picker.exec() != QDialog::Accepted) return false;
    // The outputs are written only on acceptance; on cancel ids and total keep what the caller
    // passed in.
    ids = picker.chosenIds();
    total = picker.chosenTotal();
    return true;
}

} // namespace ui
